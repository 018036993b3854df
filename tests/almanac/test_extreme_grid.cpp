// The whole library over a grid of moments and places: far years (outside the
// ephemeris files too), both poles' days and nights, the date line, every
// zone from -12 to +14, daylight saving and local mean time. After each
// calculation every export runs; its texts must fit their buffers, be plain
// text (no NaN, no negative or impossible clock time) and every index and
// number the record holds must stay in its range.
#include "AlmanacFixture.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A text buffer of exactly ZODREL_TEXT_SIZE bytes on the heap (the
// sanitizers see a write past it), followed in its own allocation by guard
// bytes that the normal build checks.
class TextBuffer {
public:
    static constexpr unsigned char kFill = 0xA5;
    static constexpr std::size_t kGuard = 64;

    TextBuffer() : m_text(new char[ZODREL_TEXT_SIZE]), m_guarded(ZODREL_TEXT_SIZE + kGuard) {}
    ~TextBuffer() { delete[] m_text; }
    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;

    // The buffer for a getter: filled with a pattern, so that what the getter
    // leaves is told from what it wrote.
    char *Exact() {
        std::memset(m_text, kFill, ZODREL_TEXT_SIZE);
        return m_text;
    }
    char *Guarded() {
        std::memset(m_guarded.data(), kFill, m_guarded.size());
        return m_guarded.data();
    }
    bool GuardIntact() const {
        for (std::size_t i = ZODREL_TEXT_SIZE; i < m_guarded.size(); ++i)
            if (static_cast<unsigned char>(m_guarded[i]) != kFill) return false;
        return true;
    }
    const char *Text() const { return m_text; }

private:
    char *m_text;
    std::vector<char> m_guarded;
};

// What is wrong with a text a getter wrote, or "" when nothing is.
std::string TextFault(const char *text) {
    const void *nul = std::memchr(text, '\0', ZODREL_TEXT_SIZE);
    if (!nul) return "no NUL within the buffer";
    const std::string s(text, static_cast<const char *>(nul));
    for (unsigned char ch : s)
        if (ch != 0xB0 && (ch < 0x20 || ch > 0x7E))
            return "byte " + std::to_string(ch) + " in '" + s + "'";
    // printf's "nan" and "inf" as words ("Nanda" is a tithi's tatva).
    std::string lower;
    for (unsigned char ch : s) lower += static_cast<char>(std::tolower(ch));
    const auto letter = [&](std::size_t i) { return i < lower.size() && std::isalpha(static_cast<unsigned char>(lower[i])); };
    for (const char *word : {"nan", "inf"})
        for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
            if ((at == 0 || !letter(at - 1)) && !letter(at + 3)) return std::string(word) + " in '" + s + "'";
    // Clock times: hh:mm:ss, the seconds blank-padded in the karana line.
    for (std::size_t at = s.find(':'); at != std::string::npos; at = s.find(':', at + 1)) {
        std::size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(s[start - 1]))) --start;
        if (start > 0 && s[start - 1] == '-') return "negative clock time in '" + s + "'";
        if (at + 1 < s.size() && s[at + 1] == '-') return "negative clock field in '" + s + "'";
        const std::size_t second = s.find(':', at + 1);
        if (start == at || second == std::string::npos) continue;  // not an hh:mm:ss
        const int hh = std::atoi(s.c_str() + start);
        const int mm = std::atoi(s.c_str() + at + 1);
        const int ss = std::atoi(s.c_str() + second + 1);
        if (hh > 24 || mm > 59 || ss > 59 || mm < 0 || ss < 0)
            return "clock time out of range in '" + s + "'";
        at = second;
    }
    return "";
}

