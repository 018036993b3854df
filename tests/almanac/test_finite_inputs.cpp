// Inputs that are not numbers, or name no date, reach no Swiss Ephemeris
// search: NaN in the zone or the clock crashed inside swe_calc (the mean
// node) before. Run under the sanitizers too.
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

void Nakshatra(AlmanacContext *c, char *text) { Zodrel_GetMoonsNakshatra(c->moonLongitude, c, text); }

const Getter kGetters[] = {
    Zodrel_GetTidhi,       Zodrel_GetTidhiTatva,   Zodrel_GetYoga,         Zodrel_GetKarana,
    Nakshatra,             Zodrel_GetVedicWeekLord, Zodrel_GetRahuKalam,    Zodrel_GetYamaKalam,
    Zodrel_GetGulikaKalam, Zodrel_GetHora,         Zodrel_GetKaala,        Zodrel_GetMuhurta,
    Zodrel_GetLunarMonth,  Zodrel_GetSolarMonth,   Zodrel_GetNityaDevi,    Zodrel_GetNityaDeviMantra,
    Zodrel_GetChandraKala, Zodrel_GetVedicYear,    Zodrel_GetAyanamsha,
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

class FiniteInputs : public ::testing::Test {
protected:
    void SetUp() override { Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c); }
    void TearDown() override { Zodrel_CloseEx(&c); }

    // Bangalore, 7 May 2024 06:00, calculated and read once, so that every
    // output and cache holds something before the hostile input.
    void Calculated() {
        c.timeZone = 5.5;
        c.longitude = 77.58;
        c.latitude = 12.97;
        c.altitude = 0.0;
        c.year = 2024;
        c.month = 5;
        c.day = 7;
        c.localTime = 6.0;
        c.epheFlags = ZODREL_FLAGS_TROPICAL;
        Zodrel_CalculateBasicInfoParameters(&c);
        ASSERT_NE(c.julianDayUT, 0.0);
        for (Getter get : kGetters) get(&c, text);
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
        for (int i = 0; i < ZODREL_HORA_TABLE_SIZE; ++i) EXPECT_EQ(c.horaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_KAALA_TABLE_SIZE; ++i) EXPECT_EQ(c.kaalaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_MUHURTA_TABLE_SIZE; ++i) EXPECT_EQ(c.muhurtaTable[i], 0.0) << what;
        for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i) EXPECT_STREQ(c.planetText[i], "") << what;
        for (Getter get : kGetters) {
            std::fill_n(text, ZODREL_TEXT_SIZE, 'x');
            get(&c, text);
            EXPECT_EQ(std::string(text, ZODREL_TEXT_SIZE), std::string(ZODREL_TEXT_SIZE, '\0'))
                << what;
        }
    }

    AlmanacContext c{};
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
            for (Getter get : kGetters) {
                get(&c, text);
                EXPECT_EQ(std::string(text).find("nan"), std::string::npos) << what << ": " << text;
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

}  // namespace
