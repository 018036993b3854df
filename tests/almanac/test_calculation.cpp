// The basic calculation on real ephemeris data: Sun events, boundary tables,
// graha positions and texts, weekdays; and what it does where the Sun
// neither rises nor sets.
#include "AlmanacFixture.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 3600.0;

using record::kBangalore;
using record::Place;
const Place kLondon{1.0, -(7.0 / 60.0 + 40.0 / 3600.0), 51.5};  // summer time
const Place kTromso{1.0, 18.96, 69.65};
const Place kMcMurdo{12.0, 166.67, -77.85};

class Calculated : public PreparedRecord {
protected:
    void Calculate(const Place &p, int year, int month, int day, double localTime,
                   const record::Zodiac &zodiac = record::kTropical) {
        PreparedRecord::Calculate(p, zodiac, year, month, day, localTime);
    }
};

// Which ephemeris answered for the Moon at the record's moment.
int EphemerisUsed(const AlmanacContext &c) {
    double xx[6];
    char error[AS_MAXCH];
    int flags = swe_calc_ut(c.julianDayUT, SE_MOON, c.epheFlags, xx, error);
    return flags & (SEFLG_SWIEPH | SEFLG_MOSEPH);
}

struct RealMoment {
    const char *name;
    Place place;
    int year, month, day;
    double localTime;
    double nextSunrise, sunrise, sunset, sun, moon;
    int weekday, vedicWeekday;
};

// Sun events agree within two seconds with an independent Meeus-based
// computation of the disc centre on the true horizon; the Bangalore morning
// is the reference moment, nine seconds before sunrise.
const RealMoment kMoments[] = {
    {"Bangalore, before sunrise", kBangalore, 2024, 5, 7, 6.0,
     6.0026, 6.0084, 18.5361, 46.9565, 31.7097, 1, 0},
    {"Bangalore, afternoon", kBangalore, 2024, 5, 7, 15.5,
     5.99709, 6.00261, 18.53969, 47.33977, 37.50487, 1, 1},
    {"London, after sunset", kLondon, 2024, 6, 21, 22.5,
     4.84219, 4.83794, 21.24281, 90.98534, 269.07420, 4, 4},
};

TEST_F(Calculated, RealPlacesGiveTheirSunEventsPositionsAndWeekdays) {
    for (const RealMoment &m : kMoments) {
        SCOPED_TRACE(m.name);
        Calculate(m.place, m.year, m.month, m.day, m.localTime);
        EXPECT_NEAR(c.nextSunrise, m.nextSunrise, 3 * kSecond);
        EXPECT_NEAR(c.sunrise, m.sunrise, 3 * kSecond);
        EXPECT_NEAR(c.sunset, m.sunset, 3 * kSecond);
        EXPECT_NEAR(c.sunLongitude, m.sun, 0.001);
        EXPECT_NEAR(c.moonLongitude, m.moon, 0.001);
        EXPECT_EQ(c.weekday, m.weekday);
        EXPECT_EQ(c.vedicWeekday, m.vedicWeekday);
        EXPECT_EQ(EphemerisUsed(c), SEFLG_SWIEPH);  // the data files, not the fallback
        EXPECT_NEAR(c.julianDayLocal - c.julianDayUT, m.place.timeZone / 24.0, 1e-8);
        EXPECT_DOUBLE_EQ(c.julianDayLocal,
                         Zodrel_GetJulianDate(m.year, m.month, m.day, m.localTime));
        EXPECT_DOUBLE_EQ(c.siderealTime, Zodrel_GetSiderealTime(c.julianDayUT, c.longitude));
        // sunriseJulianDay ends as the current day's sunrise, before the moment.
        EXPECT_LT(c.sunriseJulianDay, c.julianDayUT);
        EXPECT_GT(c.sunriseJulianDay, c.julianDayUT - 1.0);
    }
}

