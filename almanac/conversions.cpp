// Time, angle and place conversions: stateless helpers that take no record.
#include "ephemeris.h"
#include "internal.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Sign abbreviations, one per 30° from the start of the zodiac.
const char *const RasiAbbreviations[12] = {"Ar", "Ta", "Ge", "Cn", "Le", "Vi",
                                           "Li", "Sc", "Sg", "Cp", "Aq", "Pi"};
static_assert(sizeof RasiAbbreviations / sizeof RasiAbbreviations[0] == 12);

// Degrees, minutes and seconds summed; positive only for the exact one-letter
// text `positive` ("E" or "N"), negative for any other text.
double SignedSum(int whole, int minutes, int seconds, const char *direction, char positive) {
    double sum = whole + minutes / 60.0 + seconds / 3600.0;
    bool isPositive = direction != nullptr && direction[0] == positive && direction[1] == '\0';
    return isPositive ? sum : -sum;
}

// Truncates toward zero into an int, saturating (and NaN reading as 0), so
// that no input makes the conversion undefined.
int TruncateToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

namespace zodrel {

ArcParts SplitArc(double degrees) {
    ArcParts parts;
    parts.degrees = static_cast<long>(degrees);
    const double f = (degrees - parts.degrees) * 60.0;
    parts.minutes = static_cast<long>(f);
    parts.seconds = static_cast<long>((f - parts.minutes) * 60.0);
    return parts;
}

ClockTime SplitHours(double hours) {
    ClockTime clock;
    Zodrel_GetHMS(hours, &clock.hour, &clock.minute, &clock.second);
    return clock;
}

}  // namespace zodrel

extern "C" {

/** Julian day of a Gregorian date and decimal hours (UT when the hours are). */
ZODREL_API double Zodrel_GetJulianDate(int year, int month, int day, double hours) {
    return zodrel::JulDay(year, month, day, hours);
}

/** Gregorian date and decimal hours of a Julian day. Null pointers are skipped. */
ZODREL_API void Zodrel_SplitJulianDate(double julianDay, int *year, int *month, int *day,
                                       double *hours) {
    int y = 0, m = 0, d = 0;
    double h = 0.0;
    zodrel::RevJul(julianDay, &y, &m, &d, &h);
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = d;
    if (hours) *hours = h;
}

/** hour + minute/60 + second/3600, in decimal hours; no range enforced. */
ZODREL_API double Zodrel_ConvertTimeToDecimal(int hour, int minute, int second) {
    return hour + minute / 60.0 + second / 3600.0;
}

/** Degrees east positive: negative unless direction is exactly "E". */
ZODREL_API double Zodrel_ConvertLongitudeToDecimal(int degrees, int minutes, int seconds,
                                                   const char *direction) {
    return SignedSum(degrees, minutes, seconds, direction, 'E');
}

/** Zone hours east positive: negative unless direction is exactly "E". */
ZODREL_API double Zodrel_ConvertTimeZoneToDecimal(int zoneHours, int minutes, int seconds,
                                                  const char *direction) {
    return SignedSum(zoneHours, minutes, seconds, direction, 'E');
}

/** Degrees north positive: negative unless direction is exactly "N". */
ZODREL_API double Zodrel_ConvertLatitudeToDecimal(int degrees, int minutes, int seconds,
                                                  const char *direction) {
    return SignedSum(degrees, minutes, seconds, direction, 'N');
}

/** Local sidereal time in hours: Greenwich sidereal time of the UT Julian day
 *  plus longitude / 15, wrapped once into [0, 24). */
ZODREL_API double Zodrel_GetSiderealTime(double julianDayUT, double longitude) {
    double t = zodrel::SiderealTime(julianDayUT) + longitude / 15.0;
    if (t >= 24.0) t -= 24.0;
    if (t < 0.0) t += 24.0;
    return t;
}

/** Splits |hours| into hour, minute and second by truncation (no rounding,
 *  no wrap). Null pointers are skipped. */
ZODREL_API void Zodrel_GetHMS(double hours, int *hour, int *minute, int *second) {
    double a = std::fabs(hours);
    int h = TruncateToInt(a);
    double f = (a - h) * 60.0;
    int m = TruncateToInt(f);
    int s = TruncateToInt((f - m) * 60.0);
    if (hour) *hour = h;
    if (minute) *minute = m;
    if (second) *second = s;
}

/** Ghatis (24 minutes each) since the last sunrise; sunsetHours is unused. */
ZODREL_API double Zodrel_GetGhatisSinceSunRise(double nowHours, double sunriseHours,
                                               double sunsetHours) {
    (void)sunsetHours;
    double d = nowHours - sunriseHours;
    if (d < 0.0) d += 24.0;
    return d * 2.5;
}

/** Ghatis since the last sunset; 0 between sunrise and sunset. */
ZODREL_API double Zodrel_GetGhatisSinceSunSet(double nowHours, double sunriseHours,
                                              double sunsetHours) {
    if (sunriseHours <= nowHours && nowHours < sunsetHours) return 0.0;
    double d = nowHours - sunsetHours;
    if (d < 0.0) d += 24.0;
    return d * 2.5;
}

/** Ascendant (Regiomontanus houses) in degrees through `ascendant`, and its
 *  zodiac text in `text`, which is not cleared first. */
ZODREL_API void Zodrel_GetLagnaWithString(double julianDayUT, double latitude, double longitude,
                                          int epheFlags, double *ascendant, char *text) {
    double cusps[13] = {};
    double ascmc[10] = {};
    zodrel::HousesEx(julianDayUT, epheFlags, latitude, longitude, 'R', cusps, ascmc);
    if (ascendant) *ascendant = ascmc[0];
    Zodrel_GetDMSZodiacString(ascmc[0], text);
}

/** Writes |eclipticLongitude| as "DD° Ss MM'SS\"" (nearest arc second, the
 *  degree sign as byte 176) without clearing the buffer first. A longitude of
 *  360° or more wraps: its sign is taken modulo 12. */
ZODREL_API void Zodrel_GetDMSZodiacString(double eclipticLongitude, char *text) {
    if (text == nullptr) return;
    double v = std::fabs(eclipticLongitude) + zodrel::kHalfArcSecond;
    if (!std::isfinite(v)) v = zodrel::kHalfArcSecond;
    long sign = static_cast<long>(std::fmod(std::trunc(v / 30.0), 12.0));
    const zodrel::ArcParts arc = zodrel::SplitArc(std::fmod(v, 30.0));
    std::snprintf(text, ZODREL_TEXT_SIZE, "%02ld%c %s %02ld%c%02ld%c", arc.degrees,
                  zodrel::kDegreeSign, RasiAbbreviations[sign], arc.minutes, '\'', arc.seconds,
                  '"');
}

}  // extern "C"
