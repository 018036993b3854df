// Graha lines and Ketu for longitudes the ephemeris will not hand out on
// demand: exact values, the edges of the nakshatra and sign tables, and
// values outside [0, 360).
#include "internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Fixture: each test gets a freshly zeroed record prepared on the test ephemeris folder and closed
// afterwards, and the tests expect its text buffers to start empty.
class GrahaLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&c, 0, sizeof c);
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
        // A fatal failure in SetUp keeps the test body from running on an unprepared record.
        ASSERT_TRUE(zodrel::IsPrepared(&c));
    }
    void TearDown() override { Zodrel_CloseEx(&c); }
    // Formats one body's line into that body's buffer in the record and returns a copy of its
    // text.
    std::string Line(int body, double longitude, double speed) {
        zodrel::FormatPlanetText(body, longitude, speed, c);
        return c.planetText[body];
    }
    AlmanacContext c;
};

struct LineCase {
    int body;
    double longitude, speed;
    const char *expected;
};

TEST_F(GrahaLine, ZodiacTextMarkNakshatraAndPada) {
    // Each case is body, longitude, speed and expected text. "R" follows the seconds only for a
    // negative speed on bodies other than 10 and 11. Longitudes of 360 and above, negative ones
    // and NaN all read as 0° Aries.
    const LineCase cases[] = {
        {0, 0.5, 1.0, "00\xB0 Ar 30'00\"   Ashvini  1P"},
        {4, 0.5, -0.1, "00\xB0 Ar 30'00\"R  Ashvini  1P"},      // retrograde Mars
        {10, 0.5, -0.05, "00\xB0 Ar 30'00\"   Ashvini  1P"},    // Rahu: never marked
        {11, 0.5, -0.05, "00\xB0 Ar 30'00\"   Ashvini  1P"},    // Ketu: never marked
        {1, 13.333333333333334, 13.0, "13\xB0 Ar 20'00\"   Bharani  1P"},
        {1, 3.3333333333333335, 13.0, "03\xB0 Ar 20'00\"   Ashvini  2P"},
        {2, 13.3333, 1.0, "13\xB0 Ar 20'00\"   Ashvini  4P"},     // rounds up, still Ashvini
        {6, 359.99, -0.01, "29\xB0 Pi 59'24\"R  Revati 4P"},     // "Revati": one blank
        {11, 360.0, 0.0, "00\xB0 Ar 00'00\"   Ashvini  1P"},     // Ketu opposite Rahu at 180
        {3, 720.0, 1.0, "00\xB0 Ar 00'00\"   Ashvini  1P"},      // outside [0, 360): 0
        {5, -10.0, 1.0, "00\xB0 Ar 00'00\"   Ashvini  1P"},
        {5, NAN, 1.0, "00\xB0 Ar 00'00\"   Ashvini  1P"},
    };
    // Several cases share a text, so the trace names the longitude of a failing one.
    for (const LineCase &k : cases) {
        SCOPED_TRACE(k.longitude);
        EXPECT_EQ(Line(k.body, k.longitude, k.speed), k.expected);
    }
}

TEST_F(GrahaLine, EveryNakshatraAndPadaAtItsMiddle) {
    for (int n = 0; n < 27; ++n) {
        for (int p = 1; p <= 4; ++p) {
            // Example: n = 1, p = 2 gives 13.333 + 1.5 × 3.333 = 18.333°, the middle of Bharani's
            // second pada and away from the rounding at its edges.
            const double longitude = n * (360.0 / 27) + (p - 0.5) * (360.0 / 108);
            const std::string line = Line(0, longitude, 1.0);
            // The table's names already carry their trailing blank, so this expects two blanks
            // before the pada, or one after Revati.
            const std::string tail = std::string(zodrel::NakshatraNames[n]) + " " +
                                     std::to_string(p) + "P";
            ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << longitude;
        }
    }
}

// Formatting body 3 leaves every other buffer empty, and body numbers -1 and the count change no
// buffer at all.
TEST_F(GrahaLine, WritesOnlyItsOwnBuffer) {
    Line(3, 100.0, 1.0);
    for (int b = 0; b < ZODREL_PLANET_TEXT_COUNT; ++b) {
        if (b != 3) {
            EXPECT_EQ(c.planetText[b][0], '\0') << b;
        }
    }
    // No buffer of that number: nothing written anywhere.
    zodrel::FormatPlanetText(-1, 200.0, 1.0, c);
    zodrel::FormatPlanetText(ZODREL_PLANET_TEXT_COUNT, 200.0, 1.0, c);
    EXPECT_EQ(Line(3, 100.0, 1.0), c.planetText[3]);
    for (int b = 0; b < ZODREL_PLANET_TEXT_COUNT; ++b) {
        if (b != 3) {
            EXPECT_EQ(c.planetText[b][0], '\0') << b;
        }
    }
}

// Ketu is Rahu plus 180, kept in [0, 360] with 360 itself allowed: Rahu 180 gives 360, and Rahu
// 359.5 gives 179.5.
TEST(Ketu, OppositeRahuInZeroToThreeSixtyInclusive) {
    const struct {
        double rahu, ketu;
    } cases[] = {{200.0, 20.0}, {100.0, 280.0}, {180.0, 360.0}, {0.0, 180.0}, {359.5, 179.5}};
    for (const auto &k : cases) EXPECT_DOUBLE_EQ(zodrel::KetuFromRahu(k.rahu), k.ketu) << k.rahu;
}

TEST(NakshatraNames, EveryNameButRevatiEndsInOneBlank) {
    // Each of the first 26 names ends in exactly one blank: the last character is a blank and the
    // one before it is not.
    for (int n = 0; n < 26; ++n) {
        const std::string name = zodrel::NakshatraNames[n];
        EXPECT_EQ(name.back(), ' ') << name;
        EXPECT_NE(name[name.size() - 2], ' ') << name;
    }
    EXPECT_STREQ(zodrel::NakshatraNames[26], "Revati");
}

}  // namespace
