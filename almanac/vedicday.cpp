// The vedic day that holds a moment: the sunrise that began it, the sunset
// after that sunrise and the next sunrise, each a moment of the Sun itself,
// and the Sun's upper transit on the civil date, which Local Time reads.
//
// Swiss Ephemeris' rise search converges on a root that moves with the
// point the search starts from: by some 0.1 ms in the tropics, by up to
// 0.02 s at high latitudes, and a search started a few milliseconds before
// a root jumps to the next day's. Searched from the moment, one sunrise
// would come out at different roots for different moments, so a moment
// next to it could fall before it in one search and after it in another.
// Here every sunrise is searched from a fixed point instead: the place's
// local mean midnight before it. The mean day from one mean midnight to the
// next (a "slot") holds at most one sunrise below 65 degrees of latitude,
// hours away from both ends; further north and south the slot is walked
// event by event from its mean midnight (rise, its set, the next rise) to
// find a second one. Every sunset is searched from its sunrise, and the
// transit from the local midnight of its date. So each event has one root,
// whichever moment asks for it, and a day found at any moment inside it is
// the same day, bit for bit: the record keeps it while the moment stays
// there (calculation.cpp).
#include "ephemeris.h"
#include "internal.h"

#include <array>
#include <cmath>
#include <optional>

namespace {

using zodrel::SunEvent;
using zodrel::VedicDay;

constexpr int kTransitFlags = SEFLG_SWIEPH | SEFLG_SPEED | SEFLG_SIDEREAL;  // 65794
constexpr int kRiseFlags = SE_CALC_RISE | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;  // 769
constexpr int kSetFlags = SE_CALC_SET | SE_BIT_DISC_CENTER | SE_BIT_NO_REFRACTION;    // 770
static_assert(kTransitFlags == 65794 && kRiseFlags == 769 && kSetFlags == 770);

// Sunrises further apart than this (days) are polar day or night, or its
// edge: between them every local midnight begins a day as well.
constexpr double kWidestDay = 2.0;

// Up to this latitude (degrees) the Sun's centre stays at least 1.5 degrees
// below the true horizon at its lower transit (65 + 23.44 - 90), so it
// rises more than an hour after its lower transit, and so after the mean
// midnight (which the equation of time keeps within 17 minutes of it), and
// sets more than an hour before: each slot holds exactly one sunrise.
constexpr double kOneSunrisePerSlotLatitude = 65.0;

// A slot at high latitudes holds at most two sunrises (a day shorter than
// the mean day at the edge of polar day); the walk looks for one more.
constexpr int kMostSunrisesPerSlot = 3;

// Slots searched around the moment's slot k: k - 2 holds the last sunrise
// that can be less than two days before the moment, and k + 2 the last one
// that can be less than two days after a sunrise before it.
constexpr int kSlotsBack = 2, kSlotsAhead = 2;

std::optional<double> Search(double from, int epheFlags, int searchFlags, const double geopos[3]) {
    double result[10] = {};
    const int rc = zodrel::RiseTrans(from, SE_SUN, epheFlags, searchFlags, geopos, result);
    if (rc == 0 && std::isfinite(result[0]) && result[0] > from) return result[0];
    return std::nullopt;
}

// Brings clock hours into (0, 24]: local midnight reads 24.
double ToClockHours(double hours) {
    if (!std::isfinite(hours)) return 24.0;
    hours = std::fmod(hours, 24.0);
    if (hours <= 0.0) hours += 24.0;
    return hours;
}

SunEvent RealEvent(double julianDay, double timeZone) {
    return {julianDay, ToClockHours(zodrel::HourOfDay(julianDay) + timeZone)};
}

// A local midnight stands in for a missing Sun event: 24:00 exactly.
SunEvent Midnight(double julianDay) { return {julianDay, 24.0}; }

// The UT Julian day of the local midnight at or before jdUT.
double MidnightAtOrBefore(double jdUT, double timeZone) {
    double midnight = std::floor(jdUT + timeZone / 24.0 - 0.5) + 0.5 - timeZone / 24.0;
    // The floor is taken of a rounded sum; the comparison with the moment
    // itself decides.
    if (midnight > jdUT) midnight -= 1.0;
    if (midnight + 1.0 <= jdUT) midnight += 1.0;
    return midnight;
}

class DayFinder {
public:
    DayFinder(const zodrel::SunPlace &place, double moment)
        : place_(place),
          // A longitude outside +-180 names the same meridian; brought back,
          // it keeps the grid's arithmetic exact.
          meridian_(std::remainder(place.geopos[0], 360.0) / 360.0),
          moment_(moment),
          slot_(SlotOf(moment)) {}

