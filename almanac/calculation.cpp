// The basic calculation: Julian days, sidereal and apparent solar time, the
// Sun's rise and set, the hora/kaala/muhurta boundary tables, the graha
// positions with their texts, and the two weekdays.
#include "ephemeris.h"
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kTransitFlags = SEFLG_SWIEPH | SEFLG_SPEED | SEFLG_SIDEREAL;  // 65794
constexpr int kRiseFlags = SE_CALC_RISE | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;  // 769
constexpr int kSetFlags = SE_CALC_SET | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;    // 770
static_assert(kTransitFlags == 65794 && kRiseFlags == 769 && kSetFlags == 770);
static_assert(ZODREL_FLAGS_TROPICAL == (SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_SPEED));
static_assert(ZODREL_FLAGS_SIDEREAL == (ZODREL_FLAGS_TROPICAL | SEFLG_SIDEREAL));

// Brings clock hours into (0, 24]: local midnight reads 24.
double ToClockHours(double hours) {
    if (!std::isfinite(hours)) return 24.0;
    hours = std::fmod(hours, 24.0);
    if (hours <= 0.0) hours += 24.0;
    return hours;
}

// The first local midnight strictly after the UT Julian day jdUT, as UT.
double NextLocalMidnight(double jdUT, double timeZone) {
    double local = jdUT + timeZone / 24.0;
    return std::floor(local - 0.5) + 1.5 - timeZone / 24.0;
}

struct SunEvent {
    double julianDay;  // UT
    double clockHours; // local clock, (0, 24]
};

SunEvent RealEvent(double julianDay, double timeZone) {
    return {julianDay, ToClockHours(zodrel::HourOfDay(julianDay) + timeZone)};
}

// A local midnight stands in for a missing Sun event: 24:00 exactly.
SunEvent Midnight(double julianDay) { return {julianDay, 24.0}; }

// The first Sun event of `searchFlags` after jdUT that Swiss Ephemeris
// finds (it looks a little over a day ahead); NaN where it finds none.
double SearchOnce(double jdUT, int epheFlags, int searchFlags, const double geopos[3]) {
    double result[10] = {};
    int rc = zodrel::RiseTrans(jdUT, SE_SUN, epheFlags, searchFlags, geopos, result);
    return rc == 0 && std::isfinite(result[0]) && result[0] > jdUT ? result[0] : NAN;
}

// First Sun event of `searchFlags` after jdUT. Where the Sun does not rise or
// set within the search (polar day or night) Swiss Ephemeris finds nothing;
// the event is then taken at the next local midnight (24:00 exactly), so
// that the day still divides into ordered, finite boundaries.
SunEvent FindSunEvent(double jdUT, int epheFlags, int searchFlags, const double geopos[3],
                      double timeZone) {
    const double t = SearchOnce(jdUT, epheFlags, searchFlags, geopos);
    return std::isnan(t) ? Midnight(NextLocalMidnight(jdUT, timeZone)) : RealEvent(t, timeZone);
}

// The Sun events of one place, searched as UT Julian days.
struct SunSearch {
    double geopos[3];
    int epheFlags;

    // The first event after `from` that comes before `until`, searched a day
    // at a time past Swiss Ephemeris' reach; NaN when there is none.
    double After(double from, double until, int searchFlags) const {
        for (double start = from; start < until; start += 1.0) {
            const double t = SearchOnce(start, epheFlags, searchFlags, geopos);
            if (!std::isnan(t)) return t < until ? t : NAN;
        }
        return NAN;
    }
};

// Real sunrises are at most this far apart (days) where the Sun rises and
// sets every day; a wider gap is polar day or night, or its edge.
constexpr double kWidestDay = 2.0;
// The searches reach this far (days) from the moment either way.
constexpr double kReach = 3.0;

