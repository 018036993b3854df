// Week lord, kalams, hora, kaala and muhurta on records whose Sun events and
// boundary tables are written directly, in UT (zone 0) so that every
// boundary of a 06:00-18:00 day is an exact binary fraction of a day.
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

// 2000-01-02 (a Sunday) 00:00 UT.
constexpr double kSundayMidnight = 2451545.5;
constexpr double kHair = 1e-7;  // days, under 9 ms

class DayDivisions : public ::testing::Test {
protected:
    void SetUp() override { Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context); }
    void TearDown() override { Zodrel_CloseEx(&context); }

    // A day that began at `sunrise` on the date of `midnight` (local 00:00 as a
    // UT Julian day, zone 0), with the given sunset and next sunrise, seen at
    // `hoursAfterMidnight` (may pass 24).
    void Day(double midnight, int vedicWeekday, double sunrise, double sunset,
             double nextSunrise, double hoursAfterMidnight) {
        context.timeZone = 0.0;
        context.sunrise = sunrise;
        context.sunset = sunset;
        context.nextSunrise = nextSunrise;
        context.vedicWeekday = vedicWeekday;
        context.localTime = std::fmod(hoursAfterMidnight, 24.0);
        context.julianDayUT = midnight + hoursAfterMidnight / 24.0;
        context.julianDayLocal = context.julianDayUT;
        const double rise = midnight + sunrise / 24.0;
        const double set = midnight + sunset / 24.0;
        const double next = midnight + 1.0 + nextSunrise / 24.0;
        for (int k = 0; k <= 12; ++k) {
            if (k < 12) context.horaTable[k] = rise + k * (set - rise) / 12;
            context.horaTable[12 + k] = set + k * (next - set) / 12;
        }
        for (int k = 0; k <= 8; ++k) {
            if (k < 8) context.kaalaTable[k] = rise + k * (set - rise) / 8;
            context.kaalaTable[8 + k] = set + k * (next - set) / 8;
        }
        for (int k = 0; k <= 30; ++k) context.muhurtaTable[k] = rise + k * (next - rise) / 30;
        // An hour is no binary fraction of a day: keep each boundary a few
        // milliseconds late so that the truncating clock shows its own second.
        for (double *entry = context.horaTable; entry < context.horaTable + 25; ++entry)
            *entry += kHair;
        for (double *entry = context.muhurtaTable; entry < context.muhurtaTable + 31; ++entry)
            *entry += kHair;
    }

    // A 06:00-18:00 day, next sunrise 06:00, with 0 = Monday .. 6 = Sunday.
    void EvenDay(int vedicWeekday, double hoursAfterMidnight) {
        Day(kSundayMidnight, vedicWeekday, 6.0, 18.0, 6.0, hoursAfterMidnight);
    }

    std::string Text(Getter get) {
        char text[ZODREL_TEXT_SIZE];
        std::memset(text, 'x', sizeof text);
        get(&context, text);
        return text;
    }

    AlmanacContext context{};
};

TEST_F(DayDivisions, WeekLordFollowsTheVedicWeekdayAroundSunrise) {
    // 1 January 2000 was a Saturday: before its 07:00 sunrise the day is still
    // Friday's.
    const struct {
        double localTime;
        const char *lord;
    } cases[] = {{5.0, "Venus"}, {6.99, "Venus"}, {7.0, "Saturn"}, {12.0, "Saturn"}};
    for (const auto &c : cases) {
        context.julianDayLocal = 2451544.5 + c.localTime / 24.0;
        context.localTime = c.localTime;
        context.sunrise = 7.0;
        context.vedicWeekday = Zodrel_GetVedicWeekday(&context);
        EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), c.lord) << c.localTime;
    }
}

TEST_F(DayDivisions, WeekLordOfEveryDayAndOfAWeekdayOutOfRange) {
    const char *lords[] = {"Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Sun"};
    for (int w = 0; w < 7; ++w) {
        context.vedicWeekday = w;
        EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), lords[w]);
    }
    // A caller's nonsense is wrapped into the week, never read past the table.
    context.vedicWeekday = 13;
    EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), "Sun");
    context.vedicWeekday = -1;
    EXPECT_EQ(Text(Zodrel_GetVedicWeekLord), "Sun");
}

