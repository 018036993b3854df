// The library record's owner: what it prepares, refreshes, stops and closes,
// held against a second record driven by the library's own calls.
#include "LibraryRecord.h"

#include "CGlobalSettings.h"
#include "ControlIds.h"
#include "FixedSettings.h"

#include <gtest/gtest.h>

namespace {

// Nothing of the library left in the record: its tables, buffers and caches.
void ExpectCleared(const AlmanacContext &context) {
    EXPECT_EQ(context.horaTable, nullptr);
    EXPECT_EQ(context.kaalaTable, nullptr);
    EXPECT_EQ(context.muhurtaTable, nullptr);
    EXPECT_EQ(context.planetText, nullptr);
    EXPECT_EQ(context.ugadiJulianDay, 0.0);
}

TEST(LibraryRecord, PreparesRefreshesAndStops) {
    display::LibraryRecord record;
    EXPECT_FALSE(record.IsPrepared());
    ExpectCleared(record.Context());

    CGlobalSettings settings = FixedMomentDefaults();
    record.Prepare(ZODREL_TEST_EPHE_DIR);
    ASSERT_TRUE(record.IsPrepared());
    const display::DisplayTexts texts = record.Refresh(settings);

    // The same refresh on a record prepared and closed by hand.
    AlmanacContext reference{};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &reference);
    const display::DisplayTexts expected = display::RefreshTexts(settings, reference);
    Zodrel_CloseEx(&reference);
    for (int i = 0; i < display::kFieldCount; ++i)
        EXPECT_EQ(texts[i], expected[i]) << display::kFields[i].name;
    EXPECT_EQ(texts[display::FieldIndex(mainwindow::IDC_DATE_LINE)], "07-May-2024");
    EXPECT_NE(record.Context().ugadiJulianDay, 0.0);

    record.Stop();
    EXPECT_FALSE(record.IsPrepared());
    EXPECT_FALSE(record.Timer().isActive());
    ExpectCleared(record.Context());

    // A cleared record closes again without harm, and prepares anew.
    record.Close();
    ExpectCleared(record.Context());
    record.Prepare(ZODREL_TEST_EPHE_DIR);
    EXPECT_TRUE(record.IsPrepared());
    EXPECT_EQ(record.Refresh(settings), texts);
}

}  // namespace
