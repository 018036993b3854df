// End times of tithi, nakshatra, yoga and karana for a real place, checked
// against the true change of each element found by bisection on the same
// ephemeris with the record's flags.
//
// The reference is swe_calc_ut, which applies Swiss Ephemeris' own delta T:
// the moments reach from 1929 (delta T 24 s) to 2290 (some 280 s), where a
// fixed delta T would put the ends minutes off. Every end shown lies at or
// after the true change by less than the scan's finest grid of 1/60 second.
#include "AlmanacFixture.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kNakshatraSpan = 13.333333333333334;

using record::kBangalore;

enum class Angle { Elongation, Sum, Moon };

struct Element {
    const char *name;
    Angle angle;
    double span;
    int count;
    EndTimeCache AlmanacContext::*cache;
    int callsPerSample;
    int hourlySamples;  // most samples of the scan's hourly stage
};

const Element kElements[] = {
    {"tithi", Angle::Elongation, 12.0, 30, &AlmanacContext::tidhiEnd, 2, 72},
    {"nakshatra", Angle::Moon, kNakshatraSpan, 27, &AlmanacContext::nakshatraEnd, 1, 72},
    {"yoga", Angle::Sum, kNakshatraSpan, 27, &AlmanacContext::yogaEnd, 2, 72},
    {"karana", Angle::Elongation, 6.0, 60, &AlmanacContext::karanaEnd, 2, 48},
};

double Longitude(double julianDayUT, int body, int flags) {
    double xx[6] = {};
    char error[AS_MAXCH];
    swe_calc_ut(julianDayUT, body, flags, xx, error);
    return xx[0];
}

// The element's index at a UT moment, delta T applied by Swiss Ephemeris.
int TrueIndex(const Element &element, double julianDayUT, int flags) {
    const double sun = Longitude(julianDayUT, SE_SUN, flags);
    const double moon = Longitude(julianDayUT, SE_MOON, flags);
    double angle = moon;
    if (element.angle == Angle::Elongation) angle = moon - sun;
    if (element.angle == Angle::Sum) angle = moon + sun;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    return static_cast<int>(std::floor(angle / element.span)) % element.count;
}

// First UT moment after `from` at which the index is no longer `index`
// (direction +1), or the last before it at which it was not yet (-1).
double TrueChange(const Element &element, int index, double from, int direction, int flags) {
    double inside = from;
    double outside = from + direction * 2.0;
    EXPECT_NE(TrueIndex(element, outside, flags), index);
    while (std::fabs(outside - inside) > 1e-4 * kSecond) {
        const double middle = (inside + outside) / 2;
        (TrueIndex(element, middle, flags) == index ? inside : outside) = middle;
    }
    return direction > 0 ? outside : inside;
}

struct Moment {
    const char *what;
    int year, month, day;
    double clock;  // local hours
    int flags;
    bool longTithi;  // the tithi lasts over 24 hours and ends after moment + 1 day
    double zone = kBangalore.timeZone, latitude = kBangalore.latitude, longitude = kBangalore.longitude;
};