TEST_F(Calculated, TheSunEventExportsAgreeWithTheRecord) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    double rise = 0, set = 0, riseJd = 0;
    Zodrel_GetSunriset(c.longitude, c.latitude, 0, c.julianDayUT, c.timeZone, &rise, &set,
                       &riseJd, c.epheFlags);
    // Two searches from different starts: the same sunrise, to well under
    // a second.
    EXPECT_NEAR(rise, c.nextSunrise, 0.05 / 3600);
    EXPECT_NEAR(riseJd, c.julianDayUT + 9 * kSecond / 24, 2 * kSecond / 24);
    EXPECT_NEAR(set, 18.5397, 3 * kSecond);  // the sunset after that sunrise
}

TEST_F(Calculated, ApparentSolarTimeFollowsTheTransitUnlessTheClockKeepsLocalMeanTime) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    // Bangalore lies 0.3278 h behind the zone meridian of 82.5 E; the
    // equation of time on 7 May is +3.4 minutes.
    EXPECT_NEAR(c.trueLocalTime, 6.0 - (82.5 - c.longitude) / 15 + 3.4 / 60, 1.0 / 60);
    double offset = Zodrel_GetLMTOffset(c.longitude, c.latitude, 0, c.julianDayUT, 6.0);
    EXPECT_NEAR(c.trueLocalTime, 6.0 - offset * 24, 1e-6);

    c.lmtMode = 1;
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(c.trueLocalTime, 6.0);

    // Just after midnight the apparent solar time is still the day before.
    c.lmtMode = 0;
    Calculate(kBangalore, 2024, 5, 7, 0.1);
    EXPECT_NEAR(c.trueLocalTime, 24.1 - offset * 24, 0.01);
}

// Boundary tables hold the sunrise, the sunset and the next sunrise at their
// fixed entries and divide the spans evenly.
void ExpectConsistentTables(const AlmanacContext &c) {
    for (int k = 1; k < ZODREL_HORA_TABLE_SIZE; ++k)
        ASSERT_LE(c.horaTable[k - 1], c.horaTable[k]) << "hora " << k;
    for (int k = 1; k < ZODREL_KAALA_TABLE_SIZE; ++k)
        ASSERT_LE(c.kaalaTable[k - 1], c.kaalaTable[k]) << "kaala " << k;
    for (int k = 1; k < ZODREL_MUHURTA_TABLE_SIZE; ++k)
        ASSERT_LE(c.muhurtaTable[k - 1], c.muhurtaTable[k]) << "muhurta " << k;
    EXPECT_NEAR(c.horaTable[0], c.kaalaTable[0], 1e-9);
    EXPECT_NEAR(c.horaTable[0], c.muhurtaTable[0], 1e-9);
    EXPECT_NEAR(c.horaTable[12], c.kaalaTable[8], 1e-9);
    EXPECT_NEAR(c.horaTable[24], c.kaalaTable[16], 1e-9);
    EXPECT_NEAR(c.horaTable[24], c.muhurtaTable[30], 1e-9);
    EXPECT_LE(c.horaTable[0], c.julianDayUT);
    EXPECT_GT(c.horaTable[24], c.julianDayUT);
}

TEST_F(Calculated, BeforeSunriseTheTablesRunFromThePreviousMorning) {
    Calculate(kBangalore, 2024, 5, 7, 3.0);
    EXPECT_NEAR(c.sunrise, 6.0084, 3 * kSecond);  // the morning of 6 May
    EXPECT_EQ(c.vedicWeekday, 0);                 // still Monday
    EXPECT_EQ(c.weekday, 1);
    ExpectConsistentTables(c);
    // D = 3.0 - 6.0084 + 24 hours since that sunrise.
    EXPECT_NEAR((c.julianDayUT - c.horaTable[0]) * 24, 3.0 - c.sunrise + 24, 1e-6);
    EXPECT_NEAR(c.horaTable[0], c.sunriseJulianDay, 1e-6);
    EXPECT_NEAR(std::fmod((c.horaTable[12] + 0.5 + c.timeZone / 24) * 24, 24), c.sunset, 1e-5);
    // This morning's sunrise, 06:00:09, closes all three tables.
    EXPECT_NEAR(c.horaTable[24], Zodrel_GetJulianDate(2024, 5, 7, 6.0026 - 5.5), 3 * kSecond / 24);
    const double day = c.horaTable[12] - c.horaTable[0];
    const double night = c.horaTable[24] - c.horaTable[12];
    EXPECT_NEAR(c.horaTable[1] - c.horaTable[0], day / 12, 1e-9);
    EXPECT_NEAR(c.horaTable[13] - c.horaTable[12], night / 12, 1e-9);
    EXPECT_NEAR(c.kaalaTable[1] - c.kaalaTable[0], day / 8, 1e-9);
    EXPECT_NEAR(c.kaalaTable[9] - c.kaalaTable[8], night / 8, 1e-9);
    EXPECT_NEAR(c.muhurtaTable[1] - c.muhurtaTable[0], (day + night) / 30, 1e-9);
    EXPECT_NEAR(day * 24, 18.5361 - 6.0084, 3 * kSecond);
}

