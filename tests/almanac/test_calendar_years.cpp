// Ugadi, the samvatsara and the lunar month over the whole range of dates
// the program offers (1929 to 2300), held against a computation of this
// test's own: bisection on Swiss Ephemeris positions (swe_calc_ut, which
// applies delta T itself) for the Sun's entry into Meena and the new moons.
// And records walked through sequences of moments, held against fresh
// records prepared for each moment.
#include "AlmanacRecord.h"
#include "ephemeris.h"
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Getter = void (*)(AlmanacContext *, char *);

// ---- the reference -------------------------------------------------------

double Longitude(double jdUT, int body, int flags) {
    double xx[6] = {};
    char error[AS_MAXCH];
    swe_calc_ut(jdUT, body, flags, xx, error);
    return xx[0];
}

double Unsigned(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

double Elongation(double jdUT, int flags) {
    return Unsigned(Longitude(jdUT, SE_MOON, flags) - Longitude(jdUT, SE_SUN, flags));
}

// Bisection to a millisecond between a moment before a change and one after.
template <class After>
double Bisect(double before, double after, After isAfter) {
    while (after - before > 1e-8) {
        const double middle = (before + after) / 2;
        (isAfter(middle) ? after : before) = middle;
    }
    return after;
}

// The first new moon after jdUT: the elongation wraps from near 360 to near 0.
double NewMoonAfter(double jdUT, int flags) {
    double t = jdUT;
    while (!(Elongation(t + 0.25, flags) < Elongation(t, flags))) t += 0.25;
    return Bisect(t, t + 0.25, [&](double x) { return Elongation(x, flags) < 180.0; });
}

// The last new moon at or before jdUT.
double NewMoonBefore(double jdUT, int flags) {
    double t = jdUT;
    while (!(Elongation(t - 0.25, flags) > Elongation(t, flags))) t -= 0.25;
    return Bisect(t - 0.25, t, [&](double x) { return Elongation(x, flags) < 180.0; });
}

// Ugadi of a civil year: the first whole local hour at or after the new
// moon that follows the Sun's entry into Meena (330 degrees).
double ReferenceUgadi(int year, double zone, int flags) {
    const auto inMeena = [&](double t) {
        const double sun = Longitude(t, SE_SUN, flags);
        return sun >= 330.0 || sun < 240.0;  // from 1 January on, 240 is never reached
    };
    double t = swe_julday(year, 1, 1, -zone, SE_GREG_CAL);
    EXPECT_FALSE(inMeena(t)) << year;
    while (!inMeena(t + 1.0)) t += 1.0;
    const double ingress = Bisect(t, t + 1.0, inMeena);
    const double local = NewMoonAfter(ingress, flags) + zone / 24.0;
    return std::ceil((local - 0.5) * 24.0 - 1e-6) / 24.0 + 0.5;
}

// The amanta month holding jdUT, as index 0-11 and adhika flag: named by the
// Sun's rasi at the new moon ending it; none entered, adhika of the next.
std::pair<int, int> ReferenceLunarMonth(double jdUT, int flags) {
    const int sign1 =
        static_cast<int>(Longitude(NewMoonBefore(jdUT, flags), SE_SUN, flags) / 30.0) % 12;
    const int sign2 =
        static_cast<int>(Longitude(NewMoonAfter(jdUT, flags), SE_SUN, flags) / 30.0) % 12;
    if (sign1 == sign2) return {(sign2 + 1) % 12, 1};
    return {sign2, 0};
}

// ---- records ---------------------------------------------------------------

struct Place {
    const char *name;
    record::Place where;
    record::Zodiac zodiac;
};

using record::kLahiri;
using record::kTropical;
const Place kBangaloreLahiri{"Bangalore, Lahiri", {5.5, 77.5833, 12.9667}, kLahiri};
const Place kBangaloreTropical{"Bangalore, tropical", {5.5, 77.5833, 12.9667}, kTropical};
const Place kTokyo{"Tokyo, Lahiri", {9.0, 139.77, 35.68}, kLahiri};
const Place kNewYork{"New York, Lahiri", {-5.0, -74.01, 40.71}, kLahiri};
// The ends of the zones offered: Baker Island and the Line Islands.
const Place kZoneWest{"zone -12, Lahiri", {-12.0, -176.48, 0.19}, kLahiri};
const Place kZoneEast{"zone +14, tropical", {14.0, -157.4, 1.87}, kTropical};

// A record at a local-clock Julian day.
void At(AlmanacContext &c, const Place &place, double local) {
    record::SetPlace(c, place.where, place.zodiac);
    record::SetLocalMoment(c, local);
    Zodrel_CalculateBasicInfoParameters(&c);
}

std::string Text(AlmanacContext &c, Getter get) {
    char text[ZODREL_TEXT_SIZE];
    get(&c, text);
    return text;
}

class Years : public ::testing::Test {
protected:
    void SetUp() override {
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &walked);
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &fresh);
        swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    }
    void TearDown() override {
        Zodrel_CloseEx(&walked);
        Zodrel_CloseEx(&fresh);
    }
    // A record prepared for this moment alone. Closing would close Swiss
    // Ephemeris and forget the sidereal mode, so the record is freed by
    // preparing it anew over a copy (its buffers freed by the copy's close).
    AlmanacContext &Fresh(const Place &place, double local) {
        AlmanacContext old = fresh;
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &fresh);
        Zodrel_CloseEx(&old);
        swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
        At(fresh, place, local);
        return fresh;
    }

    AlmanacContext walked{};
    AlmanacContext fresh{};
};

