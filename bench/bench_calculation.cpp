// The cost of a window refresh in the sidereal zodiac (Lahiri), on a record
// already calculated for the day: Zodrel_CalculateBasicInfoParameters, then
// Zodrel_GetLagnaWithString and Zodrel_GetAyanamsha, as the window asks
// them. Printed, every figure from this run, times in microseconds (us):
//  - at Bangalore, moments 1 s apart inside one vedic day: us per refresh
//    beside us per bare set of the Swiss Ephemeris calls such a refresh
//    cannot avoid (swe_deltat_ex, 8 swe_calc, swe_sidtime, swe_houses_ex,
//    swe_get_ayanamsa; no Sun search, the record keeps the day), their
//    ratio against its target (at most 1.15), and heap allocations per
//    refresh (target 0);
//  - us per warm refresh at Tromso and Longyearbyen in polar night and
//    polar day, each against Bangalore's on the same date (target: ratio
//    within 1.2);
//  - us per cold calculation alone (the day searched afresh), for
//    information;
//  - swe_rise_trans calls per warm refresh and per cold calculation,
//    counted by this executable's own swe_rise_trans in front of libswe's.
// Each figure is the best of 7 rounds, the rounds alternating all the runs.
//   bench_calculation [iterations]      (moments per warm run, default 2000)
#include "AlmanacRecord.h"
#include "zodrel.h"

#include <dlfcn.h>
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

// Sun search counter: the library's objects are linked into this executable,
// so the linker binds their swe_rise_trans calls to the definition below,
// which counts and hands each call on to libswe's (the next definition in
// the lookup order). The ratio runs do not depend on it.
namespace {
using RiseTransFunction = int32 (*)(double, int32, char *, int32, int32, double *, double,
                                    double, double *, char *);
RiseTransFunction realRiseTrans = nullptr;
long riseTransCalls = 0;

// Looked up once before anything is counted or timed: dlsym may allocate.
bool ResolveRiseTrans() {
    if (realRiseTrans == nullptr)
        realRiseTrans =
            reinterpret_cast<RiseTransFunction>(dlsym(RTLD_NEXT, "swe_rise_trans"));
    return realRiseTrans != nullptr;
}
}  // namespace

extern "C" int32 swe_rise_trans(double tjd_ut, int32 ipl, char *starname, int32 epheflag,
                                int32 rsmi, double *geopos, double atpress, double attemp,
                                double *tret, char *serr) {
    ++riseTransCalls;
    if (!ResolveRiseTrans()) {
        if (serr) std::snprintf(serr, AS_MAXCH, "swe_rise_trans not found after this one");
        return ERR;
    }
    return realRiseTrans(tjd_ut, ipl, starname, epheflag, rsmi, geopos, atpress, attemp, tret,
                         serr);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;

// Standard zones all year round (Longyearbyen's in summer time): the
// moments only need to stay inside one day.
const record::Place kTromso{1.0, 18.9553, 69.6492};
const record::Place kLongyearbyen{2.0, 15.6267, 78.2232};

struct Run {
    double secondsPerCall = 1e9;
    double allocationsPerCall = 0;
    double riseTransPerCall = 0;
};

template <typename F>
Run Time(int iterations, F call) {
    const long allocationsBefore = allocations;
    const long riseTransBefore = riseTransCalls;
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) call(i);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return {elapsed.count() / iterations,
            static_cast<double>(allocations - allocationsBefore) / iterations,
            static_cast<double>(riseTransCalls - riseTransBefore) / iterations};
}

void KeepBest(Run &best, const Run &run) {
    if (run.secondsPerCall < best.secondsPerCall) best = run;
}

// One place on one date, refreshed from a clock time on, one second a step:
// no step is answered from Swiss Ephemeris' cache of the previous moment,
// and 2000 steps stay well inside the day that holds the first.
struct Series {
    const char *placeName;
    record::Place place;
    int year, month, day;
    double fromHours;
    AlmanacContext context;

    double LocalTime(int i) const { return fromHours + i / 3600.0; }

    void Prepare() {
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context);
        record::SetPlace(context, place, record::kLahiri);
        record::SetDate(context, year, month, day, LocalTime(0));
    }
};

char lagnaText[ZODREL_TEXT_SIZE];
char ayanamshaText[ZODREL_TEXT_SIZE];

