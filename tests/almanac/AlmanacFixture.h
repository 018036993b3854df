// A record prepared on the test ephemeris before each test and closed after
// it. Base is ::testing::Test, or TestWithParam for parameterised cases.
#pragma once

#include "AlmanacRecord.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cctype>
#include <string>

template <class Base = ::testing::Test>
class PreparedRecordOn : public Base {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Zodrel_CloseEx(&c); }

    // Closing Swiss Ephemeris forgets the sidereal mode: a fixture that sets
    // siderealMode has it set again after every preparation.
    void Prepare(const char *ephemeris = ZODREL_TEST_EPHE_DIR) {
        Zodrel_InitializeEx(ephemeris, &c);
        ASSERT_NE(c.horaTable, nullptr);
        if (siderealMode >= 0) swe_set_sid_mode(siderealMode, 0, 0);
    }
    void Reprepare(const char *ephemeris = ZODREL_TEST_EPHE_DIR) {
        Zodrel_CloseEx(&c);
        Prepare(ephemeris);
    }

    void Calculate(const record::Place &place, const record::Zodiac &zodiac, int year,
                   int month, int day, double localTime) {
        record::Calculate(c, place, zodiac, year, month, day, localTime);
    }

    int siderealMode = -1;
    AlmanacContext c{};
};

using PreparedRecord = PreparedRecordOn<>;

// A parameterised case's name from its description, for the test's name
// (letters, digits and '_' only): every run of other characters becomes one
// '_', so "2026-12-09 06:00 Amavasya, Naga" names 2026_12_09_06_00_Amavasya_Naga.
inline std::string CaseName(const char *description) {
    std::string name;
    for (const char *p = description; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}