TEST_F(DayDivisions, KalamsOfEveryWeekdayOnA0600To1800Day) {
    // The kalams as every almanac prints them for a 06:00-18:00 day.
    const struct {
        int weekday;
        const char *rahu, *yama, *gulika;
    } cases[] = {
        {6, "16:30:00 to 18:00:00", "12:00:00 to 13:30:00", "15:00:00 to 16:30:00"},  // Sun
        {0, "07:30:00 to 09:00:00", "10:30:00 to 12:00:00", "13:30:00 to 15:00:00"},  // Mon
        {1, "15:00:00 to 16:30:00", "09:00:00 to 10:30:00", "12:00:00 to 13:30:00"},  // Tue
        {2, "12:00:00 to 13:30:00", "07:30:00 to 09:00:00", "10:30:00 to 12:00:00"},  // Wed
        {3, "13:30:00 to 15:00:00", "06:00:00 to 07:30:00", "09:00:00 to 10:30:00"},  // Thu
        {4, "10:30:00 to 12:00:00", "15:00:00 to 16:30:00", "07:30:00 to 09:00:00"},  // Fri
        {5, "09:00:00 to 10:30:00", "13:30:00 to 15:00:00", "06:00:00 to 07:30:00"},  // Sat
    };
    for (const auto &c : cases) {
        EvenDay(c.weekday, 10.0);
        EXPECT_EQ(Text(Zodrel_GetRahuKalam), c.rahu) << c.weekday;
        EXPECT_EQ(Text(Zodrel_GetYamaKalam), c.yama) << c.weekday;
        EXPECT_EQ(Text(Zodrel_GetGulikaKalam), c.gulika) << c.weekday;
    }
}

TEST_F(DayDivisions, KalamBoundariesAreTruncatedToTheSecond) {
    EvenDay(6, 10.0);
    context.kaalaTable[7] = kSundayMidnight + (16.5 - 0.1 / 3600) / 24;
    EXPECT_EQ(Text(Zodrel_GetRahuKalam), "16:29:59 to 18:00:00");
    EXPECT_EQ(Text(Zodrel_GetGulikaKalam), "15:00:00 to 16:29:59");
}

TEST_F(DayDivisions, KalamsInAnEasternZoneReadTheLocalClock) {
    // The same Sunday with the clock 5:30 ahead: the tables stay UT.
    EvenDay(6, 10.0);
    for (int k = 0; k < ZODREL_KAALA_TABLE_SIZE; ++k) context.kaalaTable[k] -= 5.5 / 24;
    context.timeZone = 5.5;
    EXPECT_EQ(Text(Zodrel_GetRahuKalam), "16:30:00 to 18:00:00");
}

// Chaldean order, the round that every hora takes.
const char *const kChaldean[] = {"Saturn", "Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon"};

int ChaldeanIndex(const std::string &lord) {
    for (int i = 0; i < 7; ++i)
        if (lord == kChaldean[i]) return i;
    return -1;
}

std::string LordOf(const std::string &text) { return text.substr(0, text.find(" till ")); }

TEST_F(DayDivisions, HorasOfEveryDayStartWithTheDayLordAndRunTheChaldeanRound) {
    const char *dayLords[] = {"Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Sun"};
    for (int w = 0; w < 7; ++w) {
        int previous = -1;
        for (int k = 0; k < 24; ++k) {
            // Mid hora k: horas are an hour long on this day.
            EvenDay(w, 6.5 + k);
            const std::string text = Text(Zodrel_GetHora);
            const int lord = ChaldeanIndex(LordOf(text));
            ASSERT_GE(lord, 0) << text;
            if (k == 0) EXPECT_EQ(LordOf(text), dayLords[w]);
            else EXPECT_EQ(lord, (previous + 1) % 7) << "weekday " << w << " hora " << k;
            previous = lord;
            char end[16];
            std::snprintf(end, sizeof end, " till %02d:00:00", (7 + k) % 24);
            EXPECT_EQ(text.substr(text.find(" till ")), end);
        }
        // The hora after the last is the next day's first.
        EXPECT_EQ(kChaldean[(previous + 1) % 7], std::string(dayLords[(w + 1) % 7]));
    }
}

TEST_F(DayDivisions, HorasNamedForSundayAndMonday) {
    EvenDay(6, 6.5);
    EXPECT_EQ(Text(Zodrel_GetHora), "Sun till 07:00:00");
    EvenDay(6, 8.5);
    EXPECT_EQ(Text(Zodrel_GetHora), "Mercury till 09:00:00");
    EvenDay(6, 18.5);
    EXPECT_EQ(Text(Zodrel_GetHora), "Jupiter till 19:00:00");
    EvenDay(0, 6.5);
    EXPECT_EQ(Text(Zodrel_GetHora), "Moon till 07:00:00");
}

