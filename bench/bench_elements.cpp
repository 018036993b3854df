// End-time getters of tithi, nakshatra, yoga and karana: a cold call (cache
// empty, the end is searched) beside a warm one (cache hit), in microseconds
// per call and Swiss Ephemeris calls per call; then the position calls of a
// cold end search on average over moments spread across 1929-2300, both
// zodiacs. Goal: under 15 position calls a cold end search on average.
#include "AlmanacRecord.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <swephexp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// Each entry pairs a text getter with a pointer to the record's own end-time cache for that
// element, so the cold runs and the range loop can empty exactly the cache that getter fills.
struct Getter {
    const char *name;
    void (*get)(AlmanacContext *, char *);
    EndTimeCache AlmanacContext::*cache;
};

// Gives Zodrel_GetMoonsNakshatra the getters' shape by passing the record's own Moon longitude.
void GetNakshatra(AlmanacContext *context, char *text) {
    Zodrel_GetMoonsNakshatra(context->moonLongitude, context, text);
}

const Getter kGetters[] = {
    {"Zodrel_GetTidhi", Zodrel_GetTidhi, &AlmanacContext::tidhiEnd},
    {"Zodrel_GetMoonsNakshatra", GetNakshatra, &AlmanacContext::nakshatraEnd},
    {"Zodrel_GetYoga", Zodrel_GetYoga, &AlmanacContext::yogaEnd},
    {"Zodrel_GetKarana", Zodrel_GetKarana, &AlmanacContext::karanaEnd},
};

struct Measure {
    double microseconds = 0;
    double positionCalls = 0;
    double otherCalls = 0;  // every other Swiss Ephemeris call (dates, delta T...)
};

// Sums every counter except `position`, so a before-and-after difference counts all non-position
// calls at once.
long OtherCalls() {
    const zodrel::EphemerisCallCounts &c = zodrel::CallCounts();
    return c.riseTrans + c.houses + c.other + c.dates + c.lifecycle;
}

// `before` runs ahead of both the counter snapshot and the clock start, so emptying a cache costs
// neither time nor calls; only the getter call is measured, and all three figures are means over
// `rounds`.
template <typename Before>
Measure Run(const Getter &getter, AlmanacContext &context, int rounds, Before before) {
    char text[ZODREL_TEXT_SIZE];
    Measure m;
    Clock::duration total{};
    for (int i = 0; i < rounds; ++i) {
        before();
        const long position = zodrel::CallCounts().position;
        const long other = OtherCalls();
        const Clock::time_point start = Clock::now();
        getter.get(&context, text);
        total += Clock::now() - start;
        m.positionCalls += zodrel::CallCounts().position - position;
        m.otherCalls += OtherCalls() - other;
    }
    m.microseconds = std::chrono::duration<double, std::micro>(total).count() / rounds;
    m.positionCalls /= rounds;
    m.otherCalls /= rounds;
    return m;
}

}  // namespace

int main() {
    AlmanacContext context{};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context);
    // Bangalore, 2024-05-07 06:00 local, tropical.
    record::Calculate(context, record::kBangalore, record::kTropical, 2024, 5, 7, 6.0);

    const int coldRounds = 200;
    const int warmRounds = 100000;
    std::printf("%-26s %12s %10s %10s   %12s %10s %10s\n", "getter", "cold us", "swe_calc",
                "other swe", "warm us", "swe_calc", "other swe");
    for (const Getter &getter : kGetters) {
        char text[ZODREL_TEXT_SIZE];
        getter.get(&context, text);  // opens the ephemeris files once
        // A reference into the record, captured by the cold lambda so that each round resets the
        // real cache.
        EndTimeCache &cache = context.*getter.cache;
        const Measure cold =
            Run(getter, context, coldRounds, [&cache] { cache = EndTimeCache{}; });
        // Nothing is emptied here, and the last cold round left the cache filled, so every warm
        // round reads the cached end.
        const Measure warm = Run(getter, context, warmRounds, [] {});
        std::printf("%-26s %12.1f %10.1f %10.1f   %12.3f %10.1f %10.1f\n", getter.name,
                    cold.microseconds, cold.positionCalls, cold.otherCalls, warm.microseconds,
                    warm.positionCalls, warm.otherCalls);
    }

    // Cold searches over the whole range: position calls per search.
    const int moments = 2000;
    // A fixed seed draws the same 2000 moments on every run, so averages stay comparable from run
    // to run.
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> when(Zodrel_GetJulianDate(1929, 1, 1, 0.0),
                                                Zodrel_GetJulianDate(2300, 12, 31, 24.0));
    long total[std::size(kGetters)] = {}, most[std::size(kGetters)] = {};
    for (int i = 0; i < moments; ++i) {
        // Odd moments are sidereal. The mode is 1 + (i / 2) % 8, so it cycles through modes 1 to
        // 8: i = 1 gives 1, i = 3 gives 2, and i = 17 gives 1 again.
        const bool sidereal = i % 2 == 1;
        if (sidereal) swe_set_sid_mode(1 + i / 2 % 8, 0, 0);
        record::SetPlace(context, record::kBangalore, sidereal ? record::kLahiri : record::kTropical);
        record::SetLocalMoment(context, when(random));
        // The calculation runs before the counter is read, so `calls` holds only the end search of
        // one getter.
        Zodrel_CalculateBasicInfoParameters(&context);
        for (std::size_t g = 0; g < std::size(kGetters); ++g) {
            char text[ZODREL_TEXT_SIZE];
            context.*kGetters[g].cache = EndTimeCache{};
            const long before = zodrel::CallCounts().position;
            kGetters[g].get(&context, text);
            const long calls = zodrel::CallCounts().position - before;
            total[g] += calls;
            // Keeps the worst single search per getter beside the total, since an average under 15
            // can hide a costly case.
            most[g] = std::max(most[g], calls);
        }
    }
    std::printf("\ncold end search over %d moments 1929-2300, both zodiacs (goal: under 15 on average)\n",
                moments);
    long all = 0;
    for (std::size_t g = 0; g < std::size(kGetters); ++g) {
        std::printf("%-26s %6.2f swe_calc on average, %ld at most\n", kGetters[g].name,
                    static_cast<double>(total[g]) / moments, most[g]);
        all += total[g];
    }
    std::printf("%-26s %6.2f swe_calc on average\n", "every element",
                static_cast<double>(all) / (moments * std::size(kGetters)));
    Zodrel_CloseEx(&context);
    return 0;
}