TEST_F(Calculated, GrahaTextsFillTheirOwnBuffersOnly) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(std::string(c.planetText[0]), "16\xB0 Ta 57'23\"   Rohini  3P");
    EXPECT_EQ(std::string(c.planetText[1]), "01\xB0 Ta 42'35\"   Krittika  2P");
    const int filled[] = {0, 1, 2, 3, 4, 5, 6, 10, 11};
    for (int b : filled) {
        const std::string text = c.planetText[b];
        EXPECT_GE(text.size(), 25u) << b;
        EXPECT_LE(text.size(), 32u) << b;
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(text.back(), 'P') << b;
    }
    for (int b = 0; b < ZODREL_PLANET_TEXT_COUNT; ++b) {
        if ((b >= 7 && b <= 9) || b >= 12) {
            for (int i = 0; i < ZODREL_TEXT_SIZE; ++i) ASSERT_EQ(c.planetText[b][i], 0) << b;
        }
    }
    // "Revati" has no trailing blank: one blank before the pada (Saturn).
    EXPECT_NE(std::string(c.planetText[6]).find("Revati 1P"), std::string::npos);
}

TEST_F(Calculated, KetuIsOppositeRahuInLongitudeAndText) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    double ketu = c.rahuLongitude + 180;
    if (ketu > 360) ketu -= 360;
    EXPECT_DOUBLE_EQ(c.ketuLongitude, ketu);
    // Same degrees, minutes and seconds, six signs on: Ar -> Li.
    const std::string rahu = c.planetText[10], ketuText = c.planetText[11];
    EXPECT_EQ(rahu.substr(0, 4), ketuText.substr(0, 4));
    EXPECT_EQ(rahu.substr(4, 2), "Ar");
    EXPECT_EQ(ketuText.substr(4, 2), "Li");
    EXPECT_EQ(rahu.substr(6, 7), ketuText.substr(6, 7));
}

TEST_F(Calculated, RetrogradeMarkFollowsTheSpeedButNeverMarksTheNodes) {
    // Mercury turned retrograde on 1 April 2024 and direct on 25 April.
    struct Case {
        int day, month;
        bool mercuryRetrograde;
    } cases[] = {{10, 4, true}, {7, 5, false}};
    for (const Case &k : cases) {
        Calculate(kBangalore, 2024, k.month, k.day, 12.0);
        double xx[6];
        char error[AS_MAXCH];
        swe_calc_ut(c.julianDayUT, SE_MERCURY, c.epheFlags, xx, error);
        ASSERT_EQ(xx[3] < 0, k.mercuryRetrograde);
        EXPECT_EQ(c.planetText[SE_MERCURY][13], k.mercuryRetrograde ? 'R' : ' ');
        // The mean node always moves backward, yet carries no mark.
        swe_calc_ut(c.julianDayUT, SE_MEAN_NODE, c.epheFlags, xx, error);
        ASSERT_LT(xx[3], 0);
        EXPECT_EQ(c.planetText[10][13], ' ');
        EXPECT_EQ(c.planetText[11][13], ' ');
        EXPECT_EQ(c.planetText[0][13], ' ');
        EXPECT_EQ(c.planetText[1][13], ' ');
    }
}

