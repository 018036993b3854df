// The Sun's rises and sets found with Swiss Ephemeris' own rise search,
// called here apart from the library (centre of the disc on the true
// horizon, no refraction), and the day that holds a moment: the last sunrise
// at or before it, the sunset after that sunrise and the next sunrise.
// Without GoogleTest, so that the almanac and the window's tests share it.
#pragma once

#include "AlmanacRecord.h"

#include <swephexp.h>

#include <cmath>
#include <vector>

namespace sunlist {

constexpr int kRise = SE_CALC_RISE | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;
constexpr int kSet = SE_CALC_SET | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;

// The first event after `from` and before `until`, NaN when none. The search
// looks a little over a day ahead, so it is started again a day later
// wherever it finds nothing.
inline double EventAfter(double from, double until, int flags, int search,
                         const record::Place &p) {
    double geopos[3] = {p.longitude, p.latitude, 0.0};
    for (double start = from; start < until; start += 1.0) {
        double t = 0.0;
        char error[AS_MAXCH] = {};
        if (swe_rise_trans(start, SE_SUN, nullptr, flags, search, geopos, 0.0, 0.0, &t, error) ==
                0 &&
            t > start)
            return t < until ? t : NAN;
    }
    return NAN;
}

// The README's rule, read off the sunrise list: days run from sunrise to
// sunrise, except between two sunrises more than two days apart, where every
// local midnight begins a day.
constexpr double kPolarGap = 2.0;

struct Day {
    double rise = NAN;      // the last sunrise at or before the moment, NaN: none in 3 days
    double set = NAN;       // the first sunset after it and before the next sunrise
    double nextRise = NAN;  // the first sunrise after the moment, NaN: none in 3 days
    // Both sunrises known and at most two days apart: the day is theirs.
    // Otherwise (polar day or night, or its edge) days may begin at local
    // midnight.
    bool known() const { return nextRise - rise <= kPolarGap; }
};

// Walking forward from three days before the moment.
inline Day DayAt(double ut, int flags, const record::Place &p) {
    Day day;
    double r = EventAfter(ut - 3.0, ut + 3.0, flags, kRise, p);
    while (r <= ut) {
        day.rise = r;
        r = EventAfter(r + 0.01, ut + 3.0, flags, kRise, p);
    }
    day.nextRise = r;
    if (!std::isnan(day.rise))
        day.set = EventAfter(day.rise, std::isnan(r) ? ut + 3.0 : r, flags, kSet, p);
    return day;
}

// The UT Julian day of the local midnight at or before ut in the zone.
inline double MidnightAtOrBefore(double ut, double timeZone) {
    return std::floor(ut + timeZone / 24.0 - 0.5) + 0.5 - timeZone / 24.0;
}

// The sunrises in [from, until), in order, each searched from just after the
// one before.
inline std::vector<double> RisesBetween(double from, double until, int flags,
                                        const record::Place &p) {
    std::vector<double> rises;
    for (double r = EventAfter(from, until, flags, kRise, p); !std::isnan(r);
         r = EventAfter(r + 0.01, until, flags, kRise, p))
        rises.push_back(r);
    return rises;
}

}  // namespace sunlist
