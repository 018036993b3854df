// When the vedic day changes: at the sunrise itself, whatever the clock time
// of the sunrise before it. Every day-bound field (vaaram, week lord, the
// three kalams, hora, kaala and muhurta) is held against a model of the day
// built here from sunrises and sunsets that Swiss Ephemeris' own rise search
// finds, apart from the record, and against civil weekdays from std::chrono.
#include "AlmanacFixture.h"
#include "SunriseList.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400.0;  // days
using sunlist::kRise;

// Day lords from Sunday, and the descending order of the spheres that the
// horas run through.
const char *const kDayLords[] = {"Sun", "Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn"};
const char *const kChaldean[] = {"Saturn", "Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon"};
// Eighth of the daytime (0-7) of each kalam, from Sunday, as almanacs print them.
const int kRahuEighth[] = {7, 1, 6, 4, 5, 3, 2};
const int kYamaEighth[] = {4, 3, 2, 1, 0, 6, 5};
const int kGulikaEighth[] = {6, 5, 4, 3, 2, 1, 0};

int ChaldeanIndex(const char *lord) {
    for (int i = 0; i < 7; ++i)
        if (std::string(kChaldean[i]) == lord) return i;
    return -1;
}

double Event(double fromUT, int flags, int search, const record::Place &p) {
    return sunlist::EventAfter(fromUT, fromUT + 2.0, flags, search, p);
}

// Sunday-based weekday of the civil date on which a UT moment falls in the zone.
int CivilWeekday(double ut, double timeZone) {
    int y, m, d;
    double h;
    swe_revjul(ut + timeZone / 24.0, SE_GREG_CAL, &y, &m, &d, &h);
    using namespace std::chrono;
    const year_month_day date{year{y}, month{unsigned(m)}, day{unsigned(d)}};
    return int(weekday{sys_days{date}}.c_encoding());
}

// Seconds of the day of "HH:MM:SS" at `at` in text, -1 when there is none.
long SecondsAt(const std::string &text, std::size_t at) {
    int h, m, s;
    if (at >= text.size() || std::sscanf(text.c_str() + at, "%d:%d:%d", &h, &m, &s) != 3)
        return -1;
    return h * 3600L + m * 60L + s;
}

