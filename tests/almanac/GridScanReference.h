// The end-time scan as the library ran it before it found the change by root
// finding: every sample of the staged grid (hours, minutes, seconds, 1/60
// second) asked of Swiss Ephemeris, from the noon before the moment until
// the first sample that shows the next element. The library must give the
// very same end, to the bit; this copy is what it is held against.
//
// Only one thing is added: a memo of the positions by sample time, since
// the four elements of one moment step through the same hourly samples.
// Positions are a function of the time, the flags and the sidereal mode, so
// the memo is cleared whenever a caller changes the mode (Forget).
#pragma once

#include "zodrel.h"

#include <swephexp.h>

#include <cmath>
#include <map>
#include <tuple>

namespace gridref {

enum class Angle { Elongation, LongitudeSum, MoonLongitude };

struct Element {
    const char *name;
    Angle angle;
    double span;    // degrees per element
    int count;
    double window;  // days after the moment within which the next element is sought
};

inline constexpr Element kTithi{"tithi", Angle::Elongation, 12.0, 30, 2.0};
inline constexpr Element kNakshatra{"nakshatra", Angle::MoonLongitude, 13.333333333333334, 27,
                                    2.0};
inline constexpr Element kYoga{"yoga", Angle::LongitudeSum, 13.333333333333334, 27, 2.0};
inline constexpr Element kKarana{"karana", Angle::Elongation, 6.0, 60, 1.0};

inline double Reduce(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    return angle < 360.0 ? angle : std::nextafter(360.0, 0.0);
}

inline int IndexOf(double reducedAngle, double span, int count) {
    const double quotient = std::floor(reducedAngle / span);
    if (!(quotient >= 0)) return 0;
    if (quotient >= count) return count - 1;
    return static_cast<int>(quotient);
}

inline int ElementIndex(const Element &element, double sun, double moon) {
    double angle = moon;
    if (element.angle == Angle::Elongation) angle = moon - sun;
    if (element.angle == Angle::LongitudeSum) angle = moon + sun;
    return IndexOf(Reduce(angle), element.span, element.count);
}

class GridScan {
public:
    // The sidereal mode (or the flags) changed: the memo no longer holds.
    void Forget() { memo_.clear(); }

    // Local-clock Julian day at which the element after `current` begins,
    // scanned from the record's julianDayUT with its flags and zone.
    double End(const Element &element, int current, const AlmanacContext &context) {
        const int target = current + 1 == element.count ? 0 : current + 1;
        const double windowEnd = context.julianDayUT + element.window;
        double g = std::floor(context.julianDayUT);
        for (int stage = 0; stage < 4; ++stage) {
            const double start = g;
            const double step = kStageSteps[stage];
            int k = 0;
            for (; k < kStageSamples[stage]; ++k) {
                g = start + k * step;
                if (!(g < windowEnd)) break;
                if (SampleIndex(element, g, context.epheFlags) == target) break;
            }
            if (k == kStageSamples[stage]) g = start + k * step;
            if (stage < 3) g -= step;
        }
        return g + context.timeZone / 24.0;
    }

    long samples() const { return samples_; }

private:
    static constexpr double kStageSteps[4] = {
        0.041666666666666664,
        0.0006944444444444445,
        0.000011574074074074073,
        1.9290123456790122e-7,
    };
    static constexpr int kStageSamples[4] = {72, 61, 61, 61};

    struct Positions {
        double sun = 0.0, moon = 0.0;
    };
    struct Key {
        double jd;
        int flags;
        bool withSun;  // the Moon alone is its own sample, taken in its own order
        bool operator<(const Key &o) const {
            return std::tie(jd, flags, withSun) < std::tie(o.jd, o.flags, o.withSun);
        }
    };

    int SampleIndex(const Element &element, double jd, int flags) {
        const bool withSun = element.angle != Angle::MoonLongitude;
        auto [it, fresh] = memo_.try_emplace(Key{jd, flags, withSun});
        Positions &p = it->second;
        if (fresh) {
            char error[AS_MAXCH];
            const double et = jd + swe_deltat_ex(jd, flags, error);
            double xx[6] = {};
            if (withSun) {
                swe_calc(et, SE_SUN, flags, xx, error);
                p.sun = xx[0];
            }
            swe_calc(et, SE_MOON, flags, xx, error);
            p.moon = xx[0];
            ++samples_;
        }
        return ElementIndex(element, p.sun, p.moon);
    }

    std::map<Key, Positions> memo_;
    long samples_ = 0;
};

}  // namespace gridref