// The two long tithis were found with the library itself, by following
// Zodrel_GetTidhi from end to end through 2024 to 2026 at this place:
// Su Dasami from 2024-05-17 08:50 to 2024-05-18 11:24 (26.6 h), and
// Amavasya from 2026-12-08 04:13 to 2026-12-09 06:22 (26.1 h), whose next
// tithi is the first again. On 2026-12-09 at 06:00 the karana is the last,
// Naga, and its next is the first, Kimstughna.
const Moment kMoments[] = {
    {"2024-05-07 06:00 tropical", 2024, 5, 7, 6.0, ZODREL_FLAGS_TROPICAL, false},
    {"2024-05-07 06:00 Lahiri", 2024, 5, 7, 6.0, ZODREL_FLAGS_SIDEREAL, false},
    {"2026-12-15 12:00 tropical", 2026, 12, 15, 12.0, ZODREL_FLAGS_TROPICAL, false},
    {"2026-12-15 12:00 Lahiri", 2026, 12, 15, 12.0, ZODREL_FLAGS_SIDEREAL, false},
    {"2024-05-17 09:00 long Su Dasami", 2024, 5, 17, 9.0, ZODREL_FLAGS_TROPICAL, true},
    {"2026-12-08 05:00 long Amavasya", 2026, 12, 8, 5.0, ZODREL_FLAGS_SIDEREAL, true},
    {"2026-12-09 06:00 Amavasya, Naga", 2026, 12, 9, 6.0, ZODREL_FLAGS_TROPICAL, false},
    {"1929-01-01 00:00 Lahiri", 1929, 1, 1, 0.0, ZODREL_FLAGS_SIDEREAL, false},
    {"1929-07-15 18:30 tropical", 1929, 7, 15, 18.5, ZODREL_FLAGS_TROPICAL, false},
    // Five seconds before the new moon in British Columbia, zone -8.5: a
    // fixed 66 s in place of delta T (37 s) showed the Amavasya ending at
    // 02:19:14, before the moment itself.
    {"1966-02-20 02:19:19 Amavasya, BC", 1966, 2, 20, 2 + 19 / 60.0 + 19 / 3600.0,
     ZODREL_FLAGS_SIDEREAL, false, -8.5, 52.7151547, -123.0258852},
    {"2100-03-01 12:00 Lahiri", 2100, 3, 1, 12.0, ZODREL_FLAGS_SIDEREAL, false},
    {"2100-12-31 23:00 tropical, Tokyo", 2100, 12, 31, 23.0, ZODREL_FLAGS_TROPICAL, false, 9.0,
     35.68, 139.77},
    {"2290-06-10 09:00 Lahiri", 2290, 6, 10, 9.0, ZODREL_FLAGS_SIDEREAL, false},
    {"2290-11-20 21:00 tropical, New York", 2290, 11, 20, 21.0, ZODREL_FLAGS_TROPICAL, false,
     -5.0, 40.71, -74.01},
};

void PrintTo(const Moment &moment, std::ostream *os) { *os << moment.what; }

void Get(const Element &element, AlmanacContext &c, char *text) {
    if (element.cache == &AlmanacContext::tidhiEnd) Zodrel_GetTidhi(&c, text);
    if (element.cache == &AlmanacContext::nakshatraEnd)
        Zodrel_GetMoonsNakshatra(c.moonLongitude, &c, text);
    if (element.cache == &AlmanacContext::yogaEnd) Zodrel_GetYoga(&c, text);
    if (element.cache == &AlmanacContext::karanaEnd) Zodrel_GetKarana(&c, text);
}

// The " till [*]hh:mm:ss" tail that the cached end must give.
std::string ExpectedTail(const Element &element, const EndTimeCache &cache,
                         const AlmanacContext &c) {
    int year, month, endDay, momentDay;
    double hours, momentHours;
    swe_revjul(cache.endJulianDay, SE_GREG_CAL, &year, &month, &endDay, &hours);
    swe_revjul(c.julianDayLocal, SE_GREG_CAL, &year, &month, &momentDay, &momentHours);
    const int h = static_cast<int>(hours);
    const int m = static_cast<int>((hours - h) * 60);
    const int s = static_cast<int>(((hours - h) * 60 - m) * 60);
    char tail[40];
    std::snprintf(tail, sizeof tail,
                  element.cache == &AlmanacContext::karanaEnd ? " till %s%02d:%02d:%2d"
                                                              : " till %s%02d:%02d:%02d",
                  endDay != momentDay ? "*" : "", h, m, s);
    return tail;
}

class RealEndsTest : public PreparedRecordOn<::testing::TestWithParam<Moment>> {
protected:
    RealEndsTest() { siderealMode = SE_SIDM_LAHIRI; }
    void SetUp() override {
        PreparedRecordOn::SetUp();
        const Moment &moment = GetParam();
        Calculate({moment.zone, moment.longitude, moment.latitude},
                  moment.flags == ZODREL_FLAGS_SIDEREAL ? record::kLahiri : record::kTropical,
                  moment.year, moment.month, moment.day, moment.clock);
    }
};

