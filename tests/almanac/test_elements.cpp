// Tithi, nakshatra, yoga and karana: indices, names, text formats, the
// end-time caches and the bounds of the end-time scan, on records whose Sun
// and Moon are written directly.
#include "ephemeris.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kZone = 5.5;
// 2024-05-07 00:00 UT; the moment of most cases below.
constexpr double kMomentUT = 2460437.5;

long PositionCalls() { return zodrel::CallCounts().position; }

using Getter = void (*)(AlmanacContext *, char *);

void GetNakshatra(AlmanacContext *context, char *text) {
    Zodrel_GetMoonsNakshatra(context ? context->moonLongitude : 0.0, context, text);
}

struct ElementGetter {
    const char *name;
    Getter get;
    EndTimeCache AlmanacContext::*cache;
    int callsPerSample;  // position calls per sample of the scan
    double window;       // days after the moment searched for the next element
};

const ElementGetter kGetters[] = {
    {"tithi", Zodrel_GetTidhi, &AlmanacContext::tidhiEnd, 2, 2.0},
    {"nakshatra", GetNakshatra, &AlmanacContext::nakshatraEnd, 1, 2.0},
    {"yoga", Zodrel_GetYoga, &AlmanacContext::yogaEnd, 2, 2.0},
    {"karana", Zodrel_GetKarana, &AlmanacContext::karanaEnd, 2, 1.0},
};

// Most samples one scan may take: 72 hourly and 61 in each finer stage.
constexpr long kMaxSamples = 72 + 3 * 61;

class ElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context);
        context.timeZone = kZone;
        context.epheFlags = ZODREL_FLAGS_TROPICAL;
        SetMoment(kMomentUT);
    }
    void TearDown() override { Zodrel_CloseEx(&context); }

    void SetMoment(double julianDayUT) {
        context.julianDayUT = julianDayUT;
        context.julianDayLocal = julianDayUT + context.timeZone / 24.0;
    }
    void SetLongitudes(double sun, double moon) {
        context.sunLongitude = sun;
        context.moonLongitude = moon;
    }
    // Local-clock Julian day of a clock time on the moment's local date.
    double LocalClock(int dayOffset, double hours) const {
        int year, month, day;
        double h;
        swe_revjul(context.julianDayLocal, SE_GREG_CAL, &year, &month, &day, &h);
        return swe_julday(year, month, day, hours, SE_GREG_CAL) + dayOffset;
    }
    static void Fill(EndTimeCache &cache, int index, double endLocal) {
        cache.valid = 1;
        cache.index = index;
        cache.nextDay = 0;
        cache.endJulianDay = endLocal;
    }
    std::string Call(Getter get) {
        std::memset(text, 'x', sizeof text);
        get(&context, text);
        return text;
    }

    AlmanacContext context{};
    char text[ZODREL_TEXT_SIZE];
};

