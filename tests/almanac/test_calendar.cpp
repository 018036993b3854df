// Samvatsara, nitya devi and mantra, chandra kala, solar month and ayanamsha
// on records whose fields are written directly.
#include "ephemeris.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

class Calendar : public ::testing::Test {
protected:
    // Each test gets a context initialised from the test ephemeris directory and closed
    // afterwards, so fields written directly in one test never reach the next.
    void SetUp() override { Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context); }
    void TearDown() override { Zodrel_CloseEx(&context); }

    // The buffer is filled with 'x' before the getter runs, so the returned string ends only where
    // the getter wrote a NUL; an empty result means a NUL was written at the first byte.
    std::string Text(Getter get) {
        char text[ZODREL_TEXT_SIZE];
        std::memset(text, 'x', sizeof text);
        get(&context, text);
        return text;
    }

    // Sun and Moon placed so that the tithi index is `tithi`.
    void Tithi(int tithi) {
        // Elongation is 12 * tithi + 6, the middle of the wanted tithi. For tithi 29 the Moon sits
        // at fmod(454, 360) = 94, so Moon minus Sun is -6, which is 354 degrees, tithi 29.
        context.sunLongitude = 100.0;
        context.moonLongitude = std::fmod(100.0 + 12.0 * tithi + 6.0, 360.0);
    }

    // Value-initialised, so every field that initialisation does not set starts at zero.
    AlmanacContext context{};
};

TEST_F(Calendar, SamvatsaraChangesAtUgadi) {
    const double ugadi = 2454556.5;  // any Julian day: only the order matters
    // The table spans a 60-year cycle: 1867, 1927 and 1987 after Ugadi all give Prabhava, and a
    // moment before Ugadi gives the previous year's name (1988 before equals 1987 after).
    const struct {
        int year;
        double local;  // the moment relative to Ugadi
        const char *name;
    } cases[] = {
        {2008, ugadi - 1, "Sarvajeeth"}, {2008, ugadi + 1, "Sarvadhaari"},
        {2008, ugadi, "Sarvadhaari"},    // Ugadi itself begins the new year
        {1987, ugadi + 1, "Prabhava"},   {1987, ugadi - 1, "Akshaya"},
        {1988, ugadi - 1, "Prabhava"},   {1926, ugadi + 1, "Akshaya"},
        {1927, ugadi + 1, "Prabhava"},   {1867, ugadi + 1, "Prabhava"},
        {2026, ugadi + 1, "Paraabhava "}, {2027, ugadi - 1, "Paraabhava "},
    };
    for (const auto &c : cases) {
        context.year = c.year;
        context.ugadiJulianDay = ugadi;
        context.julianDayLocal = c.local;
        EXPECT_EQ(Text(Zodrel_GetVedicYear), c.name) << c.year;
    }
}

TEST_F(Calendar, SamvatsaraWithoutUgadiCountsFromFirstJanuary) {
    context.year = 2008;
    // A zero Ugadi day is read as unknown; the 2008 name after Ugadi is expected on 1 January, so
    // the year counts from that day.
    context.ugadiJulianDay = 0.0;
    context.julianDayLocal = 2454467.0;  // 2008-01-01
    EXPECT_EQ(Text(Zodrel_GetVedicYear), "Sarvadhaari");
}

// Years from which a date follows stay in the table, before the epoch too;
// beyond the ephemeris' range no date follows and the line stays empty.
TEST_F(Calendar, SamvatsaraOfExtremeYearsStaysInTheTable) {
    for (int year : {-12000, 16000, 0, -1}) {
        context.year = year;
        context.ugadiJulianDay = 1.0;
        context.julianDayLocal = 0.0;
        EXPECT_FALSE(Text(Zodrel_GetVedicYear).empty()) << year;
    }
    // ugadiJulianDay and julianDayLocal keep the values from the loop above, so only the year
    // differs between the two loops.
    for (int year : {INT_MIN, INT_MAX, 30000}) {
        context.year = year;
        EXPECT_TRUE(Text(Zodrel_GetVedicYear).empty()) << year;
    }
}