TEST_F(Calculated, SiderealFlagsGiveSiderealLongitudes) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    const double tropicalSun = c.sunLongitude, tropicalMoon = c.moonLongitude;
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    Calculate(kBangalore, 2024, 5, 7, 6.0, record::kLahiri);
    const double ayanamsha = swe_get_ayanamsa_ut(c.julianDayUT);
    EXPECT_NEAR(c.sunLongitude, tropicalSun - ayanamsha, 0.01);
    EXPECT_NEAR(c.moonLongitude + 360, tropicalMoon - ayanamsha + 360, 0.01);
    EXPECT_EQ(std::string(c.planetText[0]).substr(4, 2), "Ar");  // 22.8 deg sidereal
    swe_set_sid_mode(SE_SIDM_FAGAN_BRADLEY, 0, 0);
}

TEST_F(Calculated, CalculationLeavesTheLagnaAndTheCachesAlone) {
    c.lagnaLongitude = 123.25;
    c.ugadiJulianDay = 2460410.25;
    c.tidhiEnd = {1, 7, 1, 2460438.0};
    c.lunarMonthCached = 1;
    c.lunarMonthIndex = 3;
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(c.lagnaLongitude, 123.25);
    EXPECT_EQ(c.ugadiJulianDay, 2460410.25);
    EXPECT_EQ(c.tidhiEnd.index, 7);
    EXPECT_EQ(c.tidhiEnd.endJulianDay, 2460438.0);
    EXPECT_EQ(c.lunarMonthIndex, 3);
}

TEST_F(Calculated, RecalculationDependsOnlyOnTheInputs) {
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    AlmanacContext first = c;
    double hora[ZODREL_HORA_TABLE_SIZE];
    std::memcpy(hora, c.horaTable, sizeof hora);
    std::string sunText = c.planetText[0];
    Calculate(kLondon, 2024, 6, 21, 22.5);
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(c.sunrise, first.sunrise);
    EXPECT_EQ(c.moonLongitude, first.moonLongitude);
    EXPECT_EQ(std::memcmp(hora, c.horaTable, sizeof hora), 0);
    EXPECT_EQ(sunText, c.planetText[0]);
}

struct WeekdayCase {
    int year, month, day;
    double hours;
    int weekday;
};

TEST(Weekday, CountsFromMondayAtLocalMidnight) {
    const WeekdayCase cases[] = {
        {1950, 1, 2, 0.0, 0}, {1950, 1, 2, 12.0, 0}, {1950, 1, 2, 23.999, 0},
        {1950, 1, 1, 0.0, 6}, {1950, 1, 1, 23.999, 6}, {2008, 8, 25, 0.0, 0},
        {2008, 8, 25, 18.5, 0}, {2000, 1, 1, 0.0, 5}, {2024, 5, 7, 6.0, 1},
        {1, 1, 1, 0.0, 0},  // proleptic Gregorian 0001-01-01 was a Monday
        {1949, 12, 26, 0.0, 0},
    };
    for (const WeekdayCase &k : cases) {
        AlmanacContext c;
        std::memset(&c, 0, sizeof c);
        c.julianDayLocal = Zodrel_GetJulianDate(k.year, k.month, k.day, k.hours);
        EXPECT_EQ(Zodrel_GetWeekday(&c), k.weekday) << k.year << "-" << k.month << "-" << k.day;
    }
    AlmanacContext c;
    std::memset(&c, 0, sizeof c);
    c.julianDayLocal = 2451544.5;
    EXPECT_EQ(Zodrel_GetWeekday(&c), 5);
    c.julianDayLocal = NAN;
    EXPECT_EQ(Zodrel_GetWeekday(&c), 0);
    c.julianDayLocal = 1e300;
    int w = Zodrel_GetWeekday(&c);
    EXPECT_TRUE(w >= 0 && w <= 6);
    EXPECT_EQ(Zodrel_GetWeekday(nullptr), 0);
}

