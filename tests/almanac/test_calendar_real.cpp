// Day divisions, Ugadi, samvatsara, lunar month and ayanamsha of real places
// and dates, through the whole calculation, with the Lahiri ayanamsha.
#include "AlmanacFixture.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

constexpr double kBangaloreLongitude = 77.5833;
constexpr double kBangaloreLatitude = 12.9667;
constexpr double kIndia = 5.5;

long PositionCalls() { return zodrel::CallCounts().position; }

// Sun and Moon as the library samples them, read straight from Swiss Ephemeris.
double Elongation(double jdUT) {
    double sun[6], moon[6];
    char error[AS_MAXCH];
    const double et = jdUT + swe_deltat(jdUT);
    swe_calc(et, SE_SUN, ZODREL_FLAGS_SIDEREAL, sun, error);
    swe_calc(et, SE_MOON, ZODREL_FLAGS_SIDEREAL, moon, error);
    return std::fmod(moon[0] - sun[0] + 720.0, 360.0);
}

// The new moon within a day after `from` (UT), by bisection.
double NewMoonAfter(double from) {
    double lo = from, hi = from;
    while (Elongation(hi + 0.05) > Elongation(hi)) hi += 0.05;
    lo = hi;
    hi += 0.05;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (Elongation(mid) > 180.0 ? lo : hi) = mid;
    }
    return hi;
}

class RealPlace : public PreparedRecord {
protected:
    RealPlace() { siderealMode = SE_SIDM_LAHIRI; }

    void At(int year, int month, int day, int hour, int minute) {
        record::SetPlace(c, {kIndia, kBangaloreLongitude, kBangaloreLatitude}, record::kLahiri);
        record::SetDate(c, year, month, day, hour, minute, 0);
        Zodrel_CalculateBasicInfoParameters(&c);
    }

    std::string Text(Getter get) {
        char text[ZODREL_TEXT_SIZE];
        get(&c, text);
        return text;
    }
};

int Seconds(const std::string &clock) {
    int h = 0, m = 0, s = 0;
    std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

int SecondsOfHours(double hours) { return static_cast<int>(std::floor(hours * 3600.0)); }

TEST_F(RealPlace, BangaloreBeforeSunriseBelongsToTheMondayThatBegan) {
    At(2024, 5, 7, 6, 0);  // a Tuesday, a few minutes before its sunrise
    ASSERT_GT(c.nextSunrise, 6.0);
    ASSERT_EQ(c.weekday, 1);
    EXPECT_EQ(c.vedicWeekday, 0);
    EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), "Moon");
    EXPECT_EQ(Text(Zodrel_GetAyanamsha), "24\xB0 11' 50\"");

    // Monday's kalams, in eighths of 6 May's daytime (the record's sunrise
    // and sunset are those of that day): Rahu 2nd, Yama 4th, Gulika 6th.
    const double rise = c.sunrise, set = c.sunset;
    const double eighth = (set - rise) / 8;
    const struct {
        Getter get;
        int part;
    } kalams[] = {{Zodrel_GetRahuKalam, 1}, {Zodrel_GetYamaKalam, 3}, {Zodrel_GetGulikaKalam, 5}};
    for (const auto &k : kalams) {
        const std::string text = Text(k.get);
        ASSERT_EQ(text.size(), 20u) << text;
        EXPECT_NEAR(Seconds(text.substr(0, 8)), SecondsOfHours(rise + k.part * eighth), 1) << text;
        EXPECT_NEAR(Seconds(text.substr(12)), SecondsOfHours(rise + (k.part + 1) * eighth), 1)
            << text;
    }
    // And as almanacs of Bangalore show them (centre of the disc, no refraction).
    EXPECT_EQ(Text(Zodrel_GetRahuKalam).substr(0, 5), "07:34");

    // The last hora, kaala and muhurta of Monday's night end at this sunrise.
    char sunrise[16];
    int h, m, s;
    Zodrel_GetHMS(c.nextSunrise, &h, &m, &s);
    std::snprintf(sunrise, sizeof sunrise, "%02d:%02d:%02d", h, m, s);
    const std::string till = std::string(" till ") + sunrise;
    EXPECT_NEAR(Seconds(Text(Zodrel_GetHora).substr(13)), Seconds(sunrise), 1);
    EXPECT_EQ(Text(Zodrel_GetHora).substr(0, 7), "Jupiter");
    EXPECT_EQ(Text(Zodrel_GetKaala).substr(0, 6), "Saturn");
    EXPECT_NEAR(Seconds(Text(Zodrel_GetKaala).substr(12)), Seconds(sunrise), 1);
    const std::string muhurta = Text(Zodrel_GetMuhurta);
    EXPECT_EQ(muhurta.substr(0, muhurta.find(" till ")), "Maruta/Samdram (Swati)");
    EXPECT_NEAR(Seconds(muhurta.substr(muhurta.find(" till ") + 6)), Seconds(sunrise), 1);
}

TEST_F(RealPlace, BangaloreAfterSunriseIsTuesday) {
    At(2024, 5, 7, 9, 0);
    EXPECT_EQ(c.vedicWeekday, 1);
    EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), "Mars");
    // Tuesday's third hora: Mars, Sun, Venus.
    EXPECT_EQ(Text(Zodrel_GetHora).substr(0, 5), "Venus");
    // Tuesday's Rahu kalam is its 7th eighth: after 15:00.
    EXPECT_EQ(Text(Zodrel_GetRahuKalam).substr(0, 3), "15:");
}

