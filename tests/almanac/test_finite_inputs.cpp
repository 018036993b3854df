// Inputs that are not numbers, or name no date, reach no Swiss Ephemeris
// search: NaN in the zone or the clock crashed inside swe_calc (the mean
// node) before. Run under the sanitizers too.
#include "AlmanacFixture.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

// The nakshatra getter takes the longitude apart; null records must stay safe to pass.
void Nakshatra(AlmanacContext *c, char *text) {
    Zodrel_GetMoonsNakshatra(c ? c->moonLongitude : 0.0, c, text);
}

struct NamedGetter {
    const char *name;
    Getter get;
};

// Every text getter that reads a record.
const NamedGetter kGetters[] = {
    {"GetTidhi", Zodrel_GetTidhi},
    {"GetTidhiTatva", Zodrel_GetTidhiTatva},
    {"GetYoga", Zodrel_GetYoga},
    {"GetKarana", Zodrel_GetKarana},
    {"GetMoonsNakshatra", Nakshatra},
    {"GetVedicWeekLord", Zodrel_GetVedicWeekLord},
    {"GetRahuKalam", Zodrel_GetRahuKalam},
    {"GetYamaKalam", Zodrel_GetYamaKalam},
    {"GetGulikaKalam", Zodrel_GetGulikaKalam},
    {"GetHora", Zodrel_GetHora},
    {"GetKaala", Zodrel_GetKaala},
    {"GetMuhurta", Zodrel_GetMuhurta},
    {"GetLunarMonth", Zodrel_GetLunarMonth},
    {"GetSolarMonth", Zodrel_GetSolarMonth},
    {"GetNityaDevi", Zodrel_GetNityaDevi},
    {"GetNityaDeviMantra", Zodrel_GetNityaDeviMantra},
    {"GetChandraKala", Zodrel_GetChandraKala},
    {"GetVedicYear", Zodrel_GetVedicYear},
    {"GetAyanamsha", Zodrel_GetAyanamsha},
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Input {
    const char *name;
    double AlmanacContext::*field;
    bool namesTheDate;  // zone and clock make the date; the place does not
};

const Input kInputs[] = {
    {"timeZone", &AlmanacContext::timeZone, true},
    {"localTime", &AlmanacContext::localTime, true},
    {"longitude", &AlmanacContext::longitude, false},
    {"latitude", &AlmanacContext::latitude, false},
    {"altitude", &AlmanacContext::altitude, false},
};

class FiniteInputs : public PreparedRecord {
protected:

    // Bangalore, 7 May 2024 06:00, calculated and read once, so that every
    // output and cache holds something before the hostile input.
    void Calculated() {
        Calculate({5.5, 77.58, 12.97}, record::kTropical, 2024, 5, 7, 6.0);
        ASSERT_NE(c.julianDayUT, 0.0);
        for (const NamedGetter &g : kGetters) g.get(&c, text);
    }

    void ExpectCleared(const std::string &what) {
        for (double v : {c.julianDayUT, c.julianDayLocal, c.ugadiJulianDay, c.siderealTime,
                         c.trueLocalTime, c.sunrise, c.sunset, c.nextSunrise, c.sunriseJulianDay,
                         c.sunLongitude, c.moonLongitude, c.marsLongitude, c.mercuryLongitude,
                         c.jupiterLongitude, c.venusLongitude, c.saturnLongitude, c.rahuLongitude,
                         c.ketuLongitude})
            EXPECT_EQ(v, 0.0) << what;
        EXPECT_EQ(c.weekday, 0) << what;
        EXPECT_EQ(c.vedicWeekday, 0) << what;
        // A refused calculation holds no day: no hours have passed in it.
        double daytime = -1.0;
        EXPECT_EQ(Zodrel_GetHoursSinceSunrise(&c, &daytime), 0.0) << what;
        EXPECT_EQ(daytime, 0.0) << what;
        for (int i = 0; i < ZODREL_HORA_TABLE_SIZE; ++i) EXPECT_EQ(c.horaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_KAALA_TABLE_SIZE; ++i) EXPECT_EQ(c.kaalaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_MUHURTA_TABLE_SIZE; ++i) EXPECT_EQ(c.muhurtaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i) EXPECT_STREQ(c.planetText[i], "") << what;
        for (const NamedGetter &g : kGetters) {
            std::fill_n(text, ZODREL_TEXT_SIZE, 'x');
            g.get(&c, text);
            EXPECT_EQ(std::string(text, ZODREL_TEXT_SIZE), std::string(ZODREL_TEXT_SIZE, '\0'))
                << what << ", " << g.name;
        }
    }

    char text[ZODREL_TEXT_SIZE] = {};
};

TEST_F(FiniteInputs, NonFiniteInputsLeaveTheRecordCleared) {
    for (const Input &input : kInputs)
        for (double value : {kNaN, kInf, -kInf}) {
            Calculated();
            c.*input.field = value;
            Zodrel_CalculateBasicInfoParameters(&c);
            ExpectCleared(std::string(input.name) + " = " + std::to_string(value));
            EXPECT_EQ(Zodrel_GetUgadiUT(&c), 0.0);
        }
}

// A record written by hand, without a kept day: its clock hours decide, and
// hours that are no clock reading give no hours at all.
TEST(HoursSinceSunrise, AHandWrittenRecordGivesItsClockHoursNeverBelowZero) {
    const struct {
        double localTime, sunrise, sunset;
        double since, daytime;
    } cases[] = {
        {8.0, 6.0, 18.0, 2.0, 12.0},
        {5.0, 6.0, 18.0, 23.0, 12.0},   // before sunrise: the day began yesterday
        {1.0, 6.0, 2.0, 19.0, 20.0},    // a sunset after local midnight
        {-30.0, 6.0, 18.0, 12.0, 12.0}, // a clock outside the day, still not below 0
        {kNaN, 6.0, 18.0, 0.0, 0.0},
        {8.0, kNaN, 18.0, 0.0, 0.0},
        {8.0, 6.0, kNaN, 2.0, 0.0},
        {kInf, 6.0, 18.0, 0.0, 0.0},
        {8.0, 0.0, 18.0, 0.0, 0.0},     // no sunrise in (0, 24]: no day
        {8.0, 30.0, 18.0, 0.0, 0.0},
    };
    for (const auto &k : cases) {
        AlmanacContext c;
        std::memset(&c, 0, sizeof c);
        c.localTime = k.localTime;
        c.sunrise = k.sunrise;
        c.sunset = k.sunset;
        double daytime = -1.0;
        EXPECT_EQ(Zodrel_GetHoursSinceSunrise(&c, &daytime), k.since)
            << k.localTime << " " << k.sunrise << " " << k.sunset;
        EXPECT_EQ(daytime, k.daytime) << k.localTime << " " << k.sunrise << " " << k.sunset;
    }
    EXPECT_EQ(Zodrel_GetHoursSinceSunrise(nullptr, nullptr), 0.0);
}

// 1e300 hours of zone or clock, or a year far beyond the ephemeris, names no
// date; 1e300 degrees or metres of place still name the date, and the
// calculation gives finite values and texts without "nan".
TEST_F(FiniteInputs, HugeInputsNameNoDateOrStayFinite) {
    for (const Input &input : kInputs)
        for (double value : {1e300, -1e300}) {
            const std::string what = std::string(input.name) + " = " + std::to_string(value);
            Calculated();
            c.*input.field = value;
            Zodrel_CalculateBasicInfoParameters(&c);
            if (input.namesTheDate) {
                ExpectCleared(what);
                continue;
            }
            EXPECT_GT(c.julianDayUT, 2460000.0) << what;
            for (double v : {c.sunrise, c.sunset, c.nextSunrise, c.siderealTime, c.trueLocalTime})
                EXPECT_TRUE(std::isfinite(v)) << what;
            for (const NamedGetter &g : kGetters) {
                g.get(&c, text);
                EXPECT_EQ(std::string(text).find("nan"), std::string::npos)
                    << what << ", " << g.name << ": " << text;
            }
        }
    for (int year : {-2000000000, 2000000000, 40000}) {
        Calculated();
        c.year = year;
        Zodrel_CalculateBasicInfoParameters(&c);
        ExpectCleared("year " + std::to_string(year));
    }
}

// After the hostile input a usable one calculates as a fresh record does.
TEST_F(FiniteInputs, UsableInputsAfterwardsCalculateAgain) {
    Calculated();
    char before[ZODREL_TEXT_SIZE];
    Zodrel_GetTidhi(&c, before);
    c.timeZone = kNaN;
    Zodrel_CalculateBasicInfoParameters(&c);
    Calculated();
    Zodrel_GetTidhi(&c, text);
    EXPECT_STREQ(text, before);
    EXPECT_STRNE(c.planetText[0], "");
    EXPECT_NE(c.ugadiJulianDay, 0.0);
}

// A getter writes its line over a buffer cleared to the end, and on a record
// that is not prepared, or no record, leaves the whole buffer cleared.
TEST_F(FiniteInputs, EveryTextGetterClearsTheWholeBufferAndSkipsAnUnpreparedRecord) {
    Calculated();
    AlmanacContext unprepared{};
    const std::string clear(ZODREL_TEXT_SIZE, '\0');
    for (const NamedGetter &g : kGetters) {
        std::fill_n(text, ZODREL_TEXT_SIZE, 'x');
        g.get(&c, text);
        const size_t length = std::strlen(text);
        EXPECT_GT(length, 0u) << g.name;
        EXPECT_EQ(std::string(text + length, ZODREL_TEXT_SIZE - length), clear.substr(length))
            << g.name << " left bytes after its line";
        for (AlmanacContext *record : {&unprepared, static_cast<AlmanacContext *>(nullptr)}) {
            std::fill_n(text, ZODREL_TEXT_SIZE, 'x');
            g.get(record, text);
            EXPECT_EQ(std::string(text, ZODREL_TEXT_SIZE), clear)
                << g.name << (record ? " on an unprepared record" : " without a record");
        }
        g.get(&c, nullptr);
    }
    EXPECT_EQ(Zodrel_GetUgadiUT(nullptr), 0.0);
    EXPECT_EQ(Zodrel_GetUgadiUT(&unprepared), 0.0);
}

}  // namespace