TEST_F(Calculated, WithoutEphemerisFilesTheBuiltInModelStillAnswers) {
    Reprepare("/nonexistent/ephe");
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(EphemerisUsed(c), SEFLG_MOSEPH);  // the built-in model answered
    EXPECT_NEAR(c.sunLongitude, 46.9565, 0.001);
    EXPECT_NEAR(c.moonLongitude, 31.7097, 0.003);
    EXPECT_NEAR(c.sunrise, 6.0084, 10 * kSecond);
    EXPECT_NEAR(c.nextSunrise, 6.0026, 10 * kSecond);
    EXPECT_EQ(c.vedicWeekday, 0);
    ExpectConsistentTables(c);
    Reprepare();
    Calculate(kBangalore, 2024, 5, 7, 6.0);
    EXPECT_EQ(EphemerisUsed(c), SEFLG_SWIEPH);  // and the data files are back
}

bool ClockHours(double h) { return std::isfinite(h) && h > 0.0 && h <= 24.0; }

// Polar day and night, and the days between: every output stays finite and
// ordered, hours stay in (0, 24], and texts stay within their tables.
TEST_F(Calculated, PolarDaysAndNightsStayFiniteAndOrdered) {
    const Place places[] = {kTromso, kMcMurdo, {2.0, 18.96, 69.65}, {0.0, 0.0, 89.9}};
    int polarDays = 0;
    for (const Place &p : places) {
        for (int dayOfYear = 0; dayOfYear < 366; dayOfYear += 4) {
            int year, month, day;
            double hours;
            Zodrel_SplitJulianDate(Zodrel_GetJulianDate(2024, 1, 1, 0.0) + dayOfYear, &year,
                                   &month, &day, &hours);
            for (double localTime : {0.0, 3.0, 13.0, 23.75}) {
                SCOPED_TRACE(testing::Message() << p.latitude << " " << month << "-" << day
                                                << " " << localTime);
                Calculate(p, year, month, day, localTime);
                ASSERT_TRUE(ClockHours(c.sunrise)) << c.sunrise;
                ASSERT_TRUE(ClockHours(c.sunset)) << c.sunset;
                ASSERT_TRUE(ClockHours(c.nextSunrise)) << c.nextSunrise;
                // The day's sunrise lies before the moment, at most two days
                // back (Swiss Ephemeris' own searches wander there at times).
                ASSERT_LE(c.sunriseJulianDay, c.julianDayUT);
                ASSERT_GT(c.sunriseJulianDay, c.julianDayUT - 2.0);
                ASSERT_TRUE(std::isfinite(c.trueLocalTime));
                for (int k = 0; k < ZODREL_MUHURTA_TABLE_SIZE; ++k)
                    ASSERT_TRUE(std::isfinite(c.muhurtaTable[k]));
                ExpectConsistentTables(c);
                ASSERT_LE(c.horaTable[24] - c.julianDayUT, 1.1);  // about a day around
                ASSERT_LE(c.julianDayUT - c.horaTable[0], 1.1);   // the moment
                ASSERT_TRUE(c.vedicWeekday >= 0 && c.vedicWeekday <= 6);
                if (c.sunrise == 24.0 && c.sunset == 24.0) ++polarDays;
            }
        }
    }
    EXPECT_GT(polarDays, 100);  // the fallback was reached, not just normal days
}

TEST_F(Calculated, PolarNightIsDividedFromLocalMidnight) {
    Calculate(kTromso, 2024, 12, 21, 13.0);
    EXPECT_EQ(c.sunrise, 24.0);
    EXPECT_EQ(c.sunset, 24.0);
    EXPECT_EQ(c.nextSunrise, 24.0);
    const double midnight = Zodrel_GetJulianDate(2024, 12, 21, 0.0) - c.timeZone / 24;
    EXPECT_NEAR(c.horaTable[0], midnight, 1e-9);
    EXPECT_NEAR(c.sunriseJulianDay, midnight, 1e-9);
    EXPECT_NEAR(c.horaTable[12], midnight, 1e-9);  // no daylight
    EXPECT_NEAR(c.horaTable[24], midnight + 1, 1e-9);
    EXPECT_NEAR(c.muhurtaTable[1] - c.muhurtaTable[0], 1.0 / 30, 1e-9);
    EXPECT_EQ(c.vedicWeekday, c.weekday);
}