TEST_F(DayDivisions, KaalasOfMondayAndSunday) {
    const char *monday[] = {"Moon", "Rahu", "Sun", "Mars", "Jupiter", "Mercury", "Venus", "Saturn"};
    const char *sunday[] = {"Sun", "Mars", "Jupiter", "Mercury", "Venus", "Saturn", "Moon", "Rahu"};
    for (int k = 0; k < 8; ++k) {
        const double mid = 6.0 + 1.5 * k + 0.75;
        char expected[64];
        const int end = static_cast<int>(6.0 + 1.5 * (k + 1));
        const char *endMinutes = (k % 2 == 0) ? "30" : "00";
        EvenDay(0, mid);
        std::snprintf(expected, sizeof expected, "%s till %02d:%s:00", monday[k], end, endMinutes);
        EXPECT_EQ(Text(Zodrel_GetKaala), expected) << k;
        EvenDay(6, mid);
        std::snprintf(expected, sizeof expected, "%s till %02d:%s:00", sunday[k], end, endMinutes);
        EXPECT_EQ(Text(Zodrel_GetKaala), expected) << k;
    }
    EvenDay(0, 18.5);
    EXPECT_EQ(Text(Zodrel_GetKaala), "Moon till 19:30:00");
    // The last part of the night ends at the next sunrise.
    EvenDay(0, 29.0);
    EXPECT_EQ(Text(Zodrel_GetKaala), "Saturn till 06:00:00");
}

TEST_F(DayDivisions, KaalaOutsideEveryPartTakesTheNamedFallback) {
    // Clock hours say daytime, the tables a moment past the night: the first
    // night part by day, the last night part by night.
    EvenDay(6, 10.0);
    context.julianDayUT = context.kaalaTable[16] + 1.0;
    EXPECT_EQ(Text(Zodrel_GetKaala), "Sun till 19:30:00");
    context.localTime = 20.0;
    EXPECT_EQ(Text(Zodrel_GetKaala), "Rahu till 06:00:00");
}

TEST_F(DayDivisions, MuhurtaByTheClockEndByTheTable) {
    EvenDay(6, 8.0);
    EXPECT_EQ(Text(Zodrel_GetMuhurta), "Mitra (Anuradha) till 08:24:00");
    // Before sunrise: the day that began at the previous sunrise.
    EvenDay(6, 29.0);
    EXPECT_EQ(Text(Zodrel_GetMuhurta), "Tvashtri/Tayasthur (Chitra) till 05:12:00");
    EvenDay(6, 6.01);
    EXPECT_EQ(Text(Zodrel_GetMuhurta), "Rudra (Aridra) till 06:48:00");
    EvenDay(6, 29.99);
    EXPECT_EQ(Text(Zodrel_GetMuhurta), "Maruta/Samdram (Swati) till 06:00:00");
}

TEST_F(DayDivisions, MuhurtaIndexStaysInsideTheTablesWhateverTheSunEvents) {
    struct {
        double sunrise, nextSunrise, localTime;
        const char *name;
    } cases[] = {
        {6.0, -16.0, 8.0, "Maruta/Samdram (Swati)"},  // a 2 h day, 2 h passed: 30
        {6.0, -18.0, 8.0, "Maruta/Samdram (Swati)"},  // a day of no length: infinite
        {6.0, -30.0, 8.0, "Rudra (Aridra)"},          // negative length: negative
        {6.0, NAN, 8.0, "Rudra (Aridra)"},            // NaN counts as the first
    };
    for (const auto &c : cases) {
        EvenDay(6, 8.0);
        context.sunrise = c.sunrise;
        context.nextSunrise = c.nextSunrise;
        context.localTime = c.localTime;
        const std::string text = Text(Zodrel_GetMuhurta);
        EXPECT_EQ(text.substr(0, text.find(" till ")), c.name) << c.nextSunrise;
    }
}

TEST_F(DayDivisions, MomentOutsideTheTablesTakesTheLastParts) {
    EvenDay(6, 10.0);
    context.julianDayUT = context.horaTable[24] + 0.5;
    EXPECT_EQ(Text(Zodrel_GetHora), "Mercury till 06:00:00");
    EXPECT_EQ(Text(Zodrel_GetMuhurta).substr(Text(Zodrel_GetMuhurta).find(" till ")),
              " till 06:00:00");
}

}  // namespace