// A clock time in text against a UT moment, to a second (the two searches
// agree to well under that; the text truncates).
::testing::AssertionResult ShowsClockOf(const std::string &text, std::size_t at, double ut,
                                        double timeZone) {
    const long shown = SecondsAt(text, at);
    double local = std::fmod((ut + timeZone / 24.0 + 0.5) * 86400.0, 86400.0);
    if (local < 0) local += 86400.0;
    double off = std::fabs(shown - local);
    off = std::fmin(off, 86400.0 - off);
    if (shown >= 0 && off <= 1.5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text << "\" does not show " << local << " s of the local day";
}

std::string TextOf(void (*get)(AlmanacContext *, char *), AlmanacContext &c) {
    char text[ZODREL_TEXT_SIZE];
    get(&c, text);
    return text;
}

// Lord and end of the part of [from, to) divided into `parts` that holds ut.
struct Part {
    int index;
    double end;
};
Part PartOf(double from, double to, int parts, double ut) {
    const int k = std::min(parts - 1, int(std::floor((ut - from) / (to - from) * parts)));
    return {k, from + (k + 1) * (to - from) / parts};
}

class VedicDay : public PreparedRecord {
protected:
    void SetUp() override {
        siderealMode = SE_SIDM_LAHIRI;
        PreparedRecord::SetUp();
    }

    // The vaaram, its lord, the kalams and the lord of hora `horaIndex` of a
    // day whose sunrises are known.
    void ExpectWeekdayOf(const sunlist::Day &day, const record::Place &p, int horaIndex) {
        const int w = CivilWeekday(day.rise, p.timeZone);
        EXPECT_EQ((c.vedicWeekday + 1) % 7, w) << "vaaram";
        EXPECT_EQ(TextOf(Zodrel_GetVedicWeekLord, c), kDayLords[w]);
        const struct {
            void (*get)(AlmanacContext *, char *);
            const int *eighth;
        } kalams[] = {{Zodrel_GetRahuKalam, kRahuEighth},
                      {Zodrel_GetYamaKalam, kYamaEighth},
                      {Zodrel_GetGulikaKalam, kGulikaEighth}};
        const double eighth = (day.set - day.rise) / 8.0;
        for (const auto &kalam : kalams) {
            const std::string text = TextOf(kalam.get, c);
            const int e = kalam.eighth[w];
            EXPECT_TRUE(ShowsClockOf(text, 0, day.rise + e * eighth, p.timeZone));
            EXPECT_TRUE(ShowsClockOf(text, 12, day.rise + (e + 1) * eighth, p.timeZone));
        }
        const std::string horaText = TextOf(Zodrel_GetHora, c);
        const char *lord = kChaldean[(ChaldeanIndex(kDayLords[w]) + horaIndex) % 7];
        EXPECT_EQ(horaText.substr(0, horaText.find(' ')), lord) << horaText;
    }

    // The record at a UT moment, checked field by field against the model;
    // false where the model knows no sunrises at most two days apart around
    // the moment (polar day or night, or its edge).
    bool ExpectDayOf(const record::Place &p, const record::Zodiac &zodiac, double ut) {
        record::SetPlace(c, p, zodiac);
        record::SetLocalMoment(c, ut + p.timeZone / 24.0);
        Zodrel_CalculateBasicInfoParameters(&c);
        const double now = c.julianDayUT;
        // The three tables divide one day: from the record's sunrise, with
        // the sunset between, to the next sunrise, which lies after the moment.
        const double rise = c.sunriseJulianDay, set = c.horaTable[12], next = c.horaTable[24];
        EXPECT_LE(rise, now);
        EXPECT_GT(next, now);
        EXPECT_TRUE(rise <= set && set <= next) << std::fixed << rise << " " << set << " " << next;
        for (const double *table : {c.horaTable, c.kaalaTable, c.muhurtaTable})
            EXPECT_EQ(table[0], rise);
        EXPECT_EQ(c.kaalaTable[8], set);
        EXPECT_EQ(c.kaalaTable[16], next);
        EXPECT_EQ(c.muhurtaTable[30], next);

        sunlist::Day day = sunlist::DayAt(now, zodiac.epheFlags, p);
        const bool known = day.known();
        if (!known) {
            // Polar day or night, or its edge: between sunrises more than
            // two days apart days begin at local midnight too, never past
            // the sunrises there are.
            for (const double event : {rise, next}) {
                const double midnight = sunlist::MidnightAtOrBefore(event + kSecond, p.timeZone);
                EXPECT_TRUE(std::fabs(event - midnight) < kSecond ||
                            std::fabs(event - day.rise) < kSecond ||
                            std::fabs(event - day.nextRise) < kSecond)
                    << std::fixed << event;
            }
            EXPECT_FALSE(rise < day.rise - kSecond) << std::fixed << day.rise;
            EXPECT_FALSE(next > day.nextRise + kSecond) << std::fixed << day.nextRise;
            EXPECT_LE(next - rise, 1.0 + kSecond);
            // The spans below then divide the record's own day.
            day = {rise, set, next};
        } else {
            if (!std::isfinite(day.set)) {  // ASSERT_* needs a void function
                ADD_FAILURE() << "no sunset between the model's sunrises";
                return known;
            }
            EXPECT_NEAR(rise, day.rise, kSecond);
            EXPECT_NEAR(set, day.set, kSecond);
            EXPECT_NEAR(next, day.nextRise, kSecond);
        }

        const bool daytime = c.julianDayUT < day.set;
        const Part hora = daytime ? PartOf(day.rise, day.set, 12, c.julianDayUT)
                                  : PartOf(day.set, day.nextRise, 12, c.julianDayUT);
        const std::string horaText = TextOf(Zodrel_GetHora, c);
        EXPECT_TRUE(ShowsClockOf(horaText, horaText.find("till ") + 5, hora.end, p.timeZone));
        if (known) ExpectWeekdayOf(day, p, hora.index + (daytime ? 0 : 12));
        const Part kaala = daytime ? PartOf(day.rise, day.set, 8, c.julianDayUT)
                                   : PartOf(day.set, day.nextRise, 8, c.julianDayUT);
        const std::string kaalaText = TextOf(Zodrel_GetKaala, c);
        EXPECT_TRUE(ShowsClockOf(kaalaText, kaalaText.find("till ") + 5, kaala.end, p.timeZone));
        const Part muhurta = PartOf(day.rise, day.nextRise, 30, c.julianDayUT);
        const std::string muhurtaText = TextOf(Zodrel_GetMuhurta, c);
        EXPECT_TRUE(
            ShowsClockOf(muhurtaText, muhurtaText.find("till ") + 5, muhurta.end, p.timeZone));
        // The first muhurta after sunrise, the last one before it.
        const bool first = muhurta.index == 0, last = muhurta.index == 29;
        if (first || last) {
            EXPECT_EQ(muhurtaText.rfind(first ? "Rudra " : "Maruta/Samdram ", 0), 0u)
                << muhurtaText;
        }
        return known;
    }
};

// The place of the report: on 10 January 2025 Bangalore's sunrise comes at
// 06:48:26, eleven seconds after the day before's; at 06:48:15 it is still
// Thursday's vedic day, its last hora and its Thursday kalams.
TEST_F(VedicDay, BangaloreBeforeALaterSunriseIsStillTheDayBefore) {
    record::Calculate(c, record::kBangalore, record::kLahiri, 2025, 1, 10,
                      Zodrel_ConvertTimeToDecimal(6, 48, 15));
    // More than a day since the last sunrise: the clock is past its time.
    ASSERT_GT(c.julianDayUT, c.sunriseJulianDay + 1.0);
    EXPECT_LT(c.sunrise, c.localTime);
    EXPECT_EQ(c.vedicWeekday, 3);       // Thursday
    EXPECT_EQ(TextOf(Zodrel_GetVedicWeekLord, c), "Jupiter");
    // Thursday's last hora (Jupiter's round: the Sun's), ending at sunrise.
    EXPECT_EQ(TextOf(Zodrel_GetHora, c), "Sun till 06:48:26");
    ExpectDayOf(record::kBangalore, record::kLahiri, c.julianDayUT);
    const double nextRise = Event(c.julianDayUT, record::kLahiri.epheFlags, kRise,
                                  record::kBangalore);
    ExpectDayOf(record::kBangalore, record::kLahiri, nextRise + kSecond);
    EXPECT_EQ(c.vedicWeekday, 4);  // Friday from the sunrise on
}

// Random days 1929-2300 at latitudes up to 60 degrees and zones -12..+14 that
// need not fit the longitude (so sunrises fall at any clock hour, midnight
// among them), both zodiacs: a second before and after each sunrise, and a
// second either side of the local midnights next to it.
TEST_F(VedicDay, ChangesAtTheSunriseAndNowhereElse) {
    std::mt19937 random(20251210);
    std::uniform_real_distribution<double> days(Zodrel_GetJulianDate(1929, 1, 3, 0.0),
                                                Zodrel_GetJulianDate(2300, 12, 28, 0.0));
    std::uniform_real_distribution<double> latitudes(-60.0, 60.0), longitudes(-180.0, 180.0);
    std::uniform_int_distribution<int> halfHours(-24, 28);
    int later = 0, earlier = 0;
    for (int sample = 0; sample < 600; ++sample) {
        const record::Place p{halfHours(random) / 2.0, longitudes(random), latitudes(random)};
        const record::Zodiac zodiac = sample % 2 ? record::kLahiri : record::kTropical;
        const double rise = Event(days(random), zodiac.epheFlags, kRise, p);
        ASSERT_TRUE(std::isfinite(rise));
        const double before = Event(rise - 1.2, zodiac.epheFlags, kRise, p);
        // Does this sunrise come later on the clock than the one before?
        (std::fmod(rise - before, 1.0) < 0.5 ? later : earlier) += 1;
        const double midnight =
            std::floor(rise + p.timeZone / 24.0 - 0.5) + 0.5 - p.timeZone / 24.0;
        for (const double ut : {rise - kSecond, rise + kSecond, midnight - kSecond,
                                midnight + kSecond, midnight + 1.0 - kSecond,
                                midnight + 1.0 + kSecond}) {
            SCOPED_TRACE(testing::Message()
                         << "zone " << p.timeZone << ", " << p.longitude << " E, " << p.latitude
                         << " N, sunrise UT " << std::fixed << rise << ", moment " << ut);
            ExpectDayOf(p, zodiac, ut);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(later, 100);  // both kinds of day were sampled
    EXPECT_GT(earlier, 100);
}

// Far north and south, and in zones far from the place's meridian: a civil
// date may hold two sunrises or none, a sunset may fall after local midnight
// and the next sunrise a day and more ahead. The places and moments of the
// report first (with the texts the day's own sunrises give there), then
// random places up to 89.9 degrees, in zones that fit the longitude and in
// any zone -12..+14, 1929-2300: at random moments and a second either side
// of a sunrise.
TEST_F(VedicDay, EachDayRunsFromTheLastSunriseToTheNext) {
    const record::Place kGreenland{-3.0, -39.1238, 68.7437};
    const struct Reported {
        record::Place place;
        int year, month, day, hour, minute, second;
        const char *hora, *kaala, *muhurta;  // null: not reported
    } reported[] = {
        // Rises 00:07:19, sets 23:18:25, rises again 23:48:18.
        {kGreenland, 2077, 5, 25, 23, 30, 0, "Venus till 23:30:52", "Venus till 23:33:22",
         nullptr},
        {kGreenland, 2077, 5, 25, 20, 0, 0, nullptr, nullptr, "Jeeva "},
        {kGreenland, 2077, 5, 25, 23, 55, 0, nullptr, nullptr, nullptr},
        // No sunrise on the date: 23:47:20 on the 15th, 00:13:51 on the 17th.
        {kGreenland, 2077, 7, 16, 1, 17, 46, nullptr, nullptr, nullptr},
        {{-3.0, -32.9178, -73.7772}, 2123, 2, 5, 12, 0, 0, nullptr, nullptr, nullptr},
        {{14.0, -40.7268, -38.4959}, 2284, 7, 19, 17, 50, 51, "Venus till 18:01:18", nullptr,
         nullptr},
        // No sunrise in the three days before.
        {{4.0, 56.8333, 85.85}, 2197, 9, 10, 23, 23, 25, nullptr, nullptr, nullptr},
        {{-6.0, -82.8980, 88.9681}, 2289, 9, 18, 23, 59, 59, nullptr, nullptr, nullptr},
    };
    for (const Reported &r : reported) {
        SCOPED_TRACE(testing::Message() << r.place.latitude << " N " << r.place.longitude
                                        << " E zone " << r.place.timeZone << ", " << r.year
                                        << "-" << r.month << "-" << r.day << " " << r.hour
                                        << ":" << r.minute << ":" << r.second);
        const double local = Zodrel_GetJulianDate(r.year, r.month, r.day,
                                                  Zodrel_ConvertTimeToDecimal(r.hour, r.minute,
                                                                              r.second));
        ExpectDayOf(r.place, record::kLahiri, local - r.place.timeZone / 24.0);
        const struct {
            const char *expected;
            void (*get)(AlmanacContext *, char *);
        } texts[] = {{r.hora, Zodrel_GetHora}, {r.kaala, Zodrel_GetKaala},
                     {r.muhurta, Zodrel_GetMuhurta}};
        for (const auto &t : texts) {
            if (t.expected) {
                const std::string text = TextOf(t.get, c);
                EXPECT_EQ(text.rfind(t.expected, 0), 0u) << text;
            }
        }
    }

    std::mt19937 random(20260117);
    std::uniform_real_distribution<double> days(Zodrel_GetJulianDate(1929, 1, 4, 0.0),
                                                Zodrel_GetJulianDate(2300, 12, 27, 0.0));
    std::uniform_real_distribution<double> latitudes(-89.9, 89.9), longitudes(-180.0, 180.0);
    std::uniform_int_distribution<int> halfHours(-24, 28);
    int unknown = 0;
    for (int sample = 0; sample < 160; ++sample) {
        const double longitude = longitudes(random);
        const double zone =
            sample % 2 ? std::round(longitude / 15.0) : halfHours(random) / 2.0;
        const record::Place p{zone, longitude, latitudes(random)};
        const record::Zodiac zodiac = sample % 4 < 2 ? record::kLahiri : record::kTropical;
        const double moment = days(random);
        const double rise = Event(moment, zodiac.epheFlags, kRise, p);
        for (const double ut : {moment, rise - kSecond, rise + kSecond}) {
            if (std::isnan(ut)) continue;  // no sunrise ahead
            SCOPED_TRACE(testing::Message() << "zone " << p.timeZone << ", " << p.longitude
                                            << " E, " << p.latitude << " N, moment UT "
                                            << std::fixed << ut);
            unknown += !ExpectDayOf(p, zodiac, ut);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(unknown, 5);  // polar days and nights were sampled
}

// A record written by hand, without a kept day, still decides by the clock
// time of its sunrise; one that keeps a day decides by that day's sunrise.
TEST(Weekday, VedicDayBeginsAtSunrise) {
    const double kJan1 = Zodrel_GetJulianDate(2000, 1, 1, 0.0);  // a Saturday, zone 0
    struct Case {
        double localTime, sunrise;
        double sunriseJulianDay;  // the kept day's sunrise; 0: no day kept
        int vedic;
    } cases[] = {
        {5.0, 7.0, 0, 4}, {7.0, 7.0, 0, 5}, {6.999, 7.0, 0, 4}, {23.0, 7.0, 0, 5},
        {0.0, 24.0, 0, 5}, {5.0, 24.0, 0, 5},  // a sunrise at local midnight
        // Friday's sunrise at 07:00, Saturday's at 07:10: at 07:05 still Friday.
        {7.0 + 5 / 60.0, 7.0, kJan1 - 1 + 7.0 / 24, 4},
        {7.0 + 10 / 60.0, 7.0 + 10 / 60.0, kJan1 + (7.0 + 10 / 60.0) / 24, 5},
        {5.0, 7.0, kJan1 - 1 + 7.0 / 24, 4}, {12.0, 7.0, kJan1 + 7.0 / 24, 5},
        // A sunrise at 23:59 on Friday: Friday's day until Saturday's sunrise.
        {0.5, 23.0 + 59 / 60.0, kJan1 - 1 / 1440.0, 4},
        {5.0, 24.0, kJan1, 5},  // polar: from midnight
    };
    for (const Case &k : cases) {
        AlmanacContext c;
        std::memset(&c, 0, sizeof c);
        c.localTime = k.localTime;
        c.sunrise = k.sunrise;
        c.julianDayLocal = c.julianDayUT = kJan1 + k.localTime / 24.0;
        if (k.sunriseJulianDay != 0) {
            c.vedicDay.valid = 1;
            c.vedicDay.riseJulianDay = c.sunriseJulianDay = k.sunriseJulianDay;
            c.vedicDay.nextRiseJulianDay = c.julianDayUT + 0.1;  // the day holds the moment
            c.vedicDay.setJulianDay = c.vedicDay.nextRiseJulianDay;
        }
        EXPECT_EQ(Zodrel_GetVedicWeekday(&c), k.vedic) << k.localTime << " " << k.sunrise;
    }
    EXPECT_EQ(Zodrel_GetVedicWeekday(nullptr), 0);
}

}  // namespace