TEST_F(Calendar, NityaDeviAndChandraKalaMirrorAcrossTheFortnights) {
    const char *devis[] = {"Kaameswari ",       "Bhaga Maalini ",        "Nitya Klinna ",
                           "Bherunda ",         "Vahni Vaasini ",        "Maha Vajreswari ",
                           "Shiva Dooti (Roudri) ", "Tvarita ",          "Kula Sundari ",
                           "Nitya ",            "Neela Pataaka ",        "Vijaya ",
                           "Sarva Mangala ",    "Jwaalaa Malini ",       "Chidroopa (Chitra) "};
    const char *kalas[] = {"Manada",  "Poosha", "Tusthi", "Pusthi", "Rati",
                           "Dhruti",  "Sasichini", "Chandrika", "Kanta", "Jyostna",
                           "Shree",   "Preeti", "Angada", "Poorna ", "Poornamrita"};
    // Tithi k and its mirror 29 - k must give the same devi and kala. For example, k = 0 checks
    // tithis 0 and 29, and k = 14 checks tithis 14 and 15.
    for (int k = 0; k < 15; ++k) {
        for (int tithi : {k, 29 - k}) {
            Tithi(tithi);
            EXPECT_EQ(Text(Zodrel_GetNityaDevi), devis[k]) << tithi;
            EXPECT_EQ(Text(Zodrel_GetChandraKala), kalas[k]) << tithi;
        }
    }
}

// Expected prefix and exact length of the mantra line for one tithi.
struct MantraShape {
    const char *opening;
    size_t length;
};

// Indexed by tithi 0 to 29. Entry i mirrors entry 29 - i except for the pairs 10/19 (142 vs 141),
// 12/17 (86 vs 85) and 14/15, which are checked separately below.
const MantraShape kMantras[30] = {
    {"(E) ", 124},     {"(AIE) ", 478},  {"(LA) ", 106},    {"(HREEM) ", 109}, {"(HA) ", 33},
    {"(SA) ", 111},    {"(KA) ", 90},    {"(HA) ", 57},     {"(LA) ", 89},     {"(HREEM) ", 116},
    {"(SA) ", 142},    {"(KA) ", 91},    {"(LA) ", 86},     {"(HREEM) ", 190}, {"(SHREEM) ", 83},
    {"(KA) ", 79},     {"(HREEM) ", 190}, {"(LA) ", 85},    {"(KA) ", 91},     {"(SA) ", 141},
    {"(HREEM) ", 116}, {"(LA) ", 89},    {"(HA) ", 57},     {"(KA) ", 90},     {"(SA) ", 111},
    {"(HA) ", 33},     {"(HREEM) ", 109}, {"(LA) ", 106},   {"(AIE) ", 478},   {"(E) ", 124},
};

// Edit distance 1 by deleting one letter of `longer`.
bool OneLetterLonger(const std::string &longer, const std::string &shorter) {
    // Skips the common prefix up to the first mismatch i, then requires the tails to match once
    // longer[i] is dropped, and that dropped character must be a letter. For example, "abcd"
    // against "abd" gives i = 2, "d" equals "d", and 'c' is a letter, so the result is true.
    if (longer.size() != shorter.size() + 1) return false;
    size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    return longer.compare(i + 1, std::string::npos, shorter, i, std::string::npos) == 0 &&
           std::isalpha(static_cast<unsigned char>(longer[i]));
}