// The day that holds the moment: the sunrise that began it, the sunset
// after that sunrise and the next sunrise, each a Julian day of the Sun
// itself. Between sunrises at most two days apart the day is theirs (a
// civil date may then hold two sunrises or none). Between sunrises further
// apart (polar day and night, and their edges) every local midnight begins
// a day as well, so no day there lasts more than 24 hours. A sunset missing
// before the next sunrise is taken at the first local midnight at or after
// the sunrise: a day begun at midnight has no daytime.
struct Day {
    SunEvent rise, set, next;
};

SunEvent SetOrMidnight(double set, const SunEvent &rise, const SunEvent &next, double timeZone) {
    if (set >= rise.julianDay && set < next.julianDay) return RealEvent(set, timeZone);
    const double midnight =
        rise.clockHours == 24.0 ? rise.julianDay : NextLocalMidnight(rise.julianDay, timeZone);
    return midnight < next.julianDay ? Midnight(midnight) : next;
}

Day DayOf(const AlmanacContext &c) {
    const double t = c.julianDayUT;
    const SunSearch sun{{c.longitude, c.latitude, c.altitude}, c.epheFlags};
    const double next = sun.After(t, t + kReach, kRiseFlags);

    // The last sunrise at or before the moment: first searched from one day
    // and one hour before the next one, else from three days back; then
    // forward while another one follows a sunset before the moment.
    double rise = sun.After((std::isnan(next) ? t : next) - 1.0 - 1.0 / 24, t + kReach, kRiseFlags);
    if (!(rise <= t)) rise = sun.After(t - kReach, t + kReach, kRiseFlags);
    double set = NAN;
    const double setUntil = std::isnan(next) ? t + kReach : next;
    for (int step = 0; rise <= t && step < 8; ++step) {
        set = sun.After(rise, setUntil, kSetFlags);
        if (set > t) break;
        const double later = sun.After(std::isnan(set) ? rise + 1.0 / 1440 : set, t + kReach,
                                       kRiseFlags);
        if (!(later <= t)) break;
        rise = later;
    }
    if (!(rise <= t)) rise = NAN;
    if (!(set > rise)) set = NAN;  // the steps ran out before this sunrise's sunset

    if (next - rise <= kWidestDay) {
        const SunEvent first = RealEvent(rise, c.timeZone), last = RealEvent(next, c.timeZone);
        return {first, SetOrMidnight(set, first, last, c.timeZone), last};
    }

    // Polar: every local midnight between the sunrises begins a day.
    const double m0 = NextLocalMidnight(t, c.timeZone) - 1.0;  // at or before the moment
    Day day{rise >= m0 ? RealEvent(rise, c.timeZone) : Midnight(m0), {},
            next <= m0 + 1.0 ? RealEvent(next, c.timeZone) : Midnight(m0 + 1.0)};
    if (day.rise.julianDay != rise)
        set = sun.After(day.rise.julianDay, day.next.julianDay, kSetFlags);
    day.set = SetOrMidnight(set, day.rise, day.next, c.timeZone);
    return day;
}

// Weekday of a local-clock Julian day, 0 = Monday: day 0 is Monday
// 1950-01-02. Computed in doubles so that no Julian day overflows an int.
int WeekdayOf(double localJulianDay) {
    double f = std::floor(localJulianDay - 2433282 - 1.5);
    double w = std::fmod(f, 7.0);
    if (!std::isfinite(w)) return 0;
    if (w < 0) w += 7.0;
    return static_cast<int>(w) % 7;
}