TEST_F(RealPlace, UgadiIsTheFirstHourOfTheBrightFortnightAfterMeena) {
    // 2026: new moon 19 March 01:2x UT, 06:5x in India; Ugadi at 07:00 local.
    At(2026, 3, 1, 12, 0);
    const double newMoon = NewMoonAfter(Zodrel_GetJulianDate(2026, 3, 18, 0.0));
    const double expected =
        std::ceil((newMoon + kIndia / 24) * 24 - 1e-9) / 24;  // next whole local hour
    EXPECT_NEAR(c.ugadiJulianDay, expected, 1e-9);
    EXPECT_NEAR(c.ugadiJulianDay, Zodrel_GetJulianDate(2026, 3, 19, 7.0), 1e-9);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Vishvaavasu");  // before Ugadi 2026
    At(2026, 3, 19, 7, 0);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Paraabhava ");
}

TEST_F(RealPlace, SamvatsaraOfARecordLeftRunningAcrossNewYear) {
    At(2026, 12, 31, 23, 59);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Paraabhava ");
    At(2027, 1, 1, 0, 1);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Paraabhava ");
    EXPECT_NEAR(c.ugadiJulianDay, Zodrel_GetJulianDate(2027, 4, 7, 6.0), 1e-9);
    // Within the year the search does not run again: the calculation alone
    // makes its eight position calls.
    const long before = PositionCalls();
    At(2027, 2, 15, 12, 0);
    EXPECT_EQ(PositionCalls() - before, 8);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Paraabhava ");
    At(2027, 5, 1, 12, 0);
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Plavanga");
}

TEST_F(RealPlace, LunarMonthsAroundAdhikaMonths) {
    const struct {
        int year, month, day;
        const char *name;
    } cases[] = {
        {2026, 5, 10, "Madhava/Vaishakha"},
        {2026, 5, 18, "Adhika Shukra/Jyaishtha"},
        {2026, 6, 10, "Adhika Shukra/Jyaishtha"},
        {2026, 6, 20, "Shukra/Jyaishtha"},
        // A month spent wholly in Meena: adhika, named after Chaitra.
        {2029, 3, 25, "Adhika Madhu/Chaitra"},
        {2029, 4, 20, "Madhu/Chaitra"},
        {2029, 2, 20, "Tapasya/Phaalguna"},
        // 2010: the Sun entered Mesha some 11 hours before the new moon of
        // 14 April, within the new-moon tithi. That month is Chaitra and the
        // next one, without a rasi entered, Adhika Vaishakha.
        {2010, 3, 25, "Madhu/Chaitra"},
        {2010, 4, 24, "Adhika Madhava/Vaishakha"},
        {2010, 5, 20, "Madhava/Vaishakha"},
        // 1990: the entries fell in the new-moon tithi month after month; none
        // of these months is adhika.
        {1990, 10, 1, "Isha/Asvina"},
        {1990, 11, 1, "Urja/Kartika"},
        {1991, 1, 1, "Sahasya/Pausha"},
    };
    for (const auto &k : cases) {
        Reprepare();
        At(k.year, k.month, k.day, 12, 0);
        EXPECT_EQ(Text(Zodrel_GetLunarMonth), k.name) << k.year << "-" << k.month << "-" << k.day;
        EXPECT_EQ(c.lunarMonthCached, 1);
        // Adhika or not, the month needs no offset: the export stays 0.
        EXPECT_EQ(Zodrel_GetLunarMonthOffset(k.year, k.month), 0);
    }
}

// The month is decided for each moment, so a record carried from one moment
// to another never keeps a month that does not hold the moment (once the
// adhika month of 2026 stayed in the record until a first tithi), and a
// refresh in a month's first tithi does not search again.
TEST_F(RealPlace, LunarMonthFollowsTheMomentWithoutSearching) {
    At(2026, 6, 1, 12, 0);
    EXPECT_EQ(Text(Zodrel_GetLunarMonth), "Adhika Shukra/Jyaishtha");
    At(2026, 7, 1, 12, 0);
    EXPECT_EQ(Text(Zodrel_GetLunarMonth), "Shukra/Jyaishtha");
    EXPECT_EQ(c.lunarMonthAdhika, 0);
    // 17 May 2026, 12:00 in India: the first tithi of the adhika month.
    At(2026, 5, 17, 12, 0);
    ASSERT_LT(std::fmod(c.moonLongitude - c.sunLongitude + 360.0, 360.0), 12.0);
    const long before = PositionCalls();
    EXPECT_EQ(Text(Zodrel_GetLunarMonth), "Adhika Shukra/Jyaishtha");
    EXPECT_EQ(Text(Zodrel_GetLunarMonth), "Adhika Shukra/Jyaishtha");
    EXPECT_EQ(PositionCalls(), before);
}

TEST_F(RealPlace, PreparingAgainForgetsUgadiAndTheLunarMonth) {
    At(2026, 6, 1, 12, 0);
    Text(Zodrel_GetLunarMonth);
    ASSERT_NE(c.ugadiJulianDay, 0.0);
    Reprepare();
    EXPECT_EQ(c.ugadiJulianDay, 0.0);
    EXPECT_EQ(c.lunarMonthCached, 0);
}

}  // namespace