TEST(Calculation, DoesNothingOnARecordThatIsNotPrepared) {
    AlmanacContext c;
    std::memset(&c, 0, sizeof c);
    c.year = 2024;
    c.month = 5;
    c.day = 7;
    c.localTime = 6.0;
    c.timeZone = 5.5;
    AlmanacContext before = c;
    Zodrel_CalculateBasicInfoParameters(&c);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    Zodrel_CalculateBasicInfoParameters(nullptr);
}


// The true altitude of the Sun's centre (no refraction) in degrees.
double SunAltitude(double jdUT, const Place &p) {
    double sun[6];
    char error[AS_MAXCH];
    swe_calc_ut(jdUT, SE_SUN, SEFLG_SWIEPH, sun, error);
    double geopos[3] = {p.longitude, p.latitude, 0.0};
    double xaz[3];
    swe_azalt(jdUT, SE_ECL2HOR, geopos, 0.0, 0.0, sun, xaz);
    return xaz[1];
}

// The Sun's centre crossing the horizon upward in [lo, hi] (UT), by bisection.
double RiseBetween(double lo, double hi, const Place &p) {
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (SunAltitude(mid, p) < 0.0 ? lo : hi) = mid;
    }
    return hi;
}

// A zone that puts a sunrise exactly at local midnight: the clock reads it
// as 24:00 of the day it begins, not 00:00, and the day's tables run from it
// to the next sunrise. The sunrise is the one Swiss Ephemeris reports, which
// the test first holds against its own root of the Sun's altitude; the zone
// is minus its UT hour, so that hour plus zone is exactly zero.
TEST_F(Calculated, ASunriseAtLocalMidnightReads24AndOpensTheDay) {
    const double utMidnight = swe_julday(2024, 3, 20, 0.0, SE_GREG_CAL);
    const double rise = RiseBetween(utMidnight, utMidnight + 3.0 / 24, kBangalore);
    const double nextRise = RiseBetween(utMidnight + 1.0, utMidnight + 1.0 + 3.0 / 24, kBangalore);
    ASSERT_GT(SunAltitude(utMidnight + 3.0 / 24, kBangalore), 0.0);

    // The sunrise as the library finds it, held against the root above; the
    // zone then puts exactly that root at local midnight.
    Calculate({0.0, kBangalore.longitude, kBangalore.latitude}, 2024, 3, 20, 6.0);
    const double found = c.sunriseJulianDay;
    ASSERT_NEAR(found, rise, 2 * kSecond / 24);
    int year, month, day;
    double hour;
    swe_revjul(found, SE_GREG_CAL, &year, &month, &day, &hour);
    const Place midnightZone{-hour, kBangalore.longitude, kBangalore.latitude};
    Calculate(midnightZone, 2024, 3, 20, 6.0);
    ASSERT_EQ(c.sunriseJulianDay, found) << "the library searched another sunrise";

    EXPECT_EQ(c.sunrise, 24.0);
    double riseHours = 0.0, setHours = 0.0, riseDay = 0.0;
    Zodrel_GetSunriset(midnightZone.longitude, midnightZone.latitude, 0.0, utMidnight,
                       midnightZone.timeZone, &riseHours, &setHours, &riseDay,
                       ZODREL_FLAGS_TROPICAL);
    // The export searches from UT midnight: the same sunrise, to well
    // under a second, at the very end of the day or just past its start.
    EXPECT_NEAR(riseDay, found, 0.05 * kSecond / 24);
    EXPECT_TRUE(riseHours > 24.0 - 0.05 * kSecond || riseHours < 0.05 * kSecond) << riseHours;
    // Muhurtas from this sunrise to the next, a day later, not two.
    EXPECT_NEAR(c.muhurtaTable[0], rise, 2 * kSecond / 24);
    EXPECT_NEAR(c.muhurtaTable[30], nextRise, 2 * kSecond / 24);
    EXPECT_NEAR(c.horaTable[24], nextRise, 2 * kSecond / 24);
}

}  // namespace
