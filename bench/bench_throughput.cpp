// Batch throughput of the library: full almanacs (the calculation and every
// getter) of 10,000 consecutive minutes and of 3,650 consecutive days at
// 06:00, Bangalore, Lahiri. Prints almanacs per second; the moving clock lets
// the end-time caches work as they do in batch use.
//
// The day batch changes every element from one almanac to the next, so each
// day searches all four ends. Beside it runs its floor: the same almanac with
// the four end getters replaced by Newton's method alone on the same
// positions (same flags, delta T of each moment), the text written from the
// root, no grid. Goal: the day batch at least half its floor.
#include "AlmanacRecord.h"
#include "zodrel.h"

#include <swephexp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

char g_text[ZODREL_TEXT_SIZE];

// ---- the floor's end search ------------------------------------------------

enum class Angle { Elongation, Sum, Moon };

struct Element {
    Angle angle;
    double span;
};

constexpr Element kTithi{Angle::Elongation, 12.0}, kNakshatra{Angle::Moon, 360.0 / 27},
    kYoga{Angle::Sum, 360.0 / 27}, kKarana{Angle::Elongation, 6.0};

// The element's angle and its rate at a UT moment, as the record takes its
// positions.
double AngleAt(const Element &e, double jdUT, int flags, double &rate) {
    char error[AS_MAXCH];
    const double et = jdUT + swe_deltat_ex(jdUT, flags, error);
    double sun[6] = {}, moon[6] = {};
    if (e.angle != Angle::Moon) swe_calc(et, SE_SUN, flags, sun, error);
    swe_calc(et, SE_MOON, flags, moon, error);
    const double sign = e.angle == Angle::Elongation ? -1.0 : e.angle == Angle::Sum ? 1.0 : 0.0;
    rate = moon[3] + sign * sun[3];
    return moon[0] + sign * sun[0];
}

// The local-clock end of the element the record's own positions show: from
// the mean rate's guess, Newton's steps until the last is under 10 ms.
void RootEnd(const AlmanacContext &c, const Element &e, char *text) {
    const double sign = e.angle == Angle::Elongation ? -1.0 : e.angle == Angle::Sum ? 1.0 : 0.0;
    double angle = std::fmod(c.moonLongitude + sign * c.sunLongitude + 720.0, 360.0);
    const double boundary = (std::floor(angle / e.span) + 1) * e.span;
    double t = c.julianDayUT + (boundary - angle) / 12.19;
    for (int i = 0; i < 12; ++i) {
        double rate = 0.0;
        double way = std::remainder(boundary - AngleAt(e, t, c.epheFlags, rate), 360.0);
        const double step = way / rate;
        t += step;
        if (!(std::fabs(step) > 1e-7)) break;
    }
    double hours = 0.0;
    int year, month, day, h, m, s;
    swe_revjul(t + c.timeZone / 24.0, SE_GREG_CAL, &year, &month, &day, &hours);
    Zodrel_GetHMS(hours, &h, &m, &s);
    std::snprintf(text, ZODREL_TEXT_SIZE, "till %02d:%02d:%02d", h, m, s);
}

// ---- the almanacs -----------------------------------------------------------

// The calculation and every getter; `floor` puts the root search in place of
// the four end getters.
void FullAlmanac(AlmanacContext &c, bool floor = false) {
    Zodrel_CalculateBasicInfoParameters(&c);
    if (floor) {
        for (const Element *e : {&kTithi, &kNakshatra, &kYoga, &kKarana}) RootEnd(c, *e, g_text);
        Zodrel_GetTidhiTatva(&c, g_text);
        Zodrel_GetNakshatradhipathi(c.moonLongitude, g_text);
    } else {
        Zodrel_GetTidhi(&c, g_text);
        Zodrel_GetTidhiTatva(&c, g_text);
        Zodrel_GetMoonsNakshatra(c.moonLongitude, &c, g_text);
        Zodrel_GetNakshatradhipathi(c.moonLongitude, g_text);
        Zodrel_GetYoga(&c, g_text);
        Zodrel_GetKarana(&c, g_text);
    }
    Zodrel_GetVedicWeekLord(&c, g_text);
    Zodrel_GetRahuKalam(&c, g_text);
    Zodrel_GetYamaKalam(&c, g_text);
    Zodrel_GetGulikaKalam(&c, g_text);
    Zodrel_GetHora(&c, g_text);
    Zodrel_GetKaala(&c, g_text);
    Zodrel_GetMuhurta(&c, g_text);
    Zodrel_GetLunarMonth(&c, g_text);
    Zodrel_GetSolarMonth(&c, g_text);
    Zodrel_GetNityaDevi(&c, g_text);
    Zodrel_GetNityaDeviMantra(&c, g_text);
    Zodrel_GetChandraKala(&c, g_text);
    Zodrel_GetVedicYear(&c, g_text);
    Zodrel_GetAyanamsha(&c, g_text);
    std::memset(g_text, 0, sizeof g_text);
    Zodrel_GetLagnaWithString(c.julianDayUT, c.latitude, c.longitude, c.epheFlags, &c.lagnaLongitude, g_text);
}

// Sets the local civil moment from a local-clock Julian day.
void Moment(AlmanacContext &c, double localJulianDay) {
    double hours = 0;
    Zodrel_SplitJulianDate(localJulianDay, &c.year, &c.month, &c.day, &hours);
    Zodrel_GetHMS(hours + 0.5 / 3600.0, &c.hour, &c.minute, &c.second);
    c.localTime = Zodrel_ConvertTimeToDecimal(c.hour, c.minute, c.second);
}

double Run(int count, double startLocal, double step, bool floor = false) {
    AlmanacContext c;
    std::memset(&c, 0, sizeof c);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    record::SetPlace(c, record::kBangalore, record::kLahiri);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        Moment(c, startLocal + i * step);
        FullAlmanac(c, floor);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Zodrel_CloseEx(&c);
    return count / seconds;
}

}  // namespace

int main() {
    swe_set_sid_mode(1, 0, 0);
    const double start = Zodrel_GetJulianDate(2024, 5, 7, 0.0);
    const double minutes = Run(10000, start, 1.0 / 1440.0);
    std::printf("throughput: 10000 consecutive minutes: %.0f full almanacs per second\n", minutes);
    // The batch and its floor alternated, each one's best of three kept.
    const double first = Zodrel_GetJulianDate(2024, 1, 1, 6.0);
    double days = 0.0, floor = 0.0;
    for (int round = 0; round < 3; ++round) {
        days = std::max(days, Run(3650, first, 1.0));
        floor = std::max(floor, Run(3650, first, 1.0, true));
    }
    std::printf("throughput: 3650 consecutive days at 06:00: %.0f full almanacs per second\n", days);
    std::printf("  its floor (end times by root finding alone): %.0f per second; the batch at %.2f of it\n",
                floor, days / floor);
    return 0;
}
