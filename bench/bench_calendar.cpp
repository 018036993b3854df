// The display's view of the library: a cold preparation and first
// calculation (Ugadi and lunar-month searches, the four end-time scans)
// beside a warm refresh (calculation and every library call of the display
// fields, all caches filled), in microseconds and Swiss Ephemeris calls.
#include "AlmanacRecord.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using Getter = void (*)(AlmanacContext *, char *);

void Nakshatra(AlmanacContext *context, char *text) {
    Zodrel_GetMoonsNakshatra(context->moonLongitude, context, text);
}
void Nakshatradhipathi(AlmanacContext *context, char *text) {
    Zodrel_GetNakshatradhipathi(context->moonLongitude, text);
}
void Lagna(AlmanacContext *context, char *text) {
    text[0] = '\0';
    Zodrel_GetLagnaWithString(context->julianDayUT, context->latitude, context->longitude,
                              context->epheFlags, &context->lagnaLongitude, text);
}

// The text getters of the display fields, in the order of the field table.
const Getter kTextGetters[] = {
    Zodrel_GetAyanamsha,   Zodrel_GetVedicYear,   Lagna,
    Zodrel_GetRahuKalam,   Zodrel_GetYamaKalam,   Zodrel_GetGulikaKalam,
    Zodrel_GetSolarMonth,  Zodrel_GetLunarMonth,  Zodrel_GetVedicWeekLord,
    Zodrel_GetTidhi,       Zodrel_GetTidhiTatva,  Nakshatra,
    Nakshatradhipathi,     Zodrel_GetYoga,        Zodrel_GetKarana,
    Zodrel_GetMuhurta,     Zodrel_GetHora,        Zodrel_GetKaala,
    Zodrel_GetNityaDevi,   Zodrel_GetNityaDeviMantra, Zodrel_GetChandraKala};
constexpr int kTextGetterCount = static_cast<int>(sizeof kTextGetters / sizeof kTextGetters[0]);

struct Calls {
    long position, other;
};

Calls Now() {
    const zodrel::EphemerisCallCounts &c = zodrel::CallCounts();
    return {c.position, c.riseTrans + c.houses + c.other + c.dates + c.lifecycle};
}

// Inputs as the display writes them: Bangalore on 7 May (or another day),
// with Lahiri.
void Inputs(AlmanacContext &context, int year, double localTime, int month = 5, int day = 7) {
    const record::Place place{Zodrel_ConvertTimeZoneToDecimal(5, 30, 0, "E"),
                              Zodrel_ConvertLongitudeToDecimal(77, 35, 0, "E"),
                              Zodrel_ConvertLatitudeToDecimal(12, 58, 0, "N")};
    record::SetPlace(context, place, record::kLahiri);
    record::SetDate(context, year, month, day, localTime);
    context.lmtMode = 0;
}

// One display refresh: calculation, then every field.
void Refresh(AlmanacContext &context, int year, double localTime, int month = 5, int day = 7) {
    char text[ZODREL_TEXT_SIZE];
    Inputs(context, year, localTime, month, day);
    Zodrel_CalculateBasicInfoParameters(&context);
    for (Getter get : kTextGetters) get(&context, text);
    int h, m, s;
    for (double hours : {context.localTime, context.trueLocalTime, context.siderealTime,
                         context.sunrise, context.sunset})
        Zodrel_GetHMS(hours, &h, &m, &s);
    Zodrel_GetGhatisSinceSunRise(context.localTime, context.sunrise, context.sunset);
    Zodrel_GetGhatisSinceSunSet(context.localTime, context.sunrise, context.sunset);
}

struct Measure {
    double microseconds, position, other;
};

// Mean time and calls of `body` over `rounds`; `between` runs before each
// round, off the clock and off the counts.
template <typename Between, typename Body>
Measure Time(int rounds, Between between, Body body) {
    Clock::duration total{};
    long position = 0, other = 0;
    for (int i = 0; i < rounds; ++i) {
        between();
        const Calls before = Now();
        const Clock::time_point start = Clock::now();
        body(i);
        total += Clock::now() - start;
        const Calls after = Now();
        position += after.position - before.position;
        other += after.other - before.other;
    }
    return {std::chrono::duration<double, std::micro>(total).count() / rounds,
            double(position) / rounds, double(other) / rounds};
}

// 2026, and 2024, whose bright fortnight began after 22:00 in India (a
// search that stopped at 22:00 found no Ugadi then and ran at every refresh).
constexpr int kYear = 2026;
constexpr int kYearWithoutUgadi = 2024;

}  // namespace

int main() {
    const char *path = ZODREL_TEST_EPHE_DIR;
    AlmanacContext context{};
    // Opens the ephemeris files once, so that the cold rounds measure the
    // searches, not the file system.
    Zodrel_InitializeEx(path, &context);
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    Refresh(context, kYear, 6.0);

    // Cold: the init step closes the record (Swiss Ephemeris with it, so its
    // files open again), prepares it and runs the first refresh with every
    // cache empty. The close is off the clock.
    const int coldRounds = 50;
    const Measure cold = Time(
        coldRounds, [&] { Zodrel_CloseEx(&context); },
        [&](int) {
            Zodrel_InitializeEx(path, &context);
            swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
            Refresh(context, kYear, 6.0);
        });

    // Warm: one second further at every refresh, as the timer ticks; the
    // caches hold.
    const int warmRounds = 2000;
    const Measure warm = Time(
        warmRounds, [] {}, [&](int i) { Refresh(context, kYear, 6.0 + (i % 60) / 3600.0); });

    Zodrel_CloseEx(&context);
    Zodrel_InitializeEx(path, &context);
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    Refresh(context, kYearWithoutUgadi, 6.0);
    const Measure unfound = Time(
        warmRounds, [] {},
        [&](int i) { Refresh(context, kYearWithoutUgadi, 6.0 + (i % 60) / 3600.0); });

    // In the first tithi of a month (17 May 2026 from 12:00 in India), where
    // the lunar month was once searched at every refresh.
    Refresh(context, kYear, 12.0, 5, 17);
    const Measure firstTithi = Time(
        warmRounds, [] {},
        [&](int i) { Refresh(context, kYear, 12.0 + (i % 60) / 3600.0, 5, 17); });

    // The Ugadi search on its own, as the calculation runs it once per civil
    // year: every year 1929 to 2300.
    const Measure ugadi = Time(2300 - 1929 + 1, [] {}, [&](int i) {
        context.year = 1929 + i;
        Zodrel_GetUgadiUT(&context);
    });

    std::printf("display refresh: calculation, %d text getters, 5 clock splits, 2 ghati values\n",
                kTextGetterCount);
    std::printf("%-38s %12s %10s %10s\n", "", "us", "swe_calc", "other swe");
    std::printf("%-38s %12.1f %10.1f %10.1f\n", "cold: prepare + first refresh", cold.microseconds,
                cold.position, cold.other);
    std::printf("%-38s %12.1f %10.1f %10.1f\n", "warm: refresh, caches filled", warm.microseconds,
                warm.position, warm.other);
    std::printf("%-38s %12.1f %10.1f %10.1f\n", "warm, 2024 (Ugadi after 22:00)",
                unfound.microseconds, unfound.position, unfound.other);
    std::printf("%-38s %12.1f %10.1f %10.1f\n", "warm, in a month's first tithi",
                firstTithi.microseconds, firstTithi.position, firstTithi.other);
    std::printf("%-38s %12.1f %10.1f %10.1f\n", "Ugadi search alone, mean of 1929-2300",
                ugadi.microseconds, ugadi.position, ugadi.other);
    Zodrel_CloseEx(&context);
    return 0;
}
