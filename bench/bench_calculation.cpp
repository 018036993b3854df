// The cost of a refresh: Zodrel_CalculateBasicInfoParameters on a record
// that is already calculated, beside the bare Swiss Ephemeris calls it
// cannot avoid (8 positions, 1 meridian transit, 2 x (rise + set)), and the
// heap allocations each makes.
//   bench_calculation [iterations]
#include "AlmanacRecord.h"
#include "zodrel.h"

#include <swephexp.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Allocation counter: malloc and friends replaced for the whole process
// (operator new comes through malloc). AddressSanitizer owns the allocator
// in the sanitizer build, where the count is left out.
#if !defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_ALLOCATIONS 1
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_memalign(size_t, size_t);
static long allocations = 0;
extern "C" void *malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *p, size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}
extern "C" void *memalign(size_t alignment, size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
#else
#define BENCH_COUNTS_ALLOCATIONS 0
static long allocations = 0;
#endif

namespace {

using Clock = std::chrono::steady_clock;

const record::Place kPlace = record::kBangalore;

// Moment i of a run: one second apart, so that no call is answered from
// Swiss Ephemeris' cache of the previous moment.
double LocalTime(int i) { return 6.0 + i / 3600.0; }

// What one refresh asks of Swiss Ephemeris, called directly with the same
// arguments.
void BareCalls(double jdUT, double localTime) {
    static const int bodies[] = {SE_SUN, SE_MOON, SE_MARS, SE_MERCURY,
                                 SE_JUPITER, SE_VENUS, SE_SATURN, SE_MEAN_NODE};
    char error[AS_MAXCH];
    char star[] = "";
    double geopos[3] = {kPlace.longitude, kPlace.latitude, 0.0};
    double result[10];
    const int riseFlags = SE_CALC_RISE | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;
    const int setFlags = SE_CALC_SET | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;

    const double j0 = jdUT - localTime / 24.0;
    swe_rise_trans(j0, SE_SUN, star, SEFLG_SWIEPH | SEFLG_SPEED | SEFLG_SIDEREAL,
                   SE_CALC_MTRANSIT, geopos, 0, 0, result, error);
    swe_rise_trans(jdUT, SE_SUN, star, ZODREL_FLAGS_TROPICAL, riseFlags, geopos, 0, 0, result,
                   error);
    const double next = result[0];
    swe_rise_trans(next, SE_SUN, star, ZODREL_FLAGS_TROPICAL, setFlags, geopos, 0, 0, result,
                   error);
    swe_rise_trans(next - 1.0 - 1.0 / 24, SE_SUN, star, ZODREL_FLAGS_TROPICAL, riseFlags,
                   geopos, 0, 0, result, error);
    swe_rise_trans(result[0], SE_SUN, star, ZODREL_FLAGS_TROPICAL, setFlags, geopos, 0, 0,
                   result, error);
    const double jdET = jdUT + swe_deltat(jdUT);
    for (int body : bodies) {
        double xx[6];
        swe_calc(jdET, body, ZODREL_FLAGS_TROPICAL, xx, error);
    }
}

struct Run {
    double secondsPerCall;
    double allocationsPerCall;
};

template <typename F>
Run Time(int iterations, F call) {
    const long allocationsBefore = allocations;
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) call(i);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return {elapsed.count() / iterations,
            static_cast<double>(allocations - allocationsBefore) / iterations};
}

}  // namespace

int main(int argc, char **argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    AlmanacContext context;
    std::memset(&context, 0, sizeof context);
    const long beforePath = allocations;
    Zodrel_Initialize(ZODREL_TEST_EPHE_DIR);  // Swiss Ephemeris' own set-up
    const long pathAllocations = allocations - beforePath;
    const long beforePrepare = allocations;
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context);
    const long prepareAllocations = allocations - beforePrepare;
    record::SetPlace(context, kPlace, record::kTropical);
    record::SetDate(context, 2024, 5, 7, LocalTime(0));
    // The first calculation opens the data files and searches Ugadi; a
    // refresh does neither.
    const long beforeFirst = allocations;
    Zodrel_CalculateBasicInfoParameters(&context);
    const long firstAllocations = allocations - beforeFirst;

    auto refresh = [&](int i) {
        context.localTime = LocalTime(i);
        Zodrel_CalculateBasicInfoParameters(&context);
    };
    auto bare = [&](int i) {
        const double localTime = LocalTime(i);
        BareCalls(swe_julday(2024, 5, 7, localTime - kPlace.timeZone, SE_GREG_CAL), localTime);
    };

    // Alternate the two, keep each one's best round: the least disturbed.
    Run bestRefresh{1e9, 0}, bestBare{1e9, 0};
    for (int round = 0; round < 7; ++round) {
        Run r = Time(iterations, refresh);
        Run b = Time(iterations, bare);
        if (r.secondsPerCall < bestRefresh.secondsPerCall) bestRefresh = r;
        if (b.secondsPerCall < bestBare.secondsPerCall) bestBare = b;
    }
    const double ratio = bestRefresh.secondsPerCall / bestBare.secondsPerCall;

    std::printf("refresh (Zodrel_CalculateBasicInfoParameters): %8.2f us per call\n",
                bestRefresh.secondsPerCall * 1e6);
    std::printf("bare Swiss Ephemeris calls (8 + 1 + 2x2):       %8.2f us per call\n",
                bestBare.secondsPerCall * 1e6);
    std::printf("ratio refresh / bare: %.3f (target at most 1.10: %s)\n", ratio,
                ratio <= 1.10 ? "met" : "NOT met");
    if (BENCH_COUNTS_ALLOCATIONS) {
        std::printf("heap allocations per refresh: %.3f (target 0: %s); per bare set: %.3f\n",
                    bestRefresh.allocationsPerCall,
                    bestRefresh.allocationsPerCall == 0 ? "met" : "NOT met",
                    bestBare.allocationsPerCall);
        // The counter's own check: a preparation allocates 3 tables, the
        // pointer array and 24 text buffers, besides what setting the data
        // folder costs Swiss Ephemeris.
        std::printf("allocations: setting the data folder %ld, preparation %ld, first "
                    "calculation %ld\n",
                    pathAllocations, prepareAllocations, firstAllocations);
    } else {
        std::printf("heap allocations: not counted under AddressSanitizer\n");
    }
    Zodrel_CloseEx(&context);
    return 0;
}