TEST_P(RealEndsTest, EachEndShownLiesWithinAGridStepAfterTheTrueChange) {
    const Moment &moment = GetParam();
    ASSERT_GT(c.julianDayUT, 2400000.0);
    for (const Element &element : kElements) {
        SCOPED_TRACE(element.name);
        char text[ZODREL_TEXT_SIZE];
        const long before = zodrel::CallCounts().position;
        Get(element, c, text);
        const long calls = zodrel::CallCounts().position - before;
        EXPECT_LE(calls, element.callsPerSample * (element.hourlySamples + 3 * 61));

        const EndTimeCache &cache = c.*element.cache;
        const int index = TrueIndex(element, c.julianDayUT, moment.flags);
        ASSERT_EQ(cache.index, index);
        const double change = TrueChange(element, index, c.julianDayUT, +1, moment.flags);
        EXPECT_EQ(TrueIndex(element, change, moment.flags), (index + 1) % element.count);

        const double lateBy = (cache.endJulianDay - (change + moment.zone / 24.0)) / kSecond;
        EXPECT_GE(lateBy, -0.001) << text;
        EXPECT_LE(lateBy, 1.0 / 60 + 0.001) << text;
        // Never shown before the moment while the element is shown current.
        EXPECT_GT(cache.endJulianDay, c.julianDayLocal) << text;
        const std::string line = text;
        const std::string tail = ExpectedTail(element, cache, c);
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail);
        EXPECT_EQ(cache.nextDay, tail.find('*') != std::string::npos ? 1 : 0);

        if (moment.longTithi && element.cache == &AlmanacContext::tidhiEnd) {
            const double start =
                TrueChange(element, index, c.julianDayUT, -1, moment.flags);
            EXPECT_GT((change - start) * 24.0, 24.0);
            // Beyond a one-day window from the moment: such a window would
            // have shown its own end instead.
            EXPECT_GT(cache.endJulianDay, c.julianDayLocal + 1.0);
            EXPECT_NE(line.find('*'), std::string::npos);
        }
    }
}

// The clock moving within each element's life keeps every end, with no
// position call; the moment after an end scans for the next element.
TEST_P(RealEndsTest, MovingClockKeepsTheEndsUntilTheElementChanges) {
    char text[ZODREL_TEXT_SIZE];
    for (const Element &element : kElements) Get(element, c, text);
    for (const Element &element : kElements) {
        SCOPED_TRACE(element.name);
        const EndTimeCache first = c.*element.cache;
        // One minute before the end shown, which is the true change.
        record::SetLocalMoment(c, first.endJulianDay - 60 * kSecond);
        Zodrel_CalculateBasicInfoParameters(&c);
        long before = zodrel::CallCounts().position;
        Get(element, c, text);
        EXPECT_EQ(zodrel::CallCounts().position, before);
        EXPECT_EQ((c.*element.cache).index, first.index);
        EXPECT_EQ((c.*element.cache).endJulianDay, first.endJulianDay);

        // Ten seconds after the end shown: the next element, scanned anew.
        record::SetLocalMoment(c, first.endJulianDay + 10 * kSecond);
        Zodrel_CalculateBasicInfoParameters(&c);
        before = zodrel::CallCounts().position;
        Get(element, c, text);
        EXPECT_GT(zodrel::CallCounts().position, before);
        EXPECT_EQ((c.*element.cache).index, (first.index + 1) % element.count);
        EXPECT_GT((c.*element.cache).endJulianDay, first.endJulianDay + 0.2);
    }
}

// A fixed date moved on by a month while the record stays prepared: the
// tithi index is the same (Kr Chaturdasi on both mornings), but the end
// cached on 2024-05-07 belongs to that day; the new moment scans again.
using RealEndsJump = PreparedRecord;

TEST_F(RealEndsJump, FixedDateAMonthLaterWithTheSameTithiScansAgain) {
    Calculate(kBangalore, record::kTropical, 2024, 5, 7, 6.0);
    char text[ZODREL_TEXT_SIZE];
    Zodrel_GetTidhi(&c, text);
    EXPECT_STREQ(text, "Kr Chaturdasi (Ve) till 11:41:43");
    const EndTimeCache may = c.tidhiEnd;

    c.month = 6;
    c.day = 5;
    Zodrel_CalculateBasicInfoParameters(&c);
    const long before = zodrel::CallCounts().position;
    Zodrel_GetTidhi(&c, text);
    EXPECT_GT(zodrel::CallCounts().position, before);
    EXPECT_EQ(c.tidhiEnd.index, may.index);
    EXPECT_STREQ(text, "Kr Chaturdasi (Ve) till 19:56:05");
    const Element &tithi = kElements[0];
    const double change =
        TrueChange(tithi, may.index, c.julianDayUT, +1, ZODREL_FLAGS_TROPICAL);
    const double lateBy = (c.tidhiEnd.endJulianDay - (change + kBangalore.timeZone / 24.0)) / kSecond;
    EXPECT_GE(lateBy, -0.001);
    EXPECT_LE(lateBy, 1.0 / 60 + 0.001);
}

INSTANTIATE_TEST_SUITE_P(Bangalore, RealEndsTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment> &info) {
                             return CaseName(info.param.what);
                         });

}  // namespace