TEST_F(Calendar, MantrasHaveTheirLengthsOpeningsAndMirrors) {
    std::string lines[30];
    for (int i = 0; i < 30; ++i) {
        Tithi(i);
        char text[ZODREL_TEXT_SIZE];
        std::memset(text, 'x', sizeof text);
        Zodrel_GetNityaDeviMantra(&context, text);
        // The buffer starts as 'x', so this holds only if the getter writes a NUL at the last byte
        // even for short mantras.
        ASSERT_EQ(text[ZODREL_TEXT_SIZE - 1], '\0') << i;
        lines[i] = text;
        EXPECT_EQ(lines[i].size(), kMantras[i].length) << i;
        EXPECT_EQ(lines[i].rfind(kMantras[i].opening, 0), 0u) << i << ": " << lines[i];
        // Words are separated by single blanks, never doubled or leading.
        EXPECT_EQ(lines[i].find("  "), std::string::npos) << i;
        // Only tithis 7, 13, 16 and 22, two mirrored pairs, end in a blank.
        const bool trailing = i == 7 || i == 13 || i == 16 || i == 22;
        EXPECT_EQ(lines[i].back() == ' ', trailing) << i;
        for (char ch : lines[i])
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '(' ||
                        ch == ')')
                << i << ": " << lines[i];
    }
    // Tithis 10, 12 and 14 are left out here because their mirrors differ, as the checks below
    // show.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13}) EXPECT_EQ(lines[29 - i], lines[i]) << i;
    EXPECT_NE(lines[14], lines[15]);
    // Tithis 14 and 15 differ only in their opening syllable.
    EXPECT_EQ(lines[14].substr(std::strlen("(SHREEM) ")), lines[15].substr(std::strlen("(KA) ")));
    EXPECT_TRUE(OneLetterLonger(lines[10], lines[19]));
    EXPECT_TRUE(OneLetterLonger(lines[12], lines[17]));
    // The longest line of the library fits its buffer with the NUL.
    EXPECT_LE(lines[1].size() + 1, static_cast<size_t>(ZODREL_TEXT_SIZE));
}

TEST_F(Calendar, SolarMonthIsTheRasiOfTheSun) {
    // Longitudes fall into 30-degree rasis: 29.999 gives Mesha and 30 gives Vrushabha. Negative
    // values map as their magnitude would (-15 like 15, -45 like 45), 360 wraps to Mesha, and NaN
    // gives Mesha.
    const struct {
        double sun;
        const char *rasi;
    } cases[] = {{359.9, "Meena"}, {0.0, "Mesha"},  {29.999, "Mesha"}, {30.0, "Vrushabha"},
                 {-15.0, "Mesha"}, {-45.0, "Vrushabha"}, {360.0, "Mesha"}, {NAN, "Mesha"}};
    for (const auto &c : cases) {
        context.sunLongitude = c.sun;
        EXPECT_EQ(Text(Zodrel_GetSolarMonth), c.rasi) << c.sun;
    }
}

TEST_F(Calendar, AyanamshaLine) {
    context.julianDayUT = 2460437.5;
    context.ayanamshaIndex = 0;
    EXPECT_EQ(Text(Zodrel_GetAyanamsha), "00\xB0 00' 00\"");
    // A negative index shows the same zero line as index 0.
    context.ayanamshaIndex = -3;
    EXPECT_EQ(Text(Zodrel_GetAyanamsha), "00\xB0 00' 00\"");

    // Lahiri was negative before the year 285; Swiss Ephemeris hands it over
    // brought into [0, 360). Shown without its sign, as the size it has.
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    context.ayanamshaIndex = 1;
    context.julianDayUT = 1721424.5;  // 1 January 1 (proleptic Gregorian)
    const double a = swe_get_ayanamsa(context.julianDayUT);
    // The raw value lies just below 360, so the expected 03 degrees can only be its distance below
    // 360, not the value itself.
    ASSERT_GT(a, 355.0);
    const std::string negative = Text(Zodrel_GetAyanamsha);
    EXPECT_EQ(negative.substr(0, 4), "03\xB0 ") << negative;
    EXPECT_EQ(negative.find('-'), std::string::npos);
}

}  // namespace
