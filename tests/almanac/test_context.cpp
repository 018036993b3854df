// The record's lifecycle: prepare, calculate, close, in every order the
// program can reach, checked field by field and (in the sanitizer build)
// for leaks and double frees.
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const AlmanacContext &c) {
    static const AlmanacContext zero = {};
    return std::memcmp(&c, &zero, sizeof c) == 0;
}

void WriteInputs(AlmanacContext &c) {
    c.timeZone = 5.5;
    c.longitude = 77.0 + 35.0 / 60.0;
    c.latitude = 12.0 + 59.0 / 60.0;
    c.year = 2024;
    c.month = 5;
    c.day = 7;
    c.hour = 6;
    c.localTime = 6.0;
    c.epheFlags = ZODREL_FLAGS_TROPICAL;
}

TEST(Lifecycle, PrepareClearsEveryFieldAndAllocatesZeroedTables) {
    AlmanacContext c;
    // Whatever the record held is overwritten, not freed: garbage pointers
    // must not reach free().
    std::memset(&c, 0x5A, sizeof c);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    ASSERT_NE(c.horaTable, nullptr);
    ASSERT_NE(c.kaalaTable, nullptr);
    ASSERT_NE(c.muhurtaTable, nullptr);
    ASSERT_NE(c.planetText, nullptr);

    AlmanacContext withoutPointers = c;
    withoutPointers.horaTable = withoutPointers.kaalaTable = withoutPointers.muhurtaTable = nullptr;
    withoutPointers.planetText = nullptr;
    EXPECT_TRUE(AllZero(withoutPointers));

    for (int k = 0; k < ZODREL_HORA_TABLE_SIZE; ++k) EXPECT_EQ(c.horaTable[k], 0.0);
    for (int k = 0; k < ZODREL_KAALA_TABLE_SIZE; ++k) EXPECT_EQ(c.kaalaTable[k], 0.0);
    for (int k = 0; k < ZODREL_MUHURTA_TABLE_SIZE; ++k) EXPECT_EQ(c.muhurtaTable[k], 0.0);
    for (int b = 0; b < ZODREL_PLANET_TEXT_COUNT; ++b) {
        ASSERT_NE(c.planetText[b], nullptr);
        for (int i = 0; i < ZODREL_TEXT_SIZE; ++i) ASSERT_EQ(c.planetText[b][i], 0);
        // Distinct buffers: writing one leaves the others alone.
        c.planetText[b][ZODREL_TEXT_SIZE - 1] = static_cast<char>(b + 1);
    }
    for (int b = 0; b < ZODREL_PLANET_TEXT_COUNT; ++b)
        EXPECT_EQ(c.planetText[b][ZODREL_TEXT_SIZE - 1], b + 1);
    Zodrel_CloseEx(&c);
    EXPECT_TRUE(AllZero(c));
}

TEST(Lifecycle, ClosingTwiceIsHarmless) {
    AlmanacContext c = {};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    WriteInputs(c);
    Zodrel_CalculateBasicInfoParameters(&c);
    Zodrel_CloseEx(&c);
    EXPECT_TRUE(AllZero(c));
    Zodrel_CloseEx(&c);
    EXPECT_TRUE(AllZero(c));
    // A record that was never prepared, zero-filled by its owner.
    AlmanacContext never = {};
    Zodrel_CloseEx(&never);
    EXPECT_TRUE(AllZero(never));
    Zodrel_CloseEx(nullptr);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, nullptr);
    Zodrel_Close();
    Zodrel_Close();
}

TEST(Lifecycle, PreparingAgainStartsWithEmptyCachesAndTheSameResults) {
    AlmanacContext c = {};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    WriteInputs(c);
    Zodrel_CalculateBasicInfoParameters(&c);
    const double sunrise = c.sunrise, moon = c.moonLongitude;
    const double lastHora = c.horaTable[24];
    char sunText[ZODREL_TEXT_SIZE];
    std::memcpy(sunText, c.planetText[0], sizeof sunText);
    // Caches as the getters would leave them.
    c.ugadiJulianDay = 2460410.0;
    c.lunarMonthCached = 1;
    c.nakshatraEnd = {1, 3, 0, 2460438.1};

    Zodrel_CloseEx(&c);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    EXPECT_EQ(c.ugadiJulianDay, 0.0);
    EXPECT_EQ(c.lunarMonthCached, 0);
    EXPECT_EQ(c.nakshatraEnd.valid, 0);
    EXPECT_EQ(c.nakshatraEnd.endJulianDay, 0.0);
    EXPECT_EQ(c.year, 0);  // the inputs too: the caller writes them again
    EXPECT_EQ(c.localTime, 0.0);

    WriteInputs(c);
    Zodrel_CalculateBasicInfoParameters(&c);
    EXPECT_EQ(c.sunrise, sunrise);
    EXPECT_EQ(c.moonLongitude, moon);
    EXPECT_EQ(c.horaTable[24], lastHora);
    EXPECT_STREQ(c.planetText[0], sunText);
    Zodrel_CloseEx(&c);
}

TEST(Lifecycle, ManyCyclesOnTwoRecords) {
    // Two records share Swiss Ephemeris; closing one closes it for both, and
    // the other reopens its files on its next calculation.
    AlmanacContext a = {}, b = {};
    for (int cycle = 0; cycle < 200; ++cycle) {
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &a);
        if (cycle % 2 == 0) Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &b);
        WriteInputs(a);
        a.localTime = 6.0 + (cycle % 12);
        Zodrel_CalculateBasicInfoParameters(&a);
        ASSERT_GT(a.sunLongitude, 46.0);
        ASSERT_NE(a.planetText[11][0], '\0');
        if (cycle % 2 == 0) {
            WriteInputs(b);
            Zodrel_CalculateBasicInfoParameters(&b);
            Zodrel_CloseEx(&b);
            ASSERT_TRUE(AllZero(b));
        }
        Zodrel_CloseEx(&a);
        ASSERT_TRUE(AllZero(a));
    }
}

TEST(Lifecycle, InitializeWithoutRecordTouchesNoRecord) {
    AlmanacContext c = {};
    Zodrel_Initialize(ZODREL_TEST_EPHE_DIR);
    EXPECT_TRUE(AllZero(c));
    // The calculation refuses a record that was never prepared.
    WriteInputs(c);
    const AlmanacContext before = c;
    Zodrel_CalculateBasicInfoParameters(&c);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    Zodrel_Close();
}

}  // namespace
