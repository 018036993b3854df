// The day a record holds, against sunrises searched apart from the library
// (Swiss Ephemeris' own rise search, SunriseList.h): next to a sunrise, to
// the millisecond, the day begins at or before the moment, ends after it and
// is one of the two days that meet there; at the edge of polar day and night
// the gaps between those sunrises decide where days begin; and a record
// refreshed through a day holds the same day, bit for bit, as one
// calculated cold at the same moment.
#include "AlmanacFixture.h"
#include "SunriseList.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kSecond = 1.0 / 86400.0;  // days
constexpr double kMillisecond = kSecond / 1000.0;
// Two searches of one event, started from different points, agree to a few
// hundredths of a second; a different event is hours away.
constexpr double kSameEvent = 0.05 * kSecond;

using sunlist::kRise;

class DayModel : public PreparedRecord {
protected:
    // A cold calculation at a UT moment: the record forgets the day it kept.
    void CalculateCold(const record::Place &p, const record::Zodiac &zodiac, double ut) {
        record::SetPlace(c, p, zodiac);
        record::SetLocalMoment(c, ut + p.timeZone / 24.0);
        std::memset(&c.vedicDay, 0, sizeof c.vedicDay);
        Zodrel_CalculateBasicInfoParameters(&c);
    }
};

std::string Describe(const record::Place &p, double ut) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6f N %.6f E zone %.2f, moment UT %.9f", p.latitude,
                  p.longitude, p.timeZone, ut);
    return text;
}

// The record's day is [before, at) or [at, after): the two days that meet at
// the sunrise `at`. The tables and the clock hours say the same.
::testing::AssertionResult OneOfTheDaysThatMeet(const AlmanacContext &c, double before, double at,
                                                double after) {
    const double rise = c.vedicDay.riseJulianDay, next = c.vedicDay.nextRiseJulianDay;
    const double now = c.julianDayUT;
    auto fail = [&](const char *why) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "%s: day %.9f .. %.9f (%.4f h), moment %.9f; sunrises %.9f %.9f %.9f", why,
                      rise, next, (next - rise) * 24, now, before, at, after);
        return ::testing::AssertionFailure() << text;
    };
    if (!(rise <= now && now < next)) return fail("the day does not hold the moment");
    const bool earlier = std::fabs(rise - before) < kSameEvent && std::fabs(next - at) < kSameEvent;
    const bool later = std::fabs(rise - at) < kSameEvent && std::fabs(next - after) < kSameEvent;
    if (!earlier && !later) return fail("neither day that meets at the sunrise");
    if (c.sunriseJulianDay != rise || c.kaalaTable[0] != rise || c.kaalaTable[16] != next ||
        c.muhurtaTable[30] != next || c.horaTable[24] != next)
        return fail("the tables lie elsewhere");
    if (c.sunrise == 24.0 || c.nextSunrise == 24.0) return fail("a midnight stands in");
    return ::testing::AssertionSuccess();
}

struct Sunrise {
    record::Place place;
    double at;  // UT Julian day, as the independent search finds it
};