bool StartsWith(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// ---- indices and names ------------------------------------------------------

struct IndexCase {
    double sun, moon;
    const char *tithi, *tatva, *yoga, *karana;
};

TEST_F(ElementsTest, IndicesReduceTheAngleAndNameTheElement) {
    const IndexCase cases[] = {
        // difference -340 reads as 20: tithi 1, karana 3
        {350.0, 10.0, "Su Dwitiya (Mo) till ", "Bhadra - Prithvi", "Vishkambha (Sa) till ",
         "Kaulava1 (Ma) till "},
        // sum 375 reads as 15: yoga 1
        {20.0, 355.0, "Kr Trayodasi (Ju) till ", "Jaya - Agni", "Priti (Me) till ",
         "Vanija8 (Ve) till "},
        // difference 359.9: the last tithi and the last karana
        {0.1, 0.0, "Amavasya (Ra) till ", "Purna - Aakasha", "Vishkambha (Sa) till ",
         "Naga (Ve) till "},
        // a hair below 0: still the last, not past the tables' ends
        {1e-14, 0.0, "Amavasya (Ra) till ", "Purna - Aakasha", "Vishkambha (Sa) till ",
         "Naga (Ve) till "},
        // difference 0: the first of each
        {90.0, 90.0, "Su Pratipada (Su) till ", "Nanda - Jala", "Harshana (Su) till ",
         "Kimstughna (Mo) till "},
        // difference 80: karana 13, tithi 6; sum 120: yoga 9 (not 8.99...)
        {20.0, 100.0, "Su Saptami (Sa) till ", "Bhadra - Prithvi", "Ganda (Sa) till ",
         "Vanija2 (Ve) till "},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "sun " << c.sun << " moon " << c.moon);
        SetLongitudes(c.sun, c.moon);
        EXPECT_PRED2(StartsWith, Call(Zodrel_GetTidhi), c.tithi);
        EXPECT_EQ(Call(Zodrel_GetTidhiTatva), c.tatva);
        EXPECT_PRED2(StartsWith, Call(Zodrel_GetYoga), c.yoga);
        EXPECT_PRED2(StartsWith, Call(Zodrel_GetKarana), c.karana);
    }
}

TEST_F(ElementsTest, NakshatraLineKeepsTheNamesBlankAndTheDeityItsOwn) {
    SetLongitudes(0.0, 148.0);
    const std::string line = Call(GetNakshatra);
    EXPECT_PRED2(StartsWith, line, "U Phalguni  1P (Su) till ");
    Zodrel_GetNakshatradhipathi(148.0, text);
    EXPECT_STREQ(text, "Aryaman ");

    struct {
        double moon;
        const char *line, *deity;
    } cases[] = {
        {0.0, "Ashvini  1P (Ke) till ", "Aswini Kumar"},
        {13.333333333333334 - 1e-9, "Ashvini  4P (Ke) till ", "Aswini Kumar"},
        {13.333333333333334, "Bharani  1P (Ve) till ", "Yama"},
        {359.99, "Revati 4P (Me) till ", "Pooshan"},
        // Outside [0, 360) the longitude is brought into range first.
        {148.0 + 360.0, "U Phalguni  1P (Su) till ", "Aryaman "},
        {148.0 - 720.0, "U Phalguni  1P (Su) till ", "Aryaman "},
        {-0.01, "Revati 4P (Me) till ", "Pooshan"},
        // A hair below 0 comes to exactly 360 when 360 is added: still Revati.
        {-1e-14, "Revati 4P (Me) till ", "Pooshan"},
        {360.0, "Ashvini  1P (Ke) till ", "Aswini Kumar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moon);
        SetLongitudes(0.0, c.moon);
        context.nakshatraEnd = EndTimeCache{};
        std::memset(text, 'x', sizeof text);
        Zodrel_GetMoonsNakshatra(c.moon, &context, text);
        EXPECT_PRED2(StartsWith, std::string(text), c.line);
        Zodrel_GetNakshatradhipathi(c.moon, text);
        EXPECT_STREQ(text, c.deity);
    }
}

TEST_F(ElementsTest, NakshatraOfAnUnusableLongitudeStaysInsideTheTables) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    for (double moon : bad) {
        SCOPED_TRACE(moon);
        Zodrel_GetNakshatradhipathi(moon, text);
        EXPECT_GT(std::strlen(text), 0u);
        std::memset(text, 'x', sizeof text);
        Zodrel_GetMoonsNakshatra(moon, &context, text);
        EXPECT_NE(std::strstr(text, "P ("), nullptr) << text;
    }
}

// ---- text formats and the next-day mark -------------------------------------