// The three boundary tables laid between the day's Sun events.
void BuildTables(AlmanacContext &c, const Day &day) {
    const double s = day.rise.julianDay, ss = day.set.julianDay, n = day.next.julianDay;
    // BuildHoraTable: 12 day horas, 12 night horas.
    for (int k = 0; k < 12; ++k) c.horaTable[k] = s + k * (ss - s) / 12.0;
    for (int k = 0; k <= 12; ++k) c.horaTable[12 + k] = ss + k * (n - ss) / 12.0;
    // BuildKaalaTable: 8 day parts, 8 night parts.
    for (int k = 0; k < 8; ++k) c.kaalaTable[k] = s + k * (ss - s) / 8.0;
    for (int k = 0; k <= 8; ++k) c.kaalaTable[8 + k] = ss + k * (n - ss) / 8.0;
    // BuildMuhurtaTable: 30 muhurtas from sunrise to sunrise.
    for (int k = 0; k <= 30; ++k) c.muhurtaTable[k] = s + k * (n - s) / 30.0;
    static_assert(12 + 12 < ZODREL_HORA_TABLE_SIZE && 8 + 8 < ZODREL_KAALA_TABLE_SIZE &&
                  30 < ZODREL_MUHURTA_TABLE_SIZE);
}

}  // namespace

namespace zodrel {

void FormatPlanetText(int body, double longitude, double speed, AlmanacContext &c) {
    if (!(longitude >= 0.0 && longitude < 360.0)) longitude = 0.0;
    const int n = NakshatraOf(longitude);
    const int p = PadaOf(longitude, n);

    char zodiac[ZODREL_TEXT_SIZE] = {};
    Zodrel_GetDMSZodiacString(longitude, zodiac);
    const bool node = body == SE_MEAN_NODE || body == 11;
    const char *mark = (!node && speed < 0.0) ? "R" : " ";
    char line[50];
    std::snprintf(line, sizeof line, "%s%s  %s %dP", zodiac, mark, zodrel::NakshatraNames[n], p);
    if (body >= 0 && body < ZODREL_PLANET_TEXT_COUNT)
        std::snprintf(c.planetText[body], ZODREL_TEXT_SIZE, "%s", line);
}

DayHours HoursOfDay(const AlmanacContext &c) {
    // The clock differences are exact but know no date.
    DayHours hours{c.localTime - c.sunrise, c.sunset - c.sunrise,
                   c.nextSunrise + 24.0 - c.sunrise};
    if (hours.sinceSunrise < 0.0) hours.sinceSunrise += 24.0;
    if (hours.sunset < 0.0) hours.sunset += 24.0;
    // A calculated record holds the Julian day of its sunrise, at or before
    // the moment and agreeing with the clock time of the sunrise (a record
    // cleared or written by hand holds 0 there), and its tables begin there.
    const double elapsed = (c.julianDayUT - c.sunriseJulianDay) * 24.0;
    const double kSecond = 1.0 / 3600.0;
    if (c.sunriseJulianDay != 0.0 && elapsed > -kSecond && elapsed < 72.0 &&
        std::fabs(std::remainder(elapsed - hours.sinceSunrise, 24.0)) < kSecond) {
        hours.sinceSunrise = std::max(elapsed, 0.0);
        if (c.kaalaTable != nullptr && c.kaalaTable[0] == c.sunriseJulianDay) {
            hours.sunset = (c.kaalaTable[8] - c.sunriseJulianDay) * 24.0;
            hours.nextSunrise = (c.kaalaTable[16] - c.sunriseJulianDay) * 24.0;
        }
    }
    return hours;
}

int PadaOf(double longitude, int nakshatra) {
    const double pada = std::floor((longitude - nakshatra * kNakshatraSpan) / kPadaSpan) + 1;
    if (!(pada >= 1)) return 1;
    return pada > 4 ? 4 : static_cast<int>(pada);
}

double KetuFromRahu(double rahuLongitude) {
    double ketu = rahuLongitude + 180.0;
    if (ketu > 360.0) ketu -= 360.0;
    return ketu;
}

}  // namespace zodrel

