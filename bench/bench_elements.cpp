// End-time getters of tithi, nakshatra, yoga and karana: a cold call (cache
// empty, the staged scan runs) beside a warm one (cache hit), in microseconds
// per call and Swiss Ephemeris calls per call.
#include "AlmanacRecord.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

struct Getter {
    const char *name;
    void (*get)(AlmanacContext *, char *);
    EndTimeCache AlmanacContext::*cache;
};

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

long OtherCalls() {
    const zodrel::EphemerisCallCounts &c = zodrel::CallCounts();
    return c.riseTrans + c.houses + c.other + c.dates + c.lifecycle;
}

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
        EndTimeCache &cache = context.*getter.cache;
        const Measure cold =
            Run(getter, context, coldRounds, [&cache] { cache = EndTimeCache{}; });
        const Measure warm = Run(getter, context, warmRounds, [] {});
        std::printf("%-26s %12.1f %10.1f %10.1f   %12.3f %10.1f %10.1f\n", getter.name,
                    cold.microseconds, cold.positionCalls, cold.otherCalls, warm.microseconds,
                    warm.positionCalls, warm.otherCalls);
    }
    Zodrel_CloseEx(&context);
    return 0;
}