// A window refresh: the calculation, then the two texts it shows beside it.
void Refresh(AlmanacContext &c) {
    Zodrel_CalculateBasicInfoParameters(&c);
    Zodrel_GetLagnaWithString(c.julianDayUT, c.latitude, c.longitude, c.epheFlags,
                              &c.lagnaLongitude, lagnaText);
    Zodrel_GetAyanamsha(&c, ayanamshaText);
}

// What a refresh inside a known day must ask of Swiss Ephemeris, called
// directly with the same arguments.
void BareCalls(const Series &s, double localTime) {
    static const int bodies[] = {SE_SUN, SE_MOON, SE_MARS, SE_MERCURY,
                                 SE_JUPITER, SE_VENUS, SE_SATURN, SE_MEAN_NODE};
    const int flags = s.context.epheFlags;
    const double latitude = s.context.latitude, longitude = s.context.longitude;
    char error[AS_MAXCH];
    const double jdUT =
        swe_julday(s.year, s.month, s.day, localTime - s.place.timeZone, SE_GREG_CAL);
    const double jdET = jdUT + swe_deltat_ex(jdUT, flags, error);
    for (int body : bodies) {
        double xx[6];
        swe_calc(jdET, body, flags, xx, error);
    }
    swe_sidtime(jdUT);
    double cusps[13], ascmc[10];
    swe_houses_ex(jdUT, flags, latitude, longitude, 'R', cusps, ascmc);
    swe_get_ayanamsa(jdUT);  // as Zodrel_GetAyanamsha asks it, without delta T
}

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char **argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    // A cold calculation costs some 4 warm ones at Bangalore, some 70 at
    // Tromso: fewer of them per run.
    const int coldIterations = std::max(1, iterations / 40);
    const bool interposed = ResolveRiseTrans();

    // The ratio's series, whose preparation the allocation counter checks.
    Series reference{"Bangalore", record::kBangalore, 2024, 5, 7, 10.0, {}};
    const long beforePath = allocations;
    Zodrel_Initialize(ZODREL_TEST_EPHE_DIR);  // Swiss Ephemeris' own set-up
    const long pathAllocations = allocations - beforePath;
    const long beforePrepare = allocations;
    reference.Prepare();
    const long prepareAllocations = allocations - beforePrepare;

    // Polar night and polar day at both polar places, Bangalore beside each.
    Series warm[] = {
        {"Bangalore", record::kBangalore, 2025, 12, 20, 10.0, {}},
        {"Tromso", kTromso, 2025, 12, 20, 10.0, {}},
        {"Longyearbyen", kLongyearbyen, 2025, 12, 20, 10.0, {}},
        {"Bangalore", record::kBangalore, 2025, 6, 20, 10.0, {}},
        {"Tromso", kTromso, 2025, 6, 20, 10.0, {}},
        {"Longyearbyen", kLongyearbyen, 2025, 6, 20, 10.0, {}},
    };
    constexpr int kWarmCount = sizeof warm / sizeof warm[0];
    Series cold[] = {
        {"Bangalore", record::kBangalore, 2024, 5, 7, 10.0, {}},
        {"Tromso", kTromso, 2025, 12, 20, 10.0, {}},
        {"Tromso", kTromso, 2025, 6, 20, 10.0, {}},
    };
    constexpr int kColdCount = sizeof cold / sizeof cold[0];
    for (Series &s : warm) s.Prepare();
    for (Series &s : cold) s.Prepare();
    // After every preparation: each sets the data folder again.
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);

    // The first calculation opens the data files, searches Ugadi and finds
    // the day; a refresh inside that day does none of it.
    const long beforeFirst = allocations;
    Refresh(reference.context);
    const long firstAllocations = allocations - beforeFirst;
    for (Series &s : warm) Refresh(s.context);
    for (Series &s : cold) Refresh(s.context);

    auto refreshRun = [iterations](Series &s) {
        return Time(iterations, [&s](int i) {
            s.context.localTime = s.LocalTime(i);
            Refresh(s.context);
        });
    };
    auto bareRun = [iterations](const Series &s) {
        return Time(iterations, [&s](int i) { BareCalls(s, s.LocalTime(i)); });
    };
    auto coldRun = [coldIterations](Series &s) {
        return Time(coldIterations, [&s](int i) {
            s.context.vedicDay = VedicDayCache{};
            s.context.localTime = s.LocalTime(i);
            Zodrel_CalculateBasicInfoParameters(&s.context);
        });
    };

    // Alternate every run, keep each one's best round: the least disturbed.
    Run bestRefresh, bestBare, bestWarm[kWarmCount], bestCold[kColdCount];
    for (int round = 0; round < kRounds; ++round) {
        KeepBest(bestRefresh, refreshRun(reference));
        KeepBest(bestBare, bareRun(reference));
        for (int k = 0; k < kWarmCount; ++k) KeepBest(bestWarm[k], refreshRun(warm[k]));
        for (int k = 0; k < kColdCount; ++k) KeepBest(bestCold[k], coldRun(cold[k]));
    }

    const double ratio = bestRefresh.secondsPerCall / bestBare.secondsPerCall;
    std::printf("Bangalore %04d-%02d-%02d from %02.0f:00, Lahiri, %d moments 1 s apart, best of "
                "%d rounds\n",
                reference.year, reference.month, reference.day, reference.fromHours, iterations,
                kRounds);
    std::printf("refresh (calculation + lagna + ayanamsha):          %8.2f us per call\n",
                bestRefresh.secondsPerCall * 1e6);
    std::printf("bare (deltat, 8 calc, sidtime, houses, ayanamsa):   %8.2f us per call\n",
                bestBare.secondsPerCall * 1e6);
    std::printf("ratio refresh / bare: %.3f (target at most 1.15: %s)\n", ratio,
                Verdict(ratio <= 1.15));
    if (BENCH_COUNTS_ALLOCATIONS) {
        std::printf("heap allocations per refresh: %.3f (target 0: %s); per bare set: %.3f\n",
                    bestRefresh.allocationsPerCall,
                    Verdict(bestRefresh.allocationsPerCall == 0), bestBare.allocationsPerCall);
        // The counter's own check: a preparation allocates 3 tables, the
        // pointer array and 24 text buffers, besides what setting the data
        // folder costs Swiss Ephemeris.
        std::printf("allocations: setting the data folder %ld, preparation %ld, first "
                    "calculation %ld\n",
                    pathAllocations, prepareAllocations, firstAllocations);
    } else {
        std::printf("heap allocations: not counted under AddressSanitizer\n");
    }

    std::printf("\nwarm refresh, %d moments 1 s apart from 10:00, us per refresh (best of %d); "
                "polar / Bangalore on the same date, target within 1.2\n",
                iterations, kRounds);
    std::printf("  %-10s  %-12s  %10s  %7s  %-8s  %s\n", "date", "place", "us/refresh", "ratio",
                "verdict", "swe_rise_trans per refresh");
    for (int k = 0; k < kWarmCount; ++k) {
        const Series &s = warm[k];
        // Each date's Bangalore comes first in its group of three.
        const Run &bangalore = bestWarm[k - k % 3];
        std::printf("  %04d-%02d-%02d  %-12s  %10.2f", s.year, s.month, s.day, s.placeName,
                    bestWarm[k].secondsPerCall * 1e6);
        if (k % 3 == 0) {
            std::printf("  %7s  %-8s", "-", "");
        } else {
            const double r = bestWarm[k].secondsPerCall / bangalore.secondsPerCall;
            std::printf("  %7.3f  %-8s", r, Verdict(r <= 1.2));
        }
        std::printf("  %.3f\n", bestWarm[k].riseTransPerCall);
    }

    std::printf("\ncold calculation alone (the day searched afresh before each call), %d "
                "moments 1 s apart from 10:00, for information\n",
                coldIterations);
    for (int k = 0; k < kColdCount; ++k) {
        const Series &s = cold[k];
        std::printf("  %04d-%02d-%02d  %-12s  %10.2f us per call, %.3f swe_rise_trans per call\n",
                    s.year, s.month, s.day, s.placeName, bestCold[k].secondsPerCall * 1e6,
                    bestCold[k].riseTransPerCall);
    }

    std::printf("\nswe_rise_trans calls, counted in front of libswe: warm refresh at Bangalore "
                "%.3f per call, cold %.3f per call\n",
                bestRefresh.riseTransPerCall, bestCold[0].riseTransPerCall);
    if (!interposed)
        std::printf("  counter broken: dlsym(RTLD_NEXT, \"swe_rise_trans\") found nothing\n");
    else if (bestCold[0].riseTransPerCall == 0)
        std::printf("  counter broken: a cold calculation must search the Sun, yet none of its "
                    "calls came through this executable's swe_rise_trans\n");

    for (Series &s : cold) Zodrel_CloseEx(&s.context);
    for (Series &s : warm) Zodrel_CloseEx(&s.context);
    Zodrel_CloseEx(&reference.context);
    return 0;
}
