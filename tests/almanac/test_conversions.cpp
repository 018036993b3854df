// The stateless conversions: direction letters, clock parts, ghatis,
// sidereal time, Julian days and the zodiac text.
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct DirectionCase {
    const char *direction;
    double expected;
};

TEST(DirectionConversion, OnlyTheExactCapitalLetterIsPositive) {
    const DirectionCase longitude[] = {
        {"E", 77.5}, {"W", -77.5}, {"e", -77.5}, {"", -77.5}, {"EE", -77.5}, {"E ", -77.5},
        {nullptr, -77.5}};
    for (const DirectionCase &c : longitude) {
        SCOPED_TRACE(c.direction ? c.direction : "(null)");
        EXPECT_DOUBLE_EQ(Zodrel_ConvertLongitudeToDecimal(77, 30, 0, c.direction), c.expected);
        EXPECT_DOUBLE_EQ(Zodrel_ConvertTimeZoneToDecimal(77, 30, 0, c.direction), c.expected);
    }
    EXPECT_DOUBLE_EQ(Zodrel_ConvertLatitudeToDecimal(13, 0, 0, "S"), -13.0);
    EXPECT_DOUBLE_EQ(Zodrel_ConvertLatitudeToDecimal(13, 0, 0, "N"), 13.0);
    EXPECT_DOUBLE_EQ(Zodrel_ConvertLatitudeToDecimal(13, 0, 0, "E"), -13.0);
    EXPECT_DOUBLE_EQ(Zodrel_ConvertTimeZoneToDecimal(5, 30, 0, "E"), 5.5);
    // Parts keep their own signs; seconds count.
    EXPECT_DOUBLE_EQ(Zodrel_ConvertLongitudeToDecimal(-77, 30, 0, "E"), -76.5);
    EXPECT_DOUBLE_EQ(Zodrel_ConvertLatitudeToDecimal(12, 59, 36, "N"), 12.0 + 59 / 60.0 + 0.01);
}

struct HmsCase {
    double hours;
    int hour, minute, second;
};

TEST(ClockParts, SplitTruncatesWithoutRoundingOrWrap) {
    const HmsCase cases[] = {
        {Zodrel_ConvertTimeToDecimal(10, 0, 1), 10, 0, 0},  // a hair below the second
        {Zodrel_ConvertTimeToDecimal(12, 34, 56), 12, 34, 56},
        {25.25, 25, 15, 0},
        {-1.5, 1, 30, 0},
        {0.0, 0, 0, 0},
        {23.999999, 23, 59, 59},
    };
    for (const HmsCase &c : cases) {
        SCOPED_TRACE(c.hours);
        int h = -1, m = -1, s = -1;
        Zodrel_GetHMS(c.hours, &h, &m, &s);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(m, c.minute);
        EXPECT_EQ(s, c.second);
    }
}

TEST(ClockParts, NonsenseInputStaysDefinedAndNullPointersAreSkipped) {
    int h = -1, m = -1, s = -1;
    Zodrel_GetHMS(NAN, &h, &m, &s);
    EXPECT_EQ(h, 0);
    Zodrel_GetHMS(1e300, &h, &m, &s);
    EXPECT_GE(h, 0);
    Zodrel_GetHMS(1.5, nullptr, &m, nullptr);
    EXPECT_EQ(m, 30);
}

TEST(ClockParts, DecimalHoursAddWithoutWrap) {
    EXPECT_DOUBLE_EQ(Zodrel_ConvertTimeToDecimal(6, 0, 9), 6.0025);
    EXPECT_DOUBLE_EQ(Zodrel_ConvertTimeToDecimal(25, 90, 0), 26.5);
}

TEST(Ghatis, SinceSunriseCountsFromThePreviousSunriseBeforeDawn) {
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunRise(5.0, 6.0, 18.0), 57.5);
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunRise(5.0, 6.0, -99.0), 57.5);
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunRise(8.0, 6.0, 18.0), 5.0);
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunRise(6.0, 6.0, 18.0), 0.0);
}

TEST(Ghatis, SinceSunsetIsZeroThroughTheDay) {
    const double zeroAt[] = {6.0, 12.0, 17.999999, 18.0};
    for (double now : zeroAt) EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunSet(now, 6.0, 18.0), 0.0) << now;
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunSet(20.0, 6.0, 18.0), 5.0);
    EXPECT_DOUBLE_EQ(Zodrel_GetGhatisSinceSunSet(5.0, 6.0, 18.0), 27.5);
}

TEST(SiderealTime, SumWrapsOnceIntoTheDay) {
    // Pick a Julian day whose Greenwich sidereal time is known, then choose
    // longitudes that push the sum past either end.
    const double jd = 2451545.0;
    const double gst = swe_sidtime(jd);
    EXPECT_NEAR(Zodrel_GetSiderealTime(jd, (24.5 - gst) * 15.0), 0.5, 1e-9);
    EXPECT_NEAR(Zodrel_GetSiderealTime(jd, (-0.5 - gst) * 15.0), 23.5, 1e-9);
    EXPECT_NEAR(Zodrel_GetSiderealTime(jd, 0.0), gst, 1e-12);
    EXPECT_NEAR(Zodrel_GetSiderealTime(jd, 15.0), std::fmod(gst + 1.0, 24.0), 1e-9);
}

