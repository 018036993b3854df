// Tithi, nakshatra, yoga and karana with their end times.
//
// Each element is an arc of a Moon-driven angle: the elongation (tithi,
// karana), the sum of the two longitudes (yoga) or the Moon's own longitude
// (nakshatra). The end of the current element is the first sample of a staged
// grid (hours, minutes, seconds, sixtieths of a second) that shows the next
// element: the change is found by root finding on the ephemeris and the grid
// walked without it but next to the root. The end is kept in the element's
// EndTimeCache, so that the refreshes in between only format the cached end.
#include "ephemeris.h"
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace zodrel {
namespace {

// ---- name tables ---------------------------------------------------------

const char *const TithiNames[] = {
    "Su Pratipada", "Su Dwitiya",   "Su Tritiya",   "Su Chaturti",   "Su Panchami",
    "Su Shashti",   "Su Saptami",   "Su Ashtami",   "Su Navami",     "Su Dasami",
    "Su Ekadasi",   "Su Dwadasi",   "Su Trayodasi", "Su Chaturdasi", "Paurnami",
    "Kr Pratipada", "Kr Dwitiya",   "Kr Tritiya",   "Kr Chaturti",   "Kr Panchami",
    "Kr Shashti",   "Kr Saptami",   "Kr Ashtami",   "Kr Navami",     "Kr Dasami",
    "Kr Ekadasi",   "Kr Dwadasi",   "Kr Trayodasi", "Kr Chaturdasi", "Amavasya"};
const char *const TithiLords[] = {
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa", "Ra", "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa", "Ra", "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Ra"};
static_assert(std::size(TithiNames) == 30 && std::size(TithiLords) == 30);

const char *const TatvaNames[] = {"Nanda - Jala", "Bhadra - Prithvi", "Jaya - Agni",
                                  "Rkta - Vaayu", "Purna - Aakasha"};
static_assert(std::size(TatvaNames) == 5);

const char *const NakshatraLords[] = {"Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju", "Sa", "Me",
                                      "Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju", "Sa", "Me",
                                      "Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju", "Sa", "Me"};
const char *const NakshatraDeities[] = {
    "Aswini Kumar", "Yama",       "Agni",         "Prajapati",         "Soma",
    "Rudra",        "Aditi",      "Brihaspathi",  "Sarpa/Ahi",         "Pitri",
    "Bhaga",        "Aryaman ",   "Savitri/Arka", "Viswakarma/Tvashtar", "Vayu/Marut",
    "Indragni/Sakragni", "Mitra", "Indra",        "Nirriti",           "Apas",
    "Viswa Deva",   "Vishnu",     "Vasudeva",     "Varuna",            "Ajaekapada",
    "Ahirbhudhanya", "Pooshan"};
static_assert(std::size(NakshatraLords) == 27 && std::size(NakshatraDeities) == 27);
static_assert(std::size(NakshatraNames) == 27);

const char *const YogaNames[] = {
    "Vishkambha", "Priti",   "Aayushmaan", "Saubhaagya", "Shobhana", "Atiganda", "Sukarman",
    "Dhriti",     "Shoola",  "Ganda",      "Vriddhi",    "Dhruva",   "Vyaghata", "Harshana",
    "Vajra",      "Siddhi",  "Vyatipaata", "Varigha",    "Parigha",  "Shiva",    "Siddha",
    "Sadhya",     "Shubha",  "Shukla",     "Brahma",     "Mahendra", "Vaidhriti"};
const char *const YogaLords[] = {"Sa", "Me", "Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju",
                                 "Sa", "Me", "Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju",
                                 "Sa", "Me", "Ke", "Ve", "Su", "Mo", "Ma", "Ra", "Ju"};
static_assert(std::size(YogaNames) == 27 && std::size(YogaLords) == 27);

const char *const KaranaNames[] = {
    "Kimstughna",
    "Bava1", "Balava1", "Kaulava1", "Taitula1", "Garija1", "Vanija1", "Vishti1",
    "Bava2", "Balava2", "Kaulava2", "Taitula2", "Garija2", "Vanija2", "Vishti2",
    "Bava3", "Balava3", "Kaulava3", "Taitula3", "Garija3", "Vanija3", "Vishti3",
    "Bava4", "Balava4", "Kaulava4", "Taitula4", "Garija4", "Vanija4", "Vishti4",
    "Bava5", "Balava5", "Kaulava5", "Taitula5", "Garija5", "Vanija5", "Vishti5",
    "Bava6", "Balava6", "Kaulava6", "Taitula6", "Garija6", "Vanija6", "Vishti6",
    "Bava7", "Balava7", "Kaulava7", "Taitula7", "Garija7", "Vanija7", "Vishti7",
    "Bava8", "Balava8", "Kaulava8", "Taitula8", "Garija8", "Vanija8", "Vishti8",
    "Sakuna", "Chatushpada", "Naga"};
const char *const KaranaLords[] = {
    "Mo",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Su", "Mo", "Ma", "Me", "Ju", "Ve", "Sa",
    "Ma", "Su", "Ve"};
static_assert(std::size(KaranaNames) == 60 && std::size(KaranaLords) == 60);

// ---- element indices -----------------------------------------------------

enum class Angle { Elongation, LongitudeSum, MoonLongitude };

struct Element {
    Angle angle;
    double span;    // degrees per element
    int count;
    double window;  // days after the moment within which the next element is sought
};

// A tithi lasts up to about 26.8 hours, so its window is two days like the
// nakshatra's and the yoga's; a karana (at most about 13.5 hours) needs one.
constexpr Element kTithi{Angle::Elongation, 12.0, 30, 2.0};
constexpr Element kKarana{Angle::Elongation, 6.0, 60, 1.0};
constexpr Element kYoga{Angle::LongitudeSum, kNakshatraSpan, 27, 2.0};
constexpr Element kNakshatra{Angle::MoonLongitude, kNakshatraSpan, 27, 2.0};

int IndexOf(double reducedAngle, double span, int count) {
    const double quotient = std::floor(reducedAngle / span);
    if (!(quotient >= 0)) return 0;
    if (quotient >= count) return count - 1;
    return static_cast<int>(quotient);
}

int ElementIndex(const Element &element, double sun, double moon) {
    double angle = moon;
    if (element.angle == Angle::Elongation) angle = moon - sun;
    if (element.angle == Angle::LongitudeSum) angle = moon + sun;
    return IndexOf(Reduce(angle), element.span, element.count);
}

int CurrentIndex(const Element &element, const AlmanacContext &context) {
    return ElementIndex(element, context.sunLongitude, context.moonLongitude);
}

// ---- end-time search -----------------------------------------------------

constexpr double kStageSteps[4] = {
    0.041666666666666664,     // one hour
    0.0006944444444444445,    // one minute
    0.000011574074074074073,  // one second
    1.9290123456790122e-7,    // 1/60 second
};
// The hourly stage spans at most three days (from the noon before the
// moment to a two-day window); each finer stage one coarser step.
constexpr int kStageSamples[4] = {72, 61, 61, 61};

// The element at the UT Julian day jd, from the positions the record's flags
// ask for at that moment, taken in ephemeris time as the record's own are:
// the search then finds the change of the very positions the record shows.
// The rate (degrees a day) is the ephemeris' speed of the element's angle,
// 0 when the flags ask for no speed.
struct Sample {
    int index = 0;
    double angle = 0.0;  // brought into [0, 360)
    double rate = 0.0;
};

Sample SampleAt(const Element &element, double jd, int flags) {
    const double et = jd + DeltaT(jd, flags);
    double xx[6] = {};
    double sun = 0.0, sunSpeed = 0.0;
    if (element.angle != Angle::MoonLongitude) {
        CalcET(et, SE_SUN, flags, xx);
        sun = xx[0];
        sunSpeed = xx[3];
    }
    CalcET(et, SE_MOON, flags, xx);
    Sample s;
    s.index = ElementIndex(element, sun, xx[0]);
    s.angle = xx[0];
    s.rate = xx[3];
    if (element.angle == Angle::Elongation) {
        s.angle = xx[0] - sun;
        s.rate -= sunSpeed;
    }
    if (element.angle == Angle::LongitudeSum) {
        s.angle = xx[0] + sun;
        s.rate += sunSpeed;
    }
    s.angle = Reduce(s.angle);
    return s;
}

// The staged grid: from the noon before the moment, hours, then minutes,
// seconds and sixtieths of a second, each stage passing the first sample
// that shows the next element and backing up one of its steps for the
// finer stage. Returns the UT Julian day of the first 1/60-second sample
// that shows it (or the first at or past the window's end). `shows(g)` says
// whether the sample at g shows the next element.
template <class Shows>
double WalkGrid(const Element &element, const AlmanacContext &context, Shows shows) {
    const double windowEnd = context.julianDayUT + element.window;
    double g = std::floor(context.julianDayUT);
    for (int stage = 0; stage < 4; ++stage) {
        const double start = g;
        const double step = kStageSteps[stage];
        int k = 0;
        for (; k < kStageSamples[stage]; ++k) {
            g = start + k * step;
            if (!(g < windowEnd)) break;
            if (shows(g)) break;
        }
        if (k == kStageSamples[stage]) g = start + k * step;
        // Back to a sample that still showed an earlier index, so that the
        // finer stage passes the change again.
        if (stage < 3) g -= step;
    }
    return g;
}

// Samples within this many days of the root are asked of the ephemeris; the
// root itself is good to some 1e-10 day, and the 1/60-second grid is 1.9e-7.
constexpr double kBand = 1e-8;
// A Newton step this short leaves an error below 1e-10 day: the angle's
// curvature is under 0.03 of its rate per day, and the ephemeris' speed
// agrees with its positions to far better than 1e-5.
constexpr double kConverged = 1e-5;
constexpr int kMaxSteps = 40;
// The slowest and fastest the angles move, degrees a day: the Moon alone
// 11.7 to 15.4, less or plus the Sun's 0.95 to 1.02. Outside these the
// speed is not the ephemeris' (no speed flag, or a failed call).
constexpr double kMinRate = 10.0, kMaxRate = 17.0;
// The elongation's mean rate, for a Newton step without a usable speed.
constexpr double kMeanRate = 12.19;

// The Moon always moves forward, by far more than the Sun, so each angle
// grows steadily: the element before the change shows only earlier indices
// back to the noon before the moment, and an element lasts far longer than
// an hour, so the next one holds from the change past every sample the grid
// takes after it. The search trusts the root only while the sample at the
// moment shows the record's current index and the change comes before the
// window's end; otherwise (a record whose positions are not the
// ephemeris') it gives up and the grid is scanned in full.
// Returns the UT Julian day of the change, or NaN when it gives up.
double FindChange(const Element &element, int current, int target, const AlmanacContext &context) {
    constexpr double kGiveUp = std::numeric_limits<double>::quiet_NaN();
    const int flags = context.epheFlags;
    const double boundary = target * element.span;
    // Past the window's end by more than the band, a change would come after
    // every sample the grid takes.
    const double limit = context.julianDayUT + element.window + 2 * kBand;
    double t = context.julianDayUT;
    Sample s = SampleAt(element, t, flags);
    if (s.index != current) return kGiveUp;
    double before = t;                                         // short of the boundary
    double after = std::numeric_limits<double>::infinity();  // past it
    for (int i = 0; i < kMaxSteps; ++i) {
        // The signed way to the boundary, in (-180, 180].
        double way = boundary - s.angle;
        if (way > 180.0) way -= 360.0;
        if (way <= -180.0) way += 360.0;
        if (way > 0.0) {
            before = std::max(before, t);
            if (t >= limit) return kGiveUp;
        } else {
            after = std::min(after, t);
        }
        const bool speed = s.rate > kMinRate && s.rate < kMaxRate;
        const double step = way / (speed ? s.rate : kMeanRate);
        if (!std::isfinite(step)) return kGiveUp;
        if (std::fabs(step) < (speed ? kConverged : kBand / 100)) return t + step;
        double next = t + step;
        // A step out of the bracket (far from the root) halves it instead.
        if (!(next > before && next < after))
            next = std::isfinite(after) ? before + (after - before) / 2 : before + 1.0;
        t = std::min(next, limit);
        s = SampleAt(element, t, flags);
    }
    return kGiveUp;
}

// Local-clock Julian day at which the element after `current` begins: the
// first sample of a 1/60-second grid that shows it. The root of the angle
// decides every sample but those next to it, which the ephemeris decides as
// it does for the full scan; a record the root does not fit scans them all.
double ScanEnd(const Element &element, int current, const AlmanacContext &context) {
    const int target = current + 1 == element.count ? 0 : current + 1;
    const int flags = context.epheFlags;
    auto sampled = [&](double g) { return SampleAt(element, g, flags).index == target; };
    const double root = FindChange(element, current, target, context);
    if (std::isnan(root)) return WalkGrid(element, context, sampled) + context.timeZone / 24.0;
    double asked = std::numeric_limits<double>::quiet_NaN();
    bool answer = false;
    const double g = WalkGrid(element, context, [&](double at) {
        if (at < root - kBand) return false;
        if (at > root + kBand) return true;
        if (at != asked) {
            asked = at;
            answer = sampled(at);
        }
        return answer;
    });
    return g + context.timeZone / 24.0;
}

// Leaves the end of the current element in the cache: the cached one while
// it still answers for this moment, else a new scan's. An end is only reused
// while it lies after the moment and within the element's window from it, so
// a moment that jumps to another day (a fixed date, another place) scans
// again even when the index happens to be the same. The cache holds no zone:
// a changed zone with the same element and an end still in that span keeps
// the earlier zone's clock time until the element changes.
void ElementEnd(EndTimeCache &cache, const Element &element, int current,
                  const AlmanacContext &context) {
    const double momentLocal = context.julianDayUT + context.timeZone / 24.0;
    const bool usable = cache.valid == 1 && cache.index == current &&
                        cache.endJulianDay > momentLocal &&
                        cache.endJulianDay <= momentLocal + element.window;
    if (!usable) {
        cache.endJulianDay = ScanEnd(element, current, context);
        cache.index = current;
        cache.valid = 1;
    }
}

// Splits the end into the local clock time and marks an end on another
// local day than the moment.
ClockTime SplitEnd(EndTimeCache &cache, const AlmanacContext &context) {
    cache.nextDay = 0;
    const double momentLocal = context.julianDayUT + context.timeZone / 24.0;
    if (!std::isfinite(cache.endJulianDay) || !std::isfinite(momentLocal)) return {};
    int year = 0, month = 0, endDay = 0, momentDay = 0;
    double endHours = 0.0, momentHours = 0.0;
    RevJul(cache.endJulianDay, &year, &month, &endDay, &endHours);
    RevJul(momentLocal, &year, &month, &momentDay, &momentHours);
    cache.nextDay = endDay != momentDay ? 1 : 0;
    return SplitHours(endHours);
}


// "<name> (<lord>) till [*]hh:mm:ss" for the tithi, yoga and karana.
void WriteEndLine(char *text, const char *name, const char *lord, int nextDay,
                  const ClockTime &clock, bool blankPaddedSeconds) {
    const char *format = nullptr;
    if (blankPaddedSeconds)
        format = nextDay ? "%s (%s) till *%02d:%02d:%2d" : "%s (%s) till %02d:%02d:%2d";
    else
        format = nextDay ? "%s (%s) till *%02d:%02d:%02d" : "%s (%s) till %02d:%02d:%02d";
    std::snprintf(text, ZODREL_TEXT_SIZE, format, name, lord, clock.hour, clock.minute,
                  clock.second);
}

// Shared road of the tithi, yoga and karana getters.
void WriteElementWithEnd(AlmanacContext *context, char *text, const Element &element,
                         EndTimeCache AlmanacContext::*cacheField, const char *const *names,
                         const char *const *lords, bool blankPaddedSeconds) {
    if (!BeginText(context, text)) return;
    const int index = CurrentIndex(element, *context);
    EndTimeCache &cache = context->*cacheField;
    ElementEnd(cache, element, index, *context);
    const ClockTime clock = SplitEnd(cache, *context);
    WriteEndLine(text, names[index], lords[index], cache.nextDay, clock, blankPaddedSeconds);
}

}  // namespace

// Brings an angle into [0, 360). fmod is exact, so for the sums and
// differences of two longitudes this equals one subtraction or addition of
// 360; it also ends on huge values, and anything not finite reads as 0.
// A hair below 0 would round up to 360 itself: it stays just below instead,
// so that reducing twice changes nothing.
double Reduce(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    return angle < 360.0 ? angle : std::nextafter(360.0, 0.0);
}

int NakshatraOf(double longitude) { return ElementIndex(kNakshatra, 0.0, Reduce(longitude)); }

int TithiIndex(const AlmanacContext &context) { return CurrentIndex(kTithi, context); }

}  // namespace zodrel

using namespace zodrel;

extern "C" {

/** Tithi of the record's Sun and Moon with its lord and the local clock time
 *  of its end: "Su Panchami (Ju) till 07:05:09", "*" before the time when the
 *  end falls on another local date. Uses and refreshes context->tidhiEnd.
 *  text: buffer of ZODREL_TEXT_SIZE bytes, cleared first. */
ZODREL_API void Zodrel_GetTidhi(AlmanacContext *context, char *text) {
    WriteElementWithEnd(context, text, kTithi, &AlmanacContext::tidhiEnd, TithiNames, TithiLords,
                        false);
}

/** Tatva of the record's tithi (tithi index modulo 5), e.g. "Nanda - Jala". */
ZODREL_API void Zodrel_GetTidhiTatva(AlmanacContext *context, char *text) {
    if (!BeginText(context, text)) return;
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s", TatvaNames[TithiIndex(*context) % 5]);
}

/** Nakshatra and pada of the Moon at moonLongitude (degrees; brought into
 *  [0, 360) first) with its lord and the local clock time of its end, e.g.
 *  "U Phalguni  1P (Su) till 14:30:00". The end is scanned on the ephemeris
 *  from the record's moment. Uses and refreshes context->nakshatraEnd. */
ZODREL_API void Zodrel_GetMoonsNakshatra(double moonLongitude, AlmanacContext *context,
                                         char *text) {
    if (!BeginText(context, text)) return;
    const double moon = Reduce(moonLongitude);
    const int index = NakshatraOf(moon);
    EndTimeCache &cache = context->nakshatraEnd;
    ElementEnd(cache, kNakshatra, index, *context);
    const ClockTime clock = SplitEnd(cache, *context);
    const char *format =
        cache.nextDay ? "%s %dP (%s) till *%02d:%02d:%02d" : "%s %dP (%s) till %02d:%02d:%02d";
    std::snprintf(text, ZODREL_TEXT_SIZE, format, NakshatraNames[index], PadaOf(moon, index),
                  NakshatraLords[index], clock.hour, clock.minute, clock.second);
}

/** Deity of the nakshatra at moonLongitude (degrees; brought into [0, 360)
 *  first), e.g. "Aryaman " with its trailing blank. */
ZODREL_API void Zodrel_GetNakshatradhipathi(double moonLongitude, char *text) {
    if (!ClearText(text)) return;
    const int index = NakshatraOf(moonLongitude);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s", NakshatraDeities[index]);
}

/** Yoga of the record's Sun and Moon (their sum) with its lord and end, as
 *  Zodrel_GetTidhi. Uses and refreshes context->yogaEnd. */
ZODREL_API void Zodrel_GetYoga(AlmanacContext *context, char *text) {
    WriteElementWithEnd(context, text, kYoga, &AlmanacContext::yogaEnd, YogaNames, YogaLords,
                        false);
}

/** Karana (half tithi) with its lord and end, as Zodrel_GetTidhi but with the
 *  seconds padded by a blank: "Vanija2 (Ve) till 14:03: 5". Uses and
 *  refreshes context->karanaEnd. */
ZODREL_API void Zodrel_GetKarana(AlmanacContext *context, char *text) {
    WriteElementWithEnd(context, text, kKarana, &AlmanacContext::karanaEnd, KaranaNames,
                        KaranaLords, true);
}

}  // extern "C"