// Every sunrise probed from 15 ms before to 15 ms after it, in 0.5 ms steps,
// each probe a cold calculation: the four moments of the report (a whole
// second 0.18 ms before a sunrise in the tropics, a day of 2 ms, a day of
// two days, a day holding its own sunrise) and random places in the tropics
// and middle latitudes and at 60-66 degrees, in zones that fit the longitude
// and zones that do not, 1929-2300.
TEST_F(DayModel, NextToASunriseTheDayIsOneOfTheTwoThatMeetThere) {
    const record::Zodiac zodiac = record::kTropical;
    std::vector<Sunrise> sunrises;
    const struct {
        record::Place place;
        int year, month, day, hour, minute;
        double second;
    } reported[] = {
        {{-11.5, -174.553192, -11.187419}, 2048, 10, 26, 5, 41, 44},
        {{-9.0, -132.430534, -55.253027}, 2164, 2, 12, 4, 41, 13},
        {{-3.5, -70.988240, 12.644839}, 1937, 9, 10, 7, 6, 30.8029},
        {{-11.75, -15.813928, 74.116871}, 2045, 2, 9, 23, 41, 24.4625},
    };
    for (const auto &r : reported) {
        const double local = Zodrel_GetJulianDate(r.year, r.month, r.day,
                                                  r.hour + r.minute / 60.0 + r.second / 3600.0);
        const double ut = local - r.place.timeZone / 24.0;
        // The sunrise next to the moment of the report.
        const double at = sunlist::EventAfter(ut - 0.5, ut + 0.5, zodiac.epheFlags, kRise, r.place);
        ASSERT_NEAR(at, ut, kSecond) << Describe(r.place, ut);
        sunrises.push_back({r.place, at});
    }
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> days(Zodrel_GetJulianDate(1929, 1, 5, 0.0),
                                                Zodrel_GetJulianDate(2300, 12, 25, 0.0));
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0), ordinary(-59.0, 59.0),
        high(60.0, 66.0), unit(0.0, 1.0);
    std::uniform_int_distribution<int> halfHours(-24, 28);
    for (int sample = 0; sample < 60; ++sample) {
        const double longitude = longitudes(random);
        double latitude = sample % 3 == 2 ? high(random) : ordinary(random);
        if (sample % 3 == 2 && unit(random) < 0.5) latitude = -latitude;
        const double zone = sample % 2 ? std::round(longitude / 15.0) : halfHours(random) / 2.0;
        const record::Place p{zone, longitude, latitude};
        const double day = days(random);
        const double at = sunlist::EventAfter(day, day + 2.0, zodiac.epheFlags, kRise, p);
        ASSERT_TRUE(std::isfinite(at)) << Describe(p, day);
        sunrises.push_back({p, at});
    }

    int probes = 0;
    for (const Sunrise &s : sunrises) {
        const sunlist::Day before = sunlist::DayAt(s.at - kSecond, zodiac.epheFlags, s.place);
        const sunlist::Day after = sunlist::DayAt(s.at + kSecond, zodiac.epheFlags, s.place);
        ASSERT_NEAR(before.nextRise, s.at, kSameEvent) << Describe(s.place, s.at);
        ASSERT_NEAR(after.rise, s.at, kSameEvent) << Describe(s.place, s.at);
        for (int step = -30; step <= 30; ++step) {
            const double ut = s.at + step * 0.5 * kMillisecond;
            CalculateCold(s.place, zodiac, ut);
            ++probes;
            ASSERT_TRUE(OneOfTheDaysThatMeet(c, before.rise, s.at, after.nextRise))
                << Describe(s.place, ut) << ", " << step * 0.5 << " ms from the sunrise";
        }
    }
    EXPECT_EQ(probes, 64 * 61);
}

