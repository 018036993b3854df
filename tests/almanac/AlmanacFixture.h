// A record prepared on the test ephemeris before each test and closed after
// it. Base is ::testing::Test, or TestWithParam for parameterised cases.
#pragma once

#include "../CaseName.h"
#include "AlmanacRecord.h"

#include <gtest/gtest.h>
#include <swephexp.h>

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
