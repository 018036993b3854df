// The basic calculation: Julian days, sidereal time, Local Time (the clock
// less the offset of the date's solar transit from 12:00), the day's Sun
// events (vedicday.cpp finds them, the record keeps them), the
// hora/kaala/muhurta boundary tables, the graha positions with their texts,
// and the two weekdays.
#include "ephemeris.h"
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

static_assert(ZODREL_FLAGS_TROPICAL == (SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_SPEED));
static_assert(ZODREL_FLAGS_SIDEREAL == (ZODREL_FLAGS_TROPICAL | SEFLG_SIDEREAL));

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
void BuildTables(AlmanacContext &c, const zodrel::VedicDay &day) {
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
    // The zodiac text is 13 characters ("DD\xB0 Ss MM'SS\""); the bound keeps
    // the line provably inside its scratch buffer.
    char line[50];
    std::snprintf(line, sizeof line, "%.20s%s  %s %dP", zodiac, mark, zodrel::NakshatraNames[n],
                  p);
    if (body >= 0 && body < ZODREL_PLANET_TEXT_COUNT)
        std::snprintf(c.planetText[body], ZODREL_TEXT_SIZE, "%s", line);
}

DayHours HoursOfDay(const AlmanacContext &c) {
    const VedicDayCache &day = c.vedicDay;
    if (day.valid && day.riseJulianDay <= c.julianDayUT && c.julianDayUT < day.nextRiseJulianDay)
        return {(c.julianDayUT - day.riseJulianDay) * 24.0,
                (day.setJulianDay - day.riseJulianDay) * 24.0,
                (day.nextRiseJulianDay - day.riseJulianDay) * 24.0, true};
    // A record written by hand: its clock hours, which know no date.
    if (!(std::isfinite(c.localTime) && c.sunrise > 0.0 && c.sunrise <= 24.0))
        return {0.0, 0.0, 0.0, false};
    double since = std::fmod(c.localTime - c.sunrise, 24.0);
    if (since < 0.0) since += 24.0;
    double sunset = std::isfinite(c.sunset) ? c.sunset - c.sunrise : 0.0;
    if (sunset < 0.0) sunset += 24.0;
    return {since, sunset, c.nextSunrise + 24.0 - c.sunrise, true};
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
    c.vedicDay = VedicDayCache{};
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

    // The day and the transit the record keeps, while it is kept for these
    // inputs; else both are searched afresh.
    VedicDayCache &kept = c.vedicDay;
    const bool sameInputs = kept.valid && kept.timeZone == c.timeZone &&
                            kept.longitude == c.longitude && kept.latitude == c.latitude &&
                            kept.altitude == c.altitude && kept.epheFlags == c.epheFlags &&
                            kept.lmtMode == c.lmtMode;
    const zodrel::SunPlace place{{c.longitude, c.latitude, c.altitude}, c.epheFlags, c.timeZone};
    if (!sameInputs || kept.transitYear != c.year || kept.transitMonth != c.month ||
        kept.transitDay != c.day) {
        // Searched from the local midnight of the date itself, so that every
        // moment of the date finds the same transit.
        kept.transitOffset =
            zodrel::TransitOffset(place.geopos, zodrel::JulDay(c.year, c.month, c.day, -c.timeZone));
        kept.transitYear = c.year;
        kept.transitMonth = c.month;
        kept.transitDay = c.day;
    }
    c.trueLocalTime = c.lmtMode != 0 ? c.localTime
                                     : zodrel::HourOfDay(c.julianDayLocal - kept.transitOffset);

    // The day's Sun events; every table and day-bound field reads them.
    zodrel::VedicDay day{};
    if (sameInputs && kept.riseJulianDay <= c.julianDayUT &&
        c.julianDayUT < kept.nextRiseJulianDay) {
        day = {{kept.riseJulianDay, kept.riseHours},
               {kept.setJulianDay, kept.setHours},
               {kept.nextRiseJulianDay, kept.nextRiseHours}};
    } else {
        day = zodrel::FindVedicDay(place, c.julianDayUT);
        kept.riseJulianDay = day.rise.julianDay;
        kept.setJulianDay = day.set.julianDay;
        kept.nextRiseJulianDay = day.next.julianDay;
        kept.riseHours = day.rise.clockHours;
        kept.setHours = day.set.clockHours;
        kept.nextRiseHours = day.next.clockHours;
    }
    kept.valid = 1;
    kept.timeZone = c.timeZone;
    kept.longitude = c.longitude;
    kept.latitude = c.latitude;
    kept.altitude = c.altitude;
    kept.epheFlags = c.epheFlags;
    kept.lmtMode = c.lmtMode;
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
    const double geopos[3] = {longitude, latitude, altitude};
    return zodrel::TransitOffset(geopos, julianDayUT - localTime / 24.0);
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
    const zodrel::SunEvent rise =
        zodrel::FirstSunEvent(julianDayUT, true, epheFlags, geopos, timeZone);
    const zodrel::SunEvent set =
        zodrel::FirstSunEvent(rise.julianDay, false, epheFlags, geopos, timeZone);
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
 *  that of the record's kept day (vedicDay) where the moment lies in it;
 *  otherwise (a record written by hand) the clock time `sunrise` alone
 *  decides: the day before while localTime is short of it. A sunrise
 *  reading 24 is local midnight, so that day began at 00:00 of the current
 *  date (as in the boundary tables). The civil weekday where the record
 *  holds no day; 0 for a null record. */
ZODREL_API int Zodrel_GetVedicWeekday(const AlmanacContext *context) {
    if (!context) return 0;
    const AlmanacContext &c = *context;
    const zodrel::DayHours hours = zodrel::HoursOfDay(c);
    if (!hours.known) return WeekdayOf(c.julianDayLocal);
    const double sunrise = c.sunrise >= 24.0 ? 0.0 : c.sunrise;
    // The sunrise's clock time on the current date's clock, in whole days
    // back from the current date.
    const double sunriseOnTodaysClock = c.localTime - hours.sinceSunrise;
    const double daysBack = std::round((sunrise - sunriseOnTodaysClock) / 24.0);
    return WeekdayOf(c.julianDayLocal - daysBack);
}

}  // extern "C"