bool InRange(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

struct Mode {
    const char *name;
    double zoneShift;  // hours added to the zone (daylight saving)
    int lmt;
};

class ExtremeGrid : public PreparedRecord {
protected:
    // Runs one text export and checks what it left.
    template <class Getter>
    void CheckText(const char *name, const std::string &where, Getter getter) {
        getter(buffer.Exact());
        const std::string fault = TextFault(buffer.Text());
        EXPECT_EQ(fault, "") << name << " at " << where;
        getter(buffer.Guarded());
        EXPECT_TRUE(buffer.GuardIntact()) << name << " wrote past the buffer at " << where;
    }

    void CheckRecord(const std::string &where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(std::isfinite(c.julianDayUT));
        EXPECT_TRUE(std::isfinite(c.julianDayLocal));
        EXPECT_TRUE(InRange(c.siderealTime, 0, 24)) << c.siderealTime;
        EXPECT_TRUE(std::isfinite(c.trueLocalTime)) << c.trueLocalTime;
        EXPECT_TRUE(InRange(c.sunrise, 0, 24)) << c.sunrise;
        EXPECT_TRUE(InRange(c.sunset, 0, 24)) << c.sunset;
        EXPECT_TRUE(InRange(c.nextSunrise, 0, 24)) << c.nextSunrise;
        EXPECT_TRUE(std::isfinite(c.sunriseJulianDay));
        for (double longitude : {c.sunLongitude, c.moonLongitude, c.marsLongitude, c.mercuryLongitude,
                                 c.jupiterLongitude, c.venusLongitude, c.saturnLongitude, c.rahuLongitude})
            EXPECT_TRUE(InRange(longitude, 0, 360) && longitude < 360) << longitude;
        EXPECT_TRUE(InRange(c.ketuLongitude, 0, 360)) << c.ketuLongitude;
        EXPECT_TRUE(c.weekday >= 0 && c.weekday <= 6) << c.weekday;
        EXPECT_TRUE(c.vedicWeekday >= 0 && c.vedicWeekday <= 6) << c.vedicWeekday;
        if (c.lunarMonthCached) {
            EXPECT_TRUE(c.lunarMonthIndex >= 0 && c.lunarMonthIndex <= 11) << c.lunarMonthIndex;
            EXPECT_TRUE(c.lunarMonthAdhika == 0 || c.lunarMonthAdhika == 1);
        }
        EXPECT_TRUE(std::isfinite(c.ugadiJulianDay));
        const struct {
            const EndTimeCache &cache;
            int count;
        } caches[] = {{c.tidhiEnd, 30}, {c.nakshatraEnd, 27}, {c.yogaEnd, 27}, {c.karanaEnd, 60}};
        for (const auto &entry : caches) {
            if (!entry.cache.valid) continue;
            EXPECT_TRUE(entry.cache.index >= 0 && entry.cache.index < entry.count) << entry.cache.index;
            EXPECT_TRUE(std::isfinite(entry.cache.endJulianDay));
            EXPECT_TRUE(entry.cache.nextDay == 0 || entry.cache.nextDay == 1);
        }
        const struct {
            const double *table;
            int size;
        } tables[] = {{c.horaTable, ZODREL_HORA_TABLE_SIZE},
                      {c.kaalaTable, ZODREL_KAALA_TABLE_SIZE},
                      {c.muhurtaTable, ZODREL_MUHURTA_TABLE_SIZE}};
        for (const auto &t : tables)
            for (int i = 0; i < t.size; ++i) {
                ASSERT_TRUE(std::isfinite(t.table[i])) << i;
                if (i > 0) {
                    EXPECT_GE(t.table[i], t.table[i - 1]) << "boundary " << i << " of " << t.size;
                }
            }
    }

    // Every export after one calculation.
    void CallEveryExport(const std::string &where) {
        CheckRecord(where);
        CheckText("GetTidhi", where, [&](char *t) { Zodrel_GetTidhi(&c, t); });
        CheckText("GetTidhiTatva", where, [&](char *t) { Zodrel_GetTidhiTatva(&c, t); });
        CheckText("GetMoonsNakshatra", where, [&](char *t) { Zodrel_GetMoonsNakshatra(c.moonLongitude, &c, t); });
        CheckText("GetNakshatradhipathi", where, [&](char *t) { Zodrel_GetNakshatradhipathi(c.moonLongitude, t); });
        CheckText("GetYoga", where, [&](char *t) { Zodrel_GetYoga(&c, t); });
        CheckText("GetKarana", where, [&](char *t) { Zodrel_GetKarana(&c, t); });
        CheckText("GetVedicWeekLord", where, [&](char *t) { Zodrel_GetVedicWeekLord(&c, t); });
        CheckText("GetRahuKalam", where, [&](char *t) { Zodrel_GetRahuKalam(&c, t); });
        CheckText("GetYamaKalam", where, [&](char *t) { Zodrel_GetYamaKalam(&c, t); });
        CheckText("GetGulikaKalam", where, [&](char *t) { Zodrel_GetGulikaKalam(&c, t); });
        CheckText("GetHora", where, [&](char *t) { Zodrel_GetHora(&c, t); });
        CheckText("GetKaala", where, [&](char *t) { Zodrel_GetKaala(&c, t); });
        CheckText("GetMuhurta", where, [&](char *t) { Zodrel_GetMuhurta(&c, t); });
        CheckText("GetLunarMonth", where, [&](char *t) { Zodrel_GetLunarMonth(&c, t); });
        CheckText("GetSolarMonth", where, [&](char *t) { Zodrel_GetSolarMonth(&c, t); });
        CheckText("GetNityaDevi", where, [&](char *t) { Zodrel_GetNityaDevi(&c, t); });
        CheckText("GetNityaDeviMantra", where, [&](char *t) { Zodrel_GetNityaDeviMantra(&c, t); });
        CheckText("GetChandraKala", where, [&](char *t) { Zodrel_GetChandraKala(&c, t); });
        CheckText("GetVedicYear", where, [&](char *t) { Zodrel_GetVedicYear(&c, t); });
        CheckText("GetAyanamsha", where, [&](char *t) { Zodrel_GetAyanamsha(&c, t); });
        // The two writers that do not clear: a cleared buffer, as callers use them.
        CheckText("GetLagnaWithString", where, [&](char *t) {
            std::memset(t, 0, ZODREL_TEXT_SIZE);
            double ascendant = -1;
            Zodrel_GetLagnaWithString(c.julianDayUT, c.latitude, c.longitude, c.epheFlags, &ascendant, t);
            EXPECT_TRUE(InRange(ascendant, 0, 360)) << ascendant << " at " << where;
        });
        const double longitudes[] = {c.sunLongitude, c.moonLongitude, c.ketuLongitude, c.rahuLongitude};
        for (double longitude : longitudes)
            CheckText("GetDMSZodiacString", where, [&](char *t) {
                std::memset(t, 0, ZODREL_TEXT_SIZE);
                Zodrel_GetDMSZodiacString(longitude, t);
            });
        for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i) {
            const std::string fault = TextFault(c.planetText[i]);
            EXPECT_EQ(fault, "") << "graha text " << i << " at " << where;
        }

        // The number exports.
        EXPECT_EQ(Zodrel_GetWeekday(&c), c.weekday) << where;
        EXPECT_EQ(Zodrel_GetVedicWeekday(&c), c.vedicWeekday) << where;
        const double ugadi = Zodrel_GetUgadiUT(&c);
        EXPECT_TRUE(std::isfinite(ugadi)) << where;
        const int offset = Zodrel_GetLunarMonthOffset(0, 0);
        EXPECT_TRUE(offset >= -12 && offset <= 12) << offset;
        EXPECT_TRUE(InRange(Zodrel_GetSiderealTime(c.julianDayUT, c.longitude), 0, 24)) << where;
        EXPECT_TRUE(std::isfinite(Zodrel_GetLMTOffset(c.longitude, c.latitude, c.altitude, c.julianDayUT,
                                                      c.localTime)))
            << where;
        for (double hours : {c.sunrise, c.sunset, c.nextSunrise, c.trueLocalTime, c.localTime}) {
            int h = -1, m = -1, s = -1;
            Zodrel_GetHMS(hours, &h, &m, &s);
            if (hours >= 0 && hours <= 24) {
                EXPECT_TRUE(h >= 0 && h <= 24 && m >= 0 && m <= 59 && s >= 0 && s <= 59)
                    << hours << " -> " << h << ":" << m << ":" << s << " at " << where;
            }
        }
        const double sinceRise = Zodrel_GetGhatisSinceSunRise(c.localTime, c.sunrise, c.sunset);
        const double sinceSet = Zodrel_GetGhatisSinceSunSet(c.localTime, c.sunrise, c.sunset);
        EXPECT_TRUE(std::isfinite(sinceRise)) << where;
        EXPECT_TRUE(std::isfinite(sinceSet)) << where;
        double rise = -1, set = -1, riseJd = -1;
        Zodrel_GetSunriset(c.longitude, c.latitude, c.altitude, c.julianDayUT, c.timeZone, &rise, &set, &riseJd,
                           c.epheFlags);
        EXPECT_TRUE(std::isfinite(rise) && std::isfinite(set) && std::isfinite(riseJd)) << where;
        int y = 0, mo = 0, d = 0;
        double h = -1;
        Zodrel_SplitJulianDate(c.julianDayLocal, &y, &mo, &d, &h);
        EXPECT_EQ(y, c.year) << where;
        EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && InRange(h, 0, 24)) << where;
    }

    TextBuffer buffer;
};