TEST(JulianDates, RoundTripInTheGregorianCalendar) {
    EXPECT_DOUBLE_EQ(Zodrel_GetJulianDate(2000, 1, 1, 12.0), 2451545.0);
    EXPECT_DOUBLE_EQ(Zodrel_GetJulianDate(1950, 1, 2, 0.0), 2433283.5);
    // Hours beyond the day carry into the date.
    EXPECT_DOUBLE_EQ(Zodrel_GetJulianDate(2024, 5, 6, 24.0 + 0.5),
                     Zodrel_GetJulianDate(2024, 5, 7, 0.5));
    int y = 0, m = 0, d = 0;
    double h = 0;
    Zodrel_SplitJulianDate(2460437.520833333, &y, &m, &d, &h);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(d, 7);
    EXPECT_NEAR(h, 0.5, 1e-6);
    // 1582-10-04 was followed by 10-15 only in the Julian calendar; the
    // conversions stay Gregorian throughout.
    Zodrel_SplitJulianDate(Zodrel_GetJulianDate(1582, 10, 10, 0.0), &y, &m, &d, &h);
    EXPECT_EQ(d, 10);
}

std::string Zodiac(double longitude) {
    char text[ZODREL_TEXT_SIZE];
    std::memset(text, 'x', sizeof text);
    Zodrel_GetDMSZodiacString(longitude, text);
    return text;
}

struct ZodiacCase {
    double longitude;
    const char *expected;  // the degree sign written as \xB0
};

TEST(ZodiacText, NearestArcSecondWithTheLatin1DegreeSign) {
    const ZodiacCase cases[] = {
        {29.99999, "00\xB0 Ta 00'00\""},  // the rounding carries into the next sign
        {0.0, "00\xB0 Ar 00'00\""},
        {-10.0, "10\xB0 Ar 00'00\""},
        {46.956511, "16\xB0 Ta 57'23\""},
        {0.5, "00\xB0 Ar 30'00\""},
        {359.5, "29\xB0 Pi 30'00\""},
        {359.99986, "29\xB0 Pi 59'59\""},
        {359.9999, "00\xB0 Ar 00'00\""},  // rounds to 360: the sign wraps to Aries
        {360.0, "00\xB0 Ar 00'00\""},
        {725.25, "05\xB0 Ar 15'00\""},   // sign index 24 taken modulo 12
        {1e300, "00\xB0 Ar 00'00\""},
        {INFINITY, "00\xB0 Ar 00'00\""},
        {NAN, "00\xB0 Ar 00'00\""},
    };
    for (const ZodiacCase &c : cases) EXPECT_EQ(Zodiac(c.longitude), c.expected) << c.longitude;
}

TEST(ZodiacText, WritesOneLineWithoutClearingTheRest) {
    char text[ZODREL_TEXT_SIZE];
    std::memset(text, 'x', sizeof text);
    Zodrel_GetDMSZodiacString(12.0, text);
    const size_t length = std::strlen(text);
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(text[length + 1], 'x');
    Zodrel_GetDMSZodiacString(12.0, nullptr);  // no buffer, no crash
}

TEST(Ascendant, ValueAndTextAgreeAndTheBufferIsNotCleared) {
    Zodrel_Initialize(ZODREL_TEST_EPHE_DIR);
    const double jd = Zodrel_GetJulianDate(2024, 5, 7, 0.5);
    double cusps[13], ascmc[10];
    swe_houses_ex(jd, ZODREL_FLAGS_TROPICAL, 12.9833, 77.5833, 'R', cusps, ascmc);

    char text[ZODREL_TEXT_SIZE];
    std::memset(text, 'x', sizeof text);
    double ascendant = -1;
    Zodrel_GetLagnaWithString(jd, 12.9833, 77.5833, ZODREL_FLAGS_TROPICAL, &ascendant, text);
    EXPECT_DOUBLE_EQ(ascendant, ascmc[0]);
    EXPECT_EQ(std::string(text), Zodiac(ascmc[0]));
    EXPECT_EQ(text[std::strlen(text) + 1], 'x');
    // Ascendant near 06:00 at Bangalore: the Sun rises, so the lagna is near
    // the Sun's sign (Taurus in tropical terms).
    EXPECT_NEAR(ascendant, 46.96, 2.0);

    // Sidereal: the ascendant moves back by the ayanamsha of the mode set
    // (to within nutation, which swe_get_ayanamsa_ut leaves out).
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    double sidereal = 0;
    Zodrel_GetLagnaWithString(jd, 12.9833, 77.5833, ZODREL_FLAGS_SIDEREAL, &sidereal, text);
    double expected = ascendant - swe_get_ayanamsa_ut(jd);
    if (expected < 0) expected += 360;
    EXPECT_NEAR(sidereal, expected, 0.01);
    swe_set_sid_mode(SE_SIDM_FAGAN_BRADLEY, 0, 0);
    Zodrel_GetLagnaWithString(jd, 12.9833, 77.5833, ZODREL_FLAGS_TROPICAL, nullptr, text);
    Zodrel_Close();
}

}  // namespace