    VedicDay Find();

private:
    // The sunrises of one slot found so far, in order.
    struct Walk {
        std::array<double, kMostSunrisesPerSlot> rises{};
        int count = 0;
        bool started = false, done = false;
    };

    // UT Julian day of the local mean midnight that begins slot k.
    double SlotStart(double k) const { return (k + 0.5) - meridian_; }
    double SlotOf(double jdUT) const {
        double k = std::floor(jdUT + meridian_ - 0.5);
        if (SlotStart(k) > jdUT) k -= 1.0;
        if (SlotStart(k + 1.0) <= jdUT) k += 1.0;
        return k;
    }

    std::optional<double> Rise(double from) const {
        return Search(from, place_.epheFlags, kRiseFlags, place_.geopos);
    }

    // The first sunset after `from`, searched once per calculation.
    std::optional<double> SetAfter(double from);
    // Slot k's walk, carried on until it holds `wanted` sunrises or all the
    // slot has.
    const Walk &SlotWalk(double k, int wanted);
    // The first sunset in [from, until), a day at a time from `from`.
    std::optional<double> SetBetween(double from, double until);

    const zodrel::SunPlace &place_;
    const double meridian_;  // the longitude in turns, [-0.5, 0.5]
    const double moment_;
    const double slot_;
    std::array<Walk, kSlotsBack + 1 + kSlotsAhead> walks_{};
    // Sunsets searched so far: from where, and what was found.
    struct SetSearch {
        double from;
        std::optional<double> set;
    };
    std::array<SetSearch, 4 * kMostSunrisesPerSlot> sets_{};
    int setCount_ = 0;
};

std::optional<double> DayFinder::SetAfter(double from) {
    for (int i = 0; i < setCount_; ++i)
        if (sets_[i].from == from) return sets_[i].set;
    const std::optional<double> set = Search(from, place_.epheFlags, kSetFlags, place_.geopos);
    if (setCount_ < static_cast<int>(sets_.size())) sets_[setCount_++] = {from, set};
    return set;
}

const DayFinder::Walk &DayFinder::SlotWalk(double k, int wanted) {
    Walk &walk = walks_[static_cast<int>(k - slot_) + kSlotsBack];
    const double end = SlotStart(k + 1.0);
    const bool oneSunrise = std::fabs(place_.geopos[1]) <= kOneSunrisePerSlotLatitude;
    if (!walk.started) {
        walk.started = true;
        const std::optional<double> rise = Rise(SlotStart(k));
        if (rise && *rise < end) walk.rises[walk.count++] = *rise;
        walk.done = walk.count == 0 || oneSunrise;
    }
    while (!walk.done && walk.count < wanted) {
        const std::optional<double> set = SetAfter(walk.rises[walk.count - 1]);
        const std::optional<double> rise =
            set && *set < end ? Rise(*set) : std::optional<double>();
        if (rise && *rise < end) walk.rises[walk.count++] = *rise;
        walk.done = !(rise && *rise < end) || walk.count == kMostSunrisesPerSlot;
    }
    return walk;
}

std::optional<double> DayFinder::SetBetween(double from, double until) {
    // A search looks a little over a day ahead: a daytime of more than a day
    // (the edge of polar day) needs a second one; a day lasts at most two
    // days, so there is never a third.
    for (double start = from; start < until; start += 1.0) {
        const std::optional<double> set = SetAfter(start);
        if (set) return *set < until ? set : std::nullopt;
    }
    return std::nullopt;
}

// A sunset missing before the next sunrise is taken at the first local
// midnight at or after the day's start: a day begun at midnight has no
// daytime. Where no midnight comes before the next sunrise, the set is it.
SunEvent SetOrMidnight(std::optional<double> set, const SunEvent &rise, const SunEvent &next,
                       double timeZone) {
    if (set && *set >= rise.julianDay && *set < next.julianDay) return RealEvent(*set, timeZone);
    double midnight = rise.julianDay;
    if (rise.clockHours != 24.0) {
        midnight = MidnightAtOrBefore(rise.julianDay, timeZone) + 1.0;
    }
    return midnight < next.julianDay ? Midnight(midnight) : next;
}

VedicDay DayFinder::Find() {
    const double t = moment_;
    const double tz = place_.timeZone;
    std::optional<double> last, next;  // the last sunrise at or before t, the first after it

    for (int i = 0; i < kMostSunrisesPerSlot && !next; ++i) {
        const Walk &here = SlotWalk(slot_, i + 1);
        if (here.count <= i) break;
        (here.rises[i] <= t ? last : next) = here.rises[i];
    }
    for (int back = 1; !last && back <= kSlotsBack; ++back) {
        const Walk &walk = SlotWalk(slot_ - back, kMostSunrisesPerSlot);
        if (walk.count > 0) last = walk.rises[walk.count - 1];
    }
    const double m0 = MidnightAtOrBefore(t, tz), m1 = m0 + 1.0;
    // Beyond the later of two days after the last sunrise and the next local
    // midnight no sunrise changes the day.
    const double reach = last ? std::fmax(*last + kWidestDay, m1) : m1;
    for (int ahead = 1; !next && ahead <= kSlotsAhead && SlotStart(slot_ + ahead) < reach;
         ++ahead) {
        const Walk &walk = SlotWalk(slot_ + ahead, 1);
        if (walk.count > 0) next = walk.rises[0];
    }

    if (last && next && *next - *last <= kWidestDay) {
        const SunEvent rise = RealEvent(*last, tz), following = RealEvent(*next, tz);
        return {rise, SetOrMidnight(SetBetween(*last, *next), rise, following, tz), following};
    }
    // Polar day or night, or its edge: every local midnight begins a day.
    const SunEvent rise = last && *last >= m0 ? RealEvent(*last, tz) : Midnight(m0);
    const SunEvent following = next && *next <= m1 ? RealEvent(*next, tz) : Midnight(m1);
    const std::optional<double> set = SetBetween(rise.julianDay, following.julianDay);
    return {rise, SetOrMidnight(set, rise, following, tz), following};
}

}  // namespace

namespace zodrel {

VedicDay FindVedicDay(const SunPlace &place, double jdUT) { return DayFinder(place, jdUT).Find(); }

double TransitOffset(const double geopos[3], double localMidnightUT) {
    double result[10] = {};
    const int rc = RiseTrans(localMidnightUT, SE_SUN, kTransitFlags, SE_CALC_MTRANSIT, geopos,
                             result);
    if (rc != 0 || !std::isfinite(result[0])) return 0.0;
    return result[0] - (localMidnightUT + 0.5);
}

SunEvent FirstSunEvent(double jdUT, bool rise, int epheFlags, const double geopos[3],
                       double timeZone) {
    const std::optional<double> t = Search(jdUT, epheFlags, rise ? kRiseFlags : kSetFlags, geopos);
    if (t) return RealEvent(*t, timeZone);
    return Midnight(MidnightAtOrBefore(jdUT, timeZone) + 1.0);
}

}  // namespace zodrel