const int kYears[] = {1000, 1800, 1929, 2000, 2300, 2400, 3000};
const double kLatitudes[] = {-89, -70, -45, 0, 12.98, 70, 89};
const double kLongitudes[] = {-180, 77.58, 180};
const double kZones[] = {-12, -9.5, -3.5, 0, 5.5, 5.75, 12.75, 14};
// Near the solstices (polar day and night) and the equinox, across local
// midnight and a minute before it.
struct Moment {
    int month, day, hour, minute, second;
};
const Moment kMoments[] = {{1, 1, 0, 0, 0}, {6, 21, 12, 0, 0}, {12, 21, 23, 59, 59}};
const Mode kModes[] = {{"zone", 0, 0}, {"zone+DST", 1, 0}, {"LMT", 0, 1}};

}  // namespace

TEST_F(ExtremeGrid, EveryExportStaysInItsBoundsEverywhere) {
    // Years, latitudes, longitudes and moments in full; zones and modes cycle
    // through them, so each zone and mode meets every year and latitude
    // without the whole product (a cold moment costs some milliseconds).
    int calculations = 0;
    for (int year : kYears)
        for (std::size_t li = 0; li < std::size(kLatitudes); ++li)
            for (std::size_t oi = 0; oi < std::size(kLongitudes); ++oi) {
                // A fresh preparation per place: the caches of one place
                // never hide the cold scans of the next.
                ASSERT_NO_FATAL_FAILURE(Reprepare());
                for (std::size_t mi = 0; mi < std::size(kMoments); ++mi) {
                    const Moment &m = kMoments[mi];
                    const Mode &mode = kModes[(li + oi + mi) % std::size(kModes)];
                    const double zone = kZones[(li * 5 + oi * 3 + mi + year) % std::size(kZones)];
                    const double longitude = kLongitudes[oi];
                    c.lmtMode = mode.lmt;
                    record::SetPlace(c,
                                     {mode.lmt ? longitude / 15.0 : zone + mode.zoneShift,
                                      longitude, kLatitudes[li]},
                                     record::kTropical);
                    record::SetDate(c, year, m.month, m.day, m.hour, m.minute, m.second);
                    Zodrel_CalculateBasicInfoParameters(&c);
                    ++calculations;
                    const std::string where = std::to_string(year) + "-" + std::to_string(m.month) + "-" +
                                              std::to_string(m.day) + " " + std::to_string(m.hour) + "h lat " +
                                              std::to_string(c.latitude) + " lon " + std::to_string(c.longitude) +
                                              " zone " + std::to_string(c.timeZone) + " " + mode.name;
                    CallEveryExport(where);
                    if (HasFailure()) return;  // one place's report, not hundreds
                }
            }
    EXPECT_EQ(calculations,
              int(std::size(kYears) * std::size(kLatitudes) * std::size(kLongitudes) * std::size(kMoments)));
}

// The sidereal flags with the ayanamsha modes the program offers: the same
// bounds at the far years, where the ayanamsha is large or negative.
TEST_F(ExtremeGrid, SiderealModesAtTheFarYears) {
    for (int year : {1000, 3000})
        for (int mode = 1; mode <= 8; ++mode) {
            swe_set_sid_mode(mode, 0, 0);
            c.lmtMode = 0;
            record::SetPlace(c, {-8, -122.42, 70}, {ZODREL_FLAGS_SIDEREAL, mode});
            record::SetDate(c, year, 6, 21, 23, 59, 59);
            Zodrel_CalculateBasicInfoParameters(&c);
            CallEveryExport(std::to_string(year) + " sidereal mode " + std::to_string(mode));
            if (HasFailure()) break;
        }
    swe_set_sid_mode(0, 0, 0);
}
