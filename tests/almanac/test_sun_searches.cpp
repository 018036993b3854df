// How many rise, set and transit searches a calculation makes, counted at
// Swiss Ephemeris' own door: swe_rise_trans is defined in this executable,
// which the library's calls reach first, and handed on to libswe's. A
// refresh inside the day the record keeps searches nothing; a cold
// calculation a few times, never the same search twice.
#include "AlmanacFixture.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <dlfcn.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct SearchCall {
    double from;
    int searchFlags;
    double geopos[3];
};
std::vector<SearchCall> calls;

}  // namespace

extern "C" int32 swe_rise_trans(double tjd_ut, int32 ipl, char *starname, int32 epheflag,
                                int32 rsmi, double *geopos, double atpress, double attemp,
                                double *tret, char *serr) {
    using RiseTrans = int32 (*)(double, int32, char *, int32, int32, double *, double, double,
                                double *, char *);
    static const RiseTrans real =
        reinterpret_cast<RiseTrans>(dlsym(RTLD_NEXT, "swe_rise_trans"));
    calls.push_back({tjd_ut, rsmi, {geopos[0], geopos[1], geopos[2]}});
    return real(tjd_ut, ipl, starname, epheflag, rsmi, geopos, atpress, attemp, tret, serr);
}

namespace {

const record::Place kTromso{1.0, 18.9553, 69.6492};
const record::Place kLongyearbyen{2.0, 15.6267, 78.2232};

class SunSearches : public PreparedRecord {
protected:
    // The searches of one calculation at a local date and clock time.
    std::vector<SearchCall> CalculateAt(const record::Place &p, int year, int month, int day,
                                        double localTime) {
        record::SetPlace(c, p, record::kTropical);
        record::SetDate(c, year, month, day, localTime);
        calls.clear();
        Zodrel_CalculateBasicInfoParameters(&c);
        return calls;
    }
    std::vector<SearchCall> CalculateCold(const record::Place &p, int year, int month, int day,
                                          double localTime) {
        std::memset(&c.vedicDay, 0, sizeof c.vedicDay);
        return CalculateAt(p, year, month, day, localTime);
    }
};

// The interposer sees the library's searches at all.
TEST_F(SunSearches, AColdCalculationIsCountedHere) {
    EXPECT_GE(CalculateCold(record::kBangalore, 2025, 1, 10, 12.0).size(), 3u);
}

// Refreshes every ten seconds for an hour, by day and by night, in the
// tropics and in polar day and night, none of them leaving the day the
// record keeps or the civil date: not one search after the first.
TEST_F(SunSearches, ARefreshInsideTheKeptDaySearchesNothing) {
    const struct {
        const char *name;
        record::Place place;
        int year, month, day;
        double fromHour;
    } spans[] = {
        {"Bangalore by day", record::kBangalore, 2025, 1, 10, 9.0},
        {"Bangalore by night", record::kBangalore, 2025, 1, 10, 21.0},
        {"Bangalore before dawn", record::kBangalore, 2025, 1, 10, 2.0},
        {"Tromso, polar night", kTromso, 2025, 12, 20, 11.0},
        {"Tromso, polar day", kTromso, 2025, 6, 20, 11.0},
        {"Tromso, the edge of polar day", kTromso, 2025, 5, 23, 0.34},
        {"Longyearbyen, polar night", kLongyearbyen, 2025, 12, 20, 20.0},
        {"Longyearbyen, polar day", kLongyearbyen, 2025, 6, 20, 3.0},
    };
    for (const auto &s : spans) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(CalculateCold(s.place, s.year, s.month, s.day, s.fromHour).empty());
        std::size_t searches = 0;
        for (int i = 1; i <= 360; ++i)
            searches += CalculateAt(s.place, s.year, s.month, s.day, s.fromHour + i / 360.0).size();
        EXPECT_EQ(searches, 0u);
    }
}

// Across a local midnight only the new date's transit is searched; across a
// sunrise only the new day's events, once.
TEST_F(SunSearches, AFreshDayOrDateSearchesOnlyWhatChanged) {
    CalculateCold(record::kBangalore, 2025, 1, 10, 23.99);
    const std::vector<SearchCall> midnight = CalculateAt(record::kBangalore, 2025, 1, 11, 0.01);
    ASSERT_EQ(midnight.size(), 1u);
    EXPECT_EQ(midnight[0].searchFlags, SE_CALC_MTRANSIT);

    // Bangalore's sunrise on 11 January 2025 is near 06:48:40.
    CalculateAt(record::kBangalore, 2025, 1, 11, 6.5);
    std::size_t searches = 0, changes = 0;
    for (int i = 0; i <= 60; ++i) {
        const std::size_t n = CalculateAt(record::kBangalore, 2025, 1, 11, 6.7 + i / 360.0).size();
        searches += n;
        changes += n > 0;
    }
    EXPECT_EQ(changes, 1u);  // at the sunrise, and then not again
    EXPECT_LE(searches, 3u);  // its sunset and the next sunrise, at most one more
}

// Cold calculations anywhere, polar day and night and their edges among
// them: at most 10 searches, never the same one twice, and at most five in
// the tropics and the middle latitudes.
TEST_F(SunSearches, AColdCalculationSearchesLittleAndNothingTwice) {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0), anywhere(-89.9, 89.9),
        ordinary(-60.0, 60.0);
    std::uniform_int_distribution<int> days(0, 365 * 300), halfHours(-24, 28);
    std::size_t most = 0, mostOrdinary = 0;
    for (int sample = 0; sample < 400; ++sample) {
        const bool polar = sample % 2 == 0;
        const record::Place p{halfHours(random) / 2.0, longitudes(random),
                              polar ? anywhere(random) : ordinary(random)};
        int year, month, day;
        double hours;
        Zodrel_SplitJulianDate(Zodrel_GetJulianDate(1930, 1, 1, 0.0) + days(random), &year,
                               &month, &day, &hours);
        const double localTime = (sample % 24) + 0.5;
        SCOPED_TRACE(testing::Message() << p.latitude << " N " << p.longitude << " E zone "
                                        << p.timeZone << ", " << year << "-" << month << "-"
                                        << day << " " << localTime);
        const std::vector<SearchCall> searches = CalculateCold(p, year, month, day, localTime);
        ASSERT_LE(searches.size(), 10u);
        for (std::size_t i = 0; i < searches.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                ASSERT_FALSE(searches[i].from == searches[j].from &&
                             searches[i].searchFlags == searches[j].searchFlags)
                    << "search " << i << " repeats search " << j;
        (polar ? most : mostOrdinary) = std::max(polar ? most : mostOrdinary, searches.size());
    }
    EXPECT_LE(mostOrdinary, 5u);
    std::printf("most searches of a cold calculation: %zu, %zu below 60 degrees\n", most,
                mostOrdinary);
}

}  // namespace