namespace {

void CalculatePlanets(AlmanacContext &c) {
    struct Graha {
        int body;
        double AlmanacContext::*longitude;
    };
    static const Graha grahas[] = {
        {SE_SUN, &AlmanacContext::sunLongitude},
        {SE_MOON, &AlmanacContext::moonLongitude},
        {SE_MARS, &AlmanacContext::marsLongitude},
        {SE_MERCURY, &AlmanacContext::mercuryLongitude},
        {SE_JUPITER, &AlmanacContext::jupiterLongitude},
        {SE_VENUS, &AlmanacContext::venusLongitude},
        {SE_SATURN, &AlmanacContext::saturnLongitude},
        {SE_MEAN_NODE, &AlmanacContext::rahuLongitude},
    };
    static_assert(sizeof grahas / sizeof grahas[0] == 8);
    // The same moment in ephemeris time for every body.
    const double jdET = c.julianDayUT + zodrel::DeltaT(c.julianDayUT, c.epheFlags);
    for (const Graha &g : grahas) {
        double xx[6] = {};
        zodrel::CalcET(jdET, g.body, c.epheFlags, xx);
        c.*g.longitude = xx[0];
        zodrel::FormatPlanetText(g.body, xx[0], xx[3], c);
    }
    c.ketuLongitude = zodrel::KetuFromRahu(c.rahuLongitude);
    zodrel::FormatPlanetText(11, c.ketuLongitude, 0.0, c);
}

// Every output of the calculation back to zero and every graha text empty;
// the caches stay, each checks its own validity against the moment.
void ClearOutputs(AlmanacContext &c) {
    c.julianDayUT = c.julianDayLocal = c.ugadiJulianDay = 0.0;
    c.siderealTime = c.trueLocalTime = 0.0;
    c.sunrise = c.sunset = c.nextSunrise = c.sunriseJulianDay = 0.0;
    for (double AlmanacContext::*f :
         {&AlmanacContext::sunLongitude, &AlmanacContext::moonLongitude,
          &AlmanacContext::marsLongitude, &AlmanacContext::mercuryLongitude,
          &AlmanacContext::jupiterLongitude, &AlmanacContext::venusLongitude,
          &AlmanacContext::saturnLongitude, &AlmanacContext::rahuLongitude,
          &AlmanacContext::ketuLongitude})
        c.*f = 0.0;
    c.weekday = c.vedicWeekday = 0;
    std::fill_n(c.horaTable, ZODREL_HORA_TABLE_SIZE, 0.0);
    std::fill_n(c.kaalaTable, ZODREL_KAALA_TABLE_SIZE, 0.0);
    std::fill_n(c.muhurtaTable, ZODREL_MUHURTA_TABLE_SIZE, 0.0);
    for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i)
        std::fill_n(c.planetText[i], ZODREL_TEXT_SIZE, '\0');
}

}  // namespace