TEST_F(ElementsTest, KaranaSecondsArePaddedWithABlank) {
    SetLongitudes(20.0, 100.0);  // karana 13, tithi 6
    const double end = LocalClock(0, 14 + 3 / 60.0 + 5.5 / 3600.0);
    Fill(context.karanaEnd, 13, end);
    Fill(context.tidhiEnd, 6, end);
    EXPECT_EQ(Call(Zodrel_GetKarana), "Vanija2 (Ve) till 14:03: 5");
    EXPECT_EQ(Call(Zodrel_GetTidhi), "Su Saptami (Sa) till 14:03:05");
}

TEST_F(ElementsTest, EndOnAnotherLocalDayIsMarkedUntilLocalMidnightPasses) {
    SetLongitudes(0.0, 50.0);  // tithi 4, karana 8, yoga 3
    SetMoment(LocalClock(0, 23.0) - kZone / 24.0);  // 23:00 local
    const double end = LocalClock(1, 7 + 5 / 60.0 + 9.5 / 3600.0);
    Fill(context.tidhiEnd, 4, end);
    Fill(context.karanaEnd, 8, end);
    EXPECT_EQ(Call(Zodrel_GetTidhi), "Su Panchami (Ju) till *07:05:09");
    EXPECT_EQ(context.tidhiEnd.nextDay, 1);
    EXPECT_EQ(Call(Zodrel_GetKarana), "Bava2 (Su) till *07:05: 9");

    SetMoment(context.julianDayUT + 1.5 / 24.0);  // 00:30 local, the next day
    const long before = PositionCalls();
    EXPECT_EQ(Call(Zodrel_GetTidhi), "Su Panchami (Ju) till 07:05:09");
    EXPECT_EQ(context.tidhiEnd.nextDay, 0);
    EXPECT_EQ(Call(Zodrel_GetKarana), "Bava2 (Su) till 07:05: 9");
    EXPECT_EQ(PositionCalls(), before);
}

TEST_F(ElementsTest, ClockTimesAreTruncatedNotRounded) {
    SetLongitudes(0.0, 50.0);
    Fill(context.tidhiEnd, 4, LocalClock(0, 6 + 59 / 60.0 + 59.9 / 3600.0));
    EXPECT_EQ(Call(Zodrel_GetTidhi), "Su Panchami (Ju) till 06:59:59");
}

// The buffers themselves: test_finite_inputs, over every text getter.
TEST_F(ElementsTest, AnUnpreparedRecordCostsNoEphemerisCallAndKeepsItsCache) {
    AlmanacContext cleared{};
    cleared.sunLongitude = 0.0;
    cleared.moonLongitude = 50.0;
    const long before = PositionCalls();
    for (const ElementGetter &g : kGetters) {
        std::memset(text, 'x', sizeof text);
        g.get(&cleared, text);
        EXPECT_STREQ(text, "") << g.name;
        g.get(nullptr, text);
        EXPECT_STREQ(text, "") << g.name;
        g.get(&context, nullptr);
    }
    Zodrel_GetTidhiTatva(&cleared, text);
    EXPECT_STREQ(text, "");
    Zodrel_GetNakshatradhipathi(10.0, nullptr);
    EXPECT_EQ(PositionCalls(), before);
    EXPECT_EQ(cleared.tidhiEnd.valid, 0);
}

// ---- the caches -------------------------------------------------------------

TEST_F(ElementsTest, SecondCallWithTheSameIndexMakesNoEphemerisCall) {
    SetLongitudes(0.0, 50.0);
    for (const ElementGetter &g : kGetters) {
        SCOPED_TRACE(g.name);
        const long cold = PositionCalls();
        const std::string first = Call(g.get);
        EXPECT_GT(PositionCalls(), cold);
        EXPECT_EQ((context.*g.cache).valid, 1);

        const long warm = PositionCalls();
        EXPECT_EQ(Call(g.get), first);
        // A moving clock within the element's life changes nothing either.
        SetMoment(kMomentUT + 10 * kSecond);
        EXPECT_EQ(Call(g.get), first);
        EXPECT_EQ(PositionCalls(), warm);
        SetMoment(kMomentUT);
    }
}