// The row of the report: at 66.57 N on the Greenwich meridian the Sun rises
// on 18 June 2025 and next on 22 June, four days later, so each local
// midnight between begins a day. Then every gap of two to six days between
// the sunrises near the polar circles, north and south, in June and
// December: each civil day inside the gap is a day of its own, from local
// midnight (or the gap's sunrise, where it falls on that date) to the next
// midnight (or the sunrise that ends the gap).
TEST_F(DayModel, BetweenSunrisesMoreThanTwoDaysApartEveryMidnightBeginsADay) {
    const record::Zodiac zodiac = record::kTropical;

    const record::Place row{0.0, 0.0, 66.57};
    CalculateCold(row, zodiac,
                  Zodrel_GetJulianDate(2025, 6, 20, 6.0) - row.timeZone / 24.0);
    const std::vector<double> rises =
        sunlist::RisesBetween(c.julianDayUT - 5.0, c.julianDayUT + 5.0, zodiac.epheFlags, row);
    ASSERT_GE(rises.size(), 2u);
    double last = NAN, next = NAN;
    for (double r : rises) {
        if (r <= c.julianDayUT) last = r;
        else if (std::isnan(next)) next = r;
    }
    ASSERT_NEAR(next - last, 4.0, 0.01) << "the Sun rises on 18 and 22 June";
    const double midnight = Zodrel_GetJulianDate(2025, 6, 20, 0.0);
    EXPECT_NEAR(c.vedicDay.riseJulianDay, midnight, 1e-9);
    EXPECT_NEAR(c.vedicDay.nextRiseJulianDay, midnight + 1.0, 1e-9);
    EXPECT_EQ(c.sunrise, 24.0);
    EXPECT_EQ(c.nextSunrise, 24.0);

    int gaps = 0, daysChecked = 0;
    for (const double latitude : {66.56, 66.57, 66.6, -66.57, -66.6}) {
        for (const double longitude : {0.0, 100.0, -150.0}) {
            const record::Place p{std::round(longitude / 15.0), longitude, latitude};
            for (const int month : {6, 12}) {
                const double from = Zodrel_GetJulianDate(2025, month, 1, 0.0);
                const std::vector<double> list =
                    sunlist::RisesBetween(from, from + 45.0, zodiac.epheFlags, p);
                for (std::size_t i = 1; i < list.size(); ++i) {
                    const double gap = list[i] - list[i - 1];
                    if (!(gap > sunlist::kPolarGap && gap < 6.0)) continue;
                    ++gaps;
                    // Each local midnight from the first sunrise's date to
                    // the last one's begins a civil day to probe.
                    for (double m0 = sunlist::MidnightAtOrBefore(list[i - 1], p.timeZone);
                         m0 < list[i]; m0 += 1.0) {
                        const double dayStart = std::fmax(m0, list[i - 1]);
                        const double dayEnd = std::fmin(m0 + 1.0, list[i]);
                        const double expectedRise = list[i - 1] >= m0 ? list[i - 1] : m0;
                        const double expectedNext = list[i] <= m0 + 1.0 ? list[i] : m0 + 1.0;
                        for (const double ut : {dayStart + kSecond, (dayStart + dayEnd) / 2,
                                                dayEnd - kSecond}) {
                            CalculateCold(p, zodiac, ut);
                            ++daysChecked;
                            SCOPED_TRACE(Describe(p, ut));
                            ASSERT_NEAR(c.vedicDay.riseJulianDay, expectedRise, kSameEvent);
                            ASSERT_NEAR(c.vedicDay.nextRiseJulianDay, expectedNext, kSameEvent);
                            EXPECT_LE(c.vedicDay.nextRiseJulianDay - c.vedicDay.riseJulianDay,
                                      1.0 + 1e-9);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GE(gaps, 10);  // the scan met gaps of two to six days
    EXPECT_GT(daysChecked, 90);
}

// What a calculation leaves that the day decides, compared bit for bit.
::testing::AssertionResult SameDay(const AlmanacContext &warm, const AlmanacContext &cold) {
    auto differs = [&](const char *what) {
        return ::testing::AssertionFailure()
               << what << " differs: warm day " << std::fixed << warm.vedicDay.riseJulianDay
               << " .. " << warm.vedicDay.nextRiseJulianDay << ", cold "
               << cold.vedicDay.riseJulianDay << " .. " << cold.vedicDay.nextRiseJulianDay;
    };
    if (std::memcmp(&warm.vedicDay, &cold.vedicDay, sizeof warm.vedicDay) != 0)
        return differs("the kept day");
    if (std::memcmp(warm.horaTable, cold.horaTable, sizeof(double) * ZODREL_HORA_TABLE_SIZE))
        return differs("the hora table");
    if (std::memcmp(warm.kaalaTable, cold.kaalaTable, sizeof(double) * ZODREL_KAALA_TABLE_SIZE))
        return differs("the kaala table");
    if (std::memcmp(warm.muhurtaTable, cold.muhurtaTable,
                    sizeof(double) * ZODREL_MUHURTA_TABLE_SIZE))
        return differs("the muhurta table");
    const double AlmanacContext::*fields[] = {
        &AlmanacContext::julianDayUT,      &AlmanacContext::sunrise,
        &AlmanacContext::sunset,           &AlmanacContext::nextSunrise,
        &AlmanacContext::sunriseJulianDay, &AlmanacContext::trueLocalTime};
    for (const auto field : fields)
        if (std::memcmp(&(warm.*field), &(cold.*field), sizeof(double)) != 0)
            return differs("a Sun event field or Local Time");
    if (warm.vedicWeekday != cold.vedicWeekday) return differs("the vaaram");
    void (*const getters[])(AlmanacContext *, char *) = {
        Zodrel_GetRahuKalam, Zodrel_GetYamaKalam, Zodrel_GetGulikaKalam,
        Zodrel_GetHora,      Zodrel_GetKaala,     Zodrel_GetMuhurta};
    for (auto get : getters) {
        char a[ZODREL_TEXT_SIZE], b[ZODREL_TEXT_SIZE];
        get(const_cast<AlmanacContext *>(&warm), a);
        get(const_cast<AlmanacContext *>(&cold), b);
        if (std::strcmp(a, b) != 0) return differs(a);
    }
    return ::testing::AssertionSuccess();
}

// A record refreshed every five minutes for an hour (and, at the polar
// edges, every 20 minutes for a day) across a sunrise, a sunset, a local
// midnight and the days of polar day and night holds what a record
// calculated cold at each moment holds, bit for bit.
TEST_F(DayModel, ARefreshedRecordHoldsWhatAColdOneHolds) {
    AlmanacContext cold{};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &cold);
    ASSERT_NE(cold.horaTable, nullptr);
    const record::Zodiac zodiac = record::kLahiri;
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
    const record::Place tromso{1.0, 18.9553, 69.6492}, longyearbyen{2.0, 15.6267, 78.2232},
        greenland{-3.0, -39.1238, 68.7437}, circle{0.0, 0.0, 66.57};

    struct Walk {
        record::Place place;
        double startUT, stepMinutes;
        int steps;
    };
    std::vector<Walk> walks;
    auto around = [&](const record::Place &p, double ut, double stepMinutes, int steps) {
        walks.push_back({p, ut - steps / 2 * stepMinutes / 1440.0, stepMinutes, steps});
    };
    // Bangalore across its sunrise, its sunset and a local midnight.
    const double bangaloreDay = Zodrel_GetJulianDate(2025, 1, 10, 0.0) - 5.5 / 24;
    for (const double hour : {6.807, 18.1, 24.0})
        around(record::kBangalore, bangaloreDay + hour / 24, 5, 13);
    // Greenland's civil date with two sunrises, across the second.
    around(greenland, Zodrel_GetJulianDate(2077, 5, 25, 23.805 + 3.0), 5, 13);
    // Polar night and day, their edges, a day long.
    around(tromso, Zodrel_GetJulianDate(2025, 5, 23, 0.0 - 1.0) + 0.333 / 24, 20, 73);
    around(tromso, Zodrel_GetJulianDate(2025, 12, 20, 0.0 - 1.0), 20, 73);
    around(longyearbyen, Zodrel_GetJulianDate(2025, 6, 20, 0.0 - 2.0), 20, 73);
    around(circle, Zodrel_GetJulianDate(2025, 6, 18, 12.0), 20, 73);
    around(circle, Zodrel_GetJulianDate(2025, 6, 22, 0.0), 20, 73);
    // Random places and moments across their sunrises, sunsets and midnights.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> days(Zodrel_GetJulianDate(1929, 1, 5, 0.0),
                                                Zodrel_GetJulianDate(2300, 12, 25, 0.0));
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0), latitudes(-66.0, 66.0);
    std::uniform_int_distribution<int> halfHours(-24, 28);
    for (int sample = 0; sample < 12; ++sample) {
        const record::Place p{halfHours(random) / 2.0, longitudes(random), latitudes(random)};
        const double day = days(random);
        const double rise = sunlist::EventAfter(day, day + 2, zodiac.epheFlags, kRise, p);
        const double set = sunlist::EventAfter(rise, rise + 2, zodiac.epheFlags, sunlist::kSet, p);
        ASSERT_TRUE(std::isfinite(rise) && std::isfinite(set));
        around(p, rise, 5, 13);
        around(p, set, 5, 13);
        around(p, sunlist::MidnightAtOrBefore(set, p.timeZone) + 1.0, 5, 13);
    }

    int refreshes = 0, sameDay = 0;
    for (const Walk &w : walks) {
        // The warm record starts cold at the walk's first moment.
        std::memset(&c.vedicDay, 0, sizeof c.vedicDay);
        double rise = NAN, set = NAN, next = NAN;  // the day the cold record found before
        for (int i = 0; i < w.steps; ++i) {
            const double ut = w.startUT + i * w.stepMinutes / 1440.0;
            record::SetPlace(c, w.place, zodiac);
            record::SetLocalMoment(c, ut + w.place.timeZone / 24.0);
            Zodrel_CalculateBasicInfoParameters(&c);
            record::SetPlace(cold, w.place, zodiac);
            record::SetLocalMoment(cold, ut + w.place.timeZone / 24.0);
            std::memset(&cold.vedicDay, 0, sizeof cold.vedicDay);
            Zodrel_CalculateBasicInfoParameters(&cold);
            ++refreshes;
            ASSERT_TRUE(SameDay(c, cold)) << Describe(w.place, ut) << ", refresh " << i;
            // A cold calculation later in the same day finds that day again,
            // not the same events at other roots.
            if (rise <= cold.julianDayUT && cold.julianDayUT < next) {
                ++sameDay;
                ASSERT_EQ(cold.kaalaTable[0], rise) << Describe(w.place, ut);
                ASSERT_EQ(cold.kaalaTable[8], set) << Describe(w.place, ut);
                ASSERT_EQ(cold.kaalaTable[16], next) << Describe(w.place, ut);
            }
            rise = cold.kaalaTable[0];
            set = cold.kaalaTable[8];
            next = cold.kaalaTable[16];
        }
    }
    EXPECT_GT(refreshes, 600);
    EXPECT_GT(sameDay, 500);
    Zodrel_CloseEx(&cold);
}

}  // namespace