// Every year 1929 to 2300 in six zones and two zodiacs: Ugadi is the
// reference's hour, the year name changes there (the hour before it still
// shows the name that began at the previous Ugadi), and the search runs once
// per civil year, cheaply.
TEST_F(Years, UgadiAndTheYearNameInEveryYear) {
    for (const Place &place :
         {kBangaloreLahiri, kBangaloreTropical, kTokyo, kNewYork, kZoneWest, kZoneEast}) {
        SCOPED_TRACE(place.name);
        long mostCalls = 0;
        std::string previous;
        for (int year = 1929; year <= 2300; ++year) {
            const double expected = ReferenceUgadi(year, place.where.timeZone, place.zodiac.epheFlags);
            const long before = zodrel::CallCounts().position;
            At(walked, place, expected - 1.0 / 24);
            const long search = zodrel::CallCounts().position - before - 8;
            mostCalls = std::max(mostCalls, search);
            ASSERT_NEAR(walked.ugadiJulianDay, expected, 1e-6) << year;
            const std::string name = Text(walked, Zodrel_GetVedicYear);
            if (!previous.empty()) {
                EXPECT_EQ(name, previous) << year;
            }
            const long warm = zodrel::CallCounts().position;
            At(walked, place, expected);
            EXPECT_EQ(zodrel::CallCounts().position - warm, 8) << "searched again in " << year;
            previous = Text(walked, Zodrel_GetVedicYear);
            EXPECT_NE(previous, name) << year;
            if (year == 2026) {
                EXPECT_EQ(previous, "Paraabhava ");
            }
        }
        EXPECT_GT(mostCalls, 0);
        EXPECT_LE(mostCalls, 60) << "position calls of one Ugadi search";
    }
}

// The lunar month at moments spread over 1929 to 2300, visited in a jumbled
// order by one record: each agrees with the reference and with a fresh record.
TEST_F(Years, LunarMonthAtMomentsInAnyOrder) {
    const double first = swe_julday(1929, 1, 1, 0.0, SE_GREG_CAL);
    const double last = swe_julday(2300, 12, 31, 0.0, SE_GREG_CAL);
    std::vector<double> moments;
    std::uint32_t state = 12345;
    for (int i = 0; i < 700; ++i) {
        state = state * 1664525u + 1013904223u;
        moments.push_back(first + (last - first) * (state / 4294967296.0));
    }
    // And both sides of new moons near a Sun's entry into a rasi, where
    // the month's name turns on minutes: 2010's Chaitra and 1990's months.
    for (int k = 0; k < 40; ++k) {
        const double newMoon = NewMoonAfter(swe_julday(1990, 1, 1, 0.0, SE_GREG_CAL) + k * 29.53,
                                            ZODREL_FLAGS_SIDEREAL);
        moments.push_back(newMoon + 5.5 / 24 - 30.0 / 86400);
        moments.push_back(newMoon + 5.5 / 24 + 30.0 / 86400);
    }
    for (const Place &place : {kBangaloreLahiri, kBangaloreTropical}) {
        SCOPED_TRACE(place.name);
        for (double local : moments) {
            At(walked, place, local);
            const std::string month = Text(walked, Zodrel_GetLunarMonth);
            const auto [index, adhika] = ReferenceLunarMonth(walked.julianDayUT, place.zodiac.epheFlags);
            ASSERT_EQ(walked.lunarMonthIndex, index) << std::fixed << local;
            ASSERT_EQ(walked.lunarMonthAdhika, adhika) << std::fixed << local;
            EXPECT_EQ(month.rfind("Adhika ", 0) == 0, adhika == 1) << month;
            EXPECT_EQ(month, Text(Fresh(place, local), Zodrel_GetLunarMonth)) << local;
        }
    }
}

// Records walked through sequences of moments (a laptop waking weeks later,
// a clock set back, a caller walking dates) show what fresh records show.
TEST_F(Years, WalkedRecordsShowWhatFreshRecordsShow) {
    const auto local = [](int y, int m, int d, double h) {
        return swe_julday(y, m, d, h, SE_GREG_CAL);
    };
    const struct {
        const char *what;
        std::vector<double> moments;
    } sequences[] = {
        {"out of the adhika month of 2026",
         {local(2026, 6, 1, 12), local(2026, 7, 1, 12), local(2026, 6, 10, 6)}},
        {"day by day at 06:00 through a year",
         [&] {
             std::vector<double> days;
             for (int d = 0; d < 366; d += 1) days.push_back(local(2026, 1, 1, 6) + d);
             return days;
         }()},
        {"2021 around an Ugadi a month after the new moon before the ingress",
         {local(2021, 3, 13, 17), local(2021, 4, 1, 12), local(2021, 4, 12, 23),
          local(2021, 4, 13, 9), local(2021, 3, 20, 0)}},
        {"back and forth across years",
         {local(2024, 4, 9, 12), local(2023, 3, 1, 12), local(2024, 1, 5, 0),
          local(2300, 12, 31, 23), local(1929, 1, 1, 0), local(2024, 4, 8, 23.5)}},
        {"within the first tithi of months",
         {local(2026, 5, 17, 12), local(2026, 5, 17, 12.5), local(2026, 6, 15, 20),
          local(2026, 5, 17, 13)}},
    };
    const Getter getters[] = {Zodrel_GetVedicYear, Zodrel_GetLunarMonth, Zodrel_GetTidhi,
                              Zodrel_GetYoga, Zodrel_GetKarana, Zodrel_GetSolarMonth};
    for (const auto &sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        for (double moment : sequence.moments) {
            At(walked, kBangaloreLahiri, moment);
            for (Getter get : getters) {
                const std::string shown = Text(walked, get);
                EXPECT_EQ(shown, Text(Fresh(kBangaloreLahiri, moment), get)) << std::fixed << moment;
            }
        }
    }
}

}  // namespace