TEST_F(ElementsTest, ChangedIndexScansAgainAndReplacesTheCache) {
    SetLongitudes(0.0, 50.0);  // tithi 4
    Fill(context.tidhiEnd, 4, LocalClock(0, 20.0));
    SetLongitudes(0.0, 61.0);  // tithi 5
    const long before = PositionCalls();
    Call(Zodrel_GetTidhi);
    EXPECT_GT(PositionCalls(), before);
    EXPECT_EQ(context.tidhiEnd.index, 5);
    EXPECT_NE(context.tidhiEnd.endJulianDay, LocalClock(0, 20.0));
}

// A cached end only answers while it lies after the moment and within the
// element's window from it: a jump of the moment to another day with the
// same index scans again.
TEST_F(ElementsTest, JumpOfTheMomentScansAgainUnderTheSameIndex) {
    SetLongitudes(0.0, 50.0);
    const int indices[] = {4, 3, 3, 8};  // tithi, nakshatra, yoga, karana of these longitudes
    const double momentLocal = kMomentUT + kZone / 24.0;
    struct Jump {
        const char *what;
        double endFromMoment;  // days from the moment to the cached end
        bool scans;
    } jumps[] = {
        {"end ahead within the window", 0.4, false},
        {"end just ahead", 1 * kSecond, false},
        {"end at the moment", 0.0, true},
        {"end passed (moment jumped forward)", -0.5, true},
        {"end from a later month (moment jumped back)", 29.5, true},
        {"end beyond the window", 2.01, true},
    };
    for (size_t i = 0; i < std::size(kGetters); ++i) {
        const ElementGetter &g = kGetters[i];
        for (const Jump &jump : jumps) {
            SCOPED_TRACE(testing::Message() << g.name << ": " << jump.what);
            Fill(context.*g.cache, indices[i], momentLocal + jump.endFromMoment);
            const long before = PositionCalls();
            Call(g.get);
            EXPECT_EQ(PositionCalls() > before, jump.scans);
            EXPECT_EQ((context.*g.cache).index, indices[i]);
        }
    }
    // The karana's window is one day: an end 1.5 days ahead is not its own.
    Fill(context.karanaEnd, 8, momentLocal + 1.5);
    const long before = PositionCalls();
    Call(Zodrel_GetKarana);
    EXPECT_GT(PositionCalls(), before);
}

// ---- bounds of the scan -----------------------------------------------------

// The record's Moon is put far from the ephemeris' own, so the next element
// never comes within the window: every stage runs out. The end is then the
// window's end moved to the local clock.
TEST_F(ElementsTest, ScanThatFindsNothingStopsAtTheWindowWithinItsSampleBound) {
    // The ephemeris has the Sun near 47 and the Moon from 31 to 60 degrees
    // over these two days.
    const double momentUTs[] = {kMomentUT, kMomentUT + 0.4999, kMomentUT + 0.5};
    for (double moment : momentUTs) {
        SetMoment(moment);
        SetLongitudes(47.0, 180.0);  // elongation 133 (tithi 11), sum 227, nakshatra 13
        for (const ElementGetter &g : kGetters) {
            SCOPED_TRACE(testing::Message() << g.name << " at " << moment);
            context.*g.cache = EndTimeCache{};
            const long before = PositionCalls();
            Call(g.get);
            const long calls = PositionCalls() - before;
            EXPECT_LE(calls, g.callsPerSample * kMaxSamples);
            // All the way through the window: more than its hours.
            EXPECT_GE(calls, g.callsPerSample * static_cast<long>(g.window * 24));
            const double expected = moment + g.window + kZone / 24.0;
            EXPECT_NEAR((context.*g.cache).endJulianDay, expected, kSecond / 60.0);
            EXPECT_GE((context.*g.cache).endJulianDay, expected - 1e-9);
        }
    }
}

}  // namespace