extern "C" {

/** Computes every output field of a prepared record from its inputs (see
 *  zodrel.h for the units). Does nothing on a record that is not prepared. */
ZODREL_API void Zodrel_CalculateBasicInfoParameters(AlmanacContext *context) {
    if (!zodrel::IsPrepared(context)) return;
    AlmanacContext &c = *context;
    if (!zodrel::InputsUsable(c)) {
        ClearOutputs(c);
        return;
    }
    c.julianDayUT = zodrel::JulDay(c.year, c.month, c.day, c.localTime - c.timeZone);
    c.julianDayLocal = zodrel::JulDay(c.year, c.month, c.day, c.localTime);
    c.siderealTime = Zodrel_GetSiderealTime(c.julianDayUT, c.longitude);

    const double offset =
        Zodrel_GetLMTOffset(c.longitude, c.latitude, c.altitude, c.julianDayUT, c.localTime);
    c.trueLocalTime =
        c.lmtMode != 0 ? c.localTime : zodrel::HourOfDay(c.julianDayLocal - offset);

    // The day's Sun events; every table and day-bound field reads them.
    const Day day = DayOf(c);
    c.sunriseJulianDay = day.rise.julianDay;
    c.sunrise = day.rise.clockHours;
    c.sunset = day.set.clockHours;
    c.nextSunrise = day.next.clockHours;

    BuildTables(c, day);
    CalculatePlanets(c);
    c.weekday = WeekdayOf(c.julianDayLocal);
    c.vedicWeekday = Zodrel_GetVedicWeekday(context);

    // Ugadi is searched once per preparation (calendar.cpp).
    zodrel::UgadiStep(c);
}

/** Days by which the Sun's upper meridian transit follows 12:00 of the local
 *  clock on the current date (positive when it comes later). 0 when the
 *  transit search fails. */
ZODREL_API double Zodrel_GetLMTOffset(double longitude, double latitude, double altitude,
                                      double julianDayUT, double localTime) {
    const double j0 = julianDayUT - localTime / 24.0;
    const double geopos[3] = {longitude, latitude, altitude};
    double result[10] = {};
    int rc = zodrel::RiseTrans(j0, SE_SUN, kTransitFlags, SE_CALC_MTRANSIT, geopos, result);
    if (rc != 0 || !std::isfinite(result[0])) return 0.0;
    return result[0] - (j0 + 0.5);
}

/** The first sunrise (disc centre, true horizon, no refraction) after the UT
 *  Julian day, as local clock hours in (0, 24] and UT Julian day, and the
 *  first sunset after it in local clock hours. Where no rise or set is found
 *  (polar day or night) the event is taken at the next local midnight (24).
 *  Null pointers are skipped. */
ZODREL_API void Zodrel_GetSunriset(double longitude, double latitude, double altitude,
                                   double julianDayUT, double timeZone, double *riseHours,
                                   double *setHours, double *riseJulianDay, int epheFlags) {
    const double geopos[3] = {longitude, latitude, altitude};
    const SunEvent rise = FindSunEvent(julianDayUT, epheFlags, kRiseFlags, geopos, timeZone);
    const SunEvent set = FindSunEvent(rise.julianDay, epheFlags, kSetFlags, geopos, timeZone);
    if (riseJulianDay) *riseJulianDay = rise.julianDay;
    if (riseHours) *riseHours = rise.clockHours;
    if (setHours) *setHours = set.clockHours;
}

/** Hours since the sunrise that began the record's day and, through
 *  daytimeHours, from that sunrise to the sunset after it (see zodrel.h). */
ZODREL_API double Zodrel_GetHoursSinceSunrise(const AlmanacContext *context,
                                              double *daytimeHours) {
    const zodrel::DayHours hours = context ? zodrel::HoursOfDay(*context) : zodrel::DayHours{};
    if (daytimeHours) *daytimeHours = hours.sunset;
    return hours.sinceSunrise;
}

/** Weekday of the record's julianDayLocal, 0 = Monday .. 6 = Sunday; it
 *  changes at local midnight. 0 for a null record. */
ZODREL_API int Zodrel_GetWeekday(const AlmanacContext *context) {
    return context ? WeekdayOf(context->julianDayLocal) : 0;
}

/** Weekday of the civil date on whose local clock the last sunrise fell,
 *  0 = Monday; from the sunrise itself on, the new day holds. The sunrise is
 *  the record's sunriseJulianDay where it lies within a few days of the
 *  moment; otherwise (a record written by hand) the clock time `sunrise`
 *  alone decides: the day before while localTime is short of it. A sunrise
 *  reading 24 is local midnight, so that day began at 00:00 of the current
 *  date (as in the boundary tables). 0 for a null record. */
ZODREL_API int Zodrel_GetVedicWeekday(const AlmanacContext *context) {
    if (!context) return 0;
    const AlmanacContext &c = *context;
    const double sunrise = c.sunrise >= 24.0 ? 0.0 : c.sunrise;
    // The sunrise's clock time on the current date's clock, in whole days
    // back from the current date.
    const double sunriseOnTodaysClock = c.localTime - zodrel::HoursOfDay(c).sinceSunrise;
    const double daysBack = std::round((sunrise - sunriseOnTodaysClock) / 24.0);
    return WeekdayOf(c.julianDayLocal - daysBack);
}

}  // extern "C"
