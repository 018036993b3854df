// A record at a place, as the almanac tests and benchmarks write it: where it
// stands, in which zodiac, at which local moment, and the calculation.
// Without GoogleTest, so that the benchmarks share it too.
#pragma once

#include "zodrel.h"

#include <swephexp.h>

namespace record {

struct Place {
    double timeZone, longitude, latitude;
};

// Bangalore, 12 deg 59' N, 77 deg 35' E, zone 5.5.
inline constexpr Place kBangalore{5.5, 77.0 + 35.0 / 60.0, 12.0 + 59.0 / 60.0};

struct Zodiac {
    int epheFlags;
    int ayanamshaIndex;
};

inline constexpr Zodiac kTropical{ZODREL_FLAGS_TROPICAL, 0};
// The index only names the mode: the caller sets Lahiri in Swiss Ephemeris.
inline constexpr Zodiac kLahiri{ZODREL_FLAGS_SIDEREAL, 1};

// The place at sea level and the zodiac; the local-mean-time mode is left as
// the record holds it.
inline void SetPlace(AlmanacContext &c, const Place &place, const Zodiac &zodiac) {
    c.timeZone = place.timeZone;
    c.longitude = place.longitude;
    c.latitude = place.latitude;
    c.altitude = 0.0;
    c.epheFlags = zodiac.epheFlags;
    c.ayanamshaIndex = zodiac.ayanamshaIndex;
}

// The local civil date and clock time in hours.
inline void SetDate(AlmanacContext &c, int year, int month, int day, double localTime) {
    c.year = year;
    c.month = month;
    c.day = day;
    c.localTime = localTime;
}

// The clock fields as well, for a whole-second clock time.
inline void SetDate(AlmanacContext &c, int year, int month, int day, int hour, int minute,
                    int second) {
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    SetDate(c, year, month, day, Zodrel_ConvertTimeToDecimal(hour, minute, second));
}

// The local civil date and clock time of a local-clock Julian day.
inline void SetLocalMoment(AlmanacContext &c, double localJulianDay) {
    int year, month, day;
    double hours;
    swe_revjul(localJulianDay, SE_GREG_CAL, &year, &month, &day, &hours);
    SetDate(c, year, month, day, hours);
}

inline void Calculate(AlmanacContext &c, const Place &place, const Zodiac &zodiac, int year,
                      int month, int day, double localTime) {
    SetPlace(c, place, zodiac);
    SetDate(c, year, month, day, localTime);
    Zodrel_CalculateBasicInfoParameters(&c);
}

}  // namespace record
