// The end-time search of tithi, nakshatra, yoga and karana against the full
// grid scan it replaced (GridScanReference.h): on random moments of
// 1929-2300 over zones -12..+14 (quarter hours, with and without daylight
// saving), latitudes, the tropical zodiac and all eight ayanamshas, and on
// moments within a second of each change found, every cached end is the
// same double and every text the same.
//
// The reference asks Swiss Ephemeris at every grid sample, some 300 times a
// moment, so the moments are shared among a few worker processes (each with
// its own Swiss Ephemeris state). The sanitizer build runs fewer of them.
#include "GridScanReference.h"
#include "zodrel.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include "AlmanacRecord.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZODREL_IDENTITY_MOMENTS
#define ZODREL_IDENTITY_MOMENTS 20000
#endif

namespace {

constexpr double kSecond = 1.0 / 86400.0;

struct Getter {
    const gridref::Element &element;
    EndTimeCache AlmanacContext::*cache;
    void (*get)(AlmanacContext *, char *);
};

void GetNakshatra(AlmanacContext *context, char *text) {
    Zodrel_GetMoonsNakshatra(context->moonLongitude, context, text);
}

const Getter kGetters[] = {
    {gridref::kTithi, &AlmanacContext::tidhiEnd, Zodrel_GetTidhi},
    {gridref::kNakshatra, &AlmanacContext::nakshatraEnd, GetNakshatra},
    {gridref::kYoga, &AlmanacContext::yogaEnd, Zodrel_GetYoga},
    {gridref::kKarana, &AlmanacContext::karanaEnd, Zodrel_GetKarana},
};

struct Moment {
    double localJulianDay;
    double zone;  // hours, daylight saving included
    double latitude, longitude;
    int siderealMode;  // 0: tropical
    bool noSpeed = false;  // the flags without SEFLG_SPEED: no speed to steer by
};

// A longitude brought into [-180, 180].
double Wrapped(double longitude) {
    if (longitude > 180) longitude -= 360;
    if (longitude < -180) longitude += 360;
    return longitude;
}

// The first and last local moments of the range at both ends of the zones
// and in both zodiacs, then random moments, the first few of them with flags
// that ask for no speed.
std::vector<Moment> Moments(int count) {
    const double first = swe_julday(1929, 1, 1, 0.0, SE_GREG_CAL);
    const double last = swe_julday(2300, 12, 31, 23 + 59 / 60.0 + 59 / 3600.0, SE_GREG_CAL);
    std::vector<Moment> moments;
    for (double local : {first, last})
        for (double zone : {-12.0, 14.0})
            for (int mode : {0, 1, 8}) moments.push_back({local, zone, 0.0, Wrapped(zone * 15), mode});
    std::mt19937_64 random(20240507);
    std::uniform_real_distribution<double> moment(first, last), latitude(-80.0, 80.0),
        offset(-30.0, 30.0), unit(0.0, 1.0);
    std::uniform_int_distribution<int> quarterHours(-48, 52), mode(0, 11);
    while (static_cast<int>(moments.size()) < count) {
        double zone = quarterHours(random) / 4.0;  // standard time -12..+13
        if (unit(random) < 0.35 && zone + 1 <= 14) zone += 1;  // daylight saving
        const double longitude = Wrapped(zone * 15 + offset(random));
        const int m = mode(random);
        const bool noSpeed = moments.size() < 40;
        moments.push_back({moment(random), zone, latitude(random), longitude, m > 8 ? 0 : m, noSpeed});
    }
    return moments;
}

// Offsets from the reference end at which the moment is put to come within
// a second of the change (the end lies up to 1/60 second after it).
constexpr double kNearOffsets[] = {-1.0,  -0.5, -1 / 60.0, -1 / 120.0, -0.002,
                                   0.002, 1 / 120.0, 1 / 60.0, 0.5, 1.0};
constexpr int kNearEvery = 10;  // every tenth moment is also tried next to its changes

struct Tally {
    long compared = 0, near = 0, mismatches = 0;
    std::string report;  // the first mismatches, one a line
};

class Worker {
public:
    explicit Worker(Tally &tally) : tally_(tally) {
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c_);
    }
    ~Worker() { Zodrel_CloseEx(&c_); }

    void Run(const Moment &m, bool nearToo) {
        swe_set_sid_mode(m.siderealMode > 0 ? m.siderealMode : 1, 0, 0);
        reference_.Forget();
        record::Zodiac zodiac{m.siderealMode > 0 ? ZODREL_FLAGS_SIDEREAL : ZODREL_FLAGS_TROPICAL,
                              m.siderealMode};
        if (m.noSpeed) zodiac.epheFlags &= ~SEFLG_SPEED;
        record::SetPlace(c_, {m.zone, m.longitude, m.latitude}, zodiac);
        record::SetLocalMoment(c_, m.localJulianDay);
        Zodrel_CalculateBasicInfoParameters(&c_);
        double ends[std::size(kGetters)];
        for (std::size_t i = 0; i < std::size(kGetters); ++i) ends[i] = Check(kGetters[i], m, "");
        if (!nearToo) return;
        for (std::size_t i = 0; i < std::size(kGetters); ++i) {
            for (int k = 0; k < 2; ++k) {
                const double seconds = kNearOffsets[(next_++) % std::size(kNearOffsets)];
                record::SetLocalMoment(c_, ends[i] + seconds * kSecond);
                Zodrel_CalculateBasicInfoParameters(&c_);
                Check(kGetters[i], m, " near its change");
                ++tally_.near;
            }
        }
    }

private:
    // One element's end by the library and by the grid scan; returns the
    // reference end.
    double Check(const Getter &g, const Moment &m, const char *what) {
        EndTimeCache &cache = c_.*g.cache;
        cache = EndTimeCache{};
        char text[ZODREL_TEXT_SIZE];
        g.get(&c_, text);
        const EndTimeCache found = cache;

        const double sun = g.element.angle == gridref::Angle::MoonLongitude ? 0.0 : c_.sunLongitude;
        const int current = gridref::ElementIndex(g.element, sun, c_.moonLongitude);
        const double end = reference_.End(g.element, current, c_);

        // The getter again, now with the scan's end in its cache: the text
        // today's library shows for it. A cached end is used while it lies
        // after the moment within the window, as every end found here does.
        const double momentLocal = c_.julianDayUT + c_.timeZone / 24.0;
        const bool inWindow = end > momentLocal && end <= momentLocal + g.element.window;
        cache = EndTimeCache{1, current, 0, end};
        char expected[ZODREL_TEXT_SIZE];
        g.get(&c_, expected);

        ++tally_.compared;
        if (found.valid == 1 && found.index == current && found.endJulianDay == end &&
            found.nextDay == cache.nextDay && inWindow && std::strcmp(text, expected) == 0)
            return end;
        if (++tally_.mismatches > 20) return end;
        char line[2 * ZODREL_TEXT_SIZE + 400];
        std::snprintf(line, sizeof line,
                      "%s%s at local JD %.10f zone %g lat %g lon %g mode %d flags %d: end %.17g index %d "
                      "\"%s\", scan %.17g index %d \"%s\"%s\n",
                      g.element.name, what, momentLocal, m.zone, m.latitude, m.longitude,
                      m.siderealMode, c_.epheFlags, found.endJulianDay, found.index, text, end, current, expected,
                      inWindow ? "" : " (outside the window)");
        tally_.report += line;
        return end;
    }

    Tally &tally_;
    AlmanacContext c_{};
    gridref::GridScan reference_;
    std::size_t next_ = 0;
};

// Runs the moments worker, worker + workers, ... in a child process and
// hands back its tally as three numbers and the report.
pid_t StartWorker(const std::vector<Moment> &moments, int worker, int workers, int fd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    Tally tally;
    {
        Worker w(tally);
        for (std::size_t i = worker; i < moments.size(); i += workers)
            w.Run(moments[i], i % kNearEvery == 0);
    }
    const std::string out = std::to_string(tally.compared) + ' ' + std::to_string(tally.near) + ' ' +
                            std::to_string(tally.mismatches) + '\n' + tally.report;
    const bool written = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    _exit(written ? 0 : 1);
}

TEST(ElementsIdentity, EveryEndAndTextIsTheGridScansOnRandomMomentsAndNextToEachChange) {
    const int count = ZODREL_IDENTITY_MOMENTS;
    const std::vector<Moment> moments = Moments(count);
    constexpr int kWorkers = 4;
    std::array<FILE *, kWorkers> files{};
    std::array<pid_t, kWorkers> pids{};
    for (int w = 0; w < kWorkers; ++w) {
        files[w] = std::tmpfile();
        ASSERT_NE(files[w], nullptr);
        std::fflush(nullptr);  // nothing buffered is written twice by the child
        pids[w] = StartWorker(moments, w, kWorkers, fileno(files[w]));
        ASSERT_GT(pids[w], 0);
    }
    Tally total;
    for (int w = 0; w < kWorkers; ++w) {
        int status = 0;
        ASSERT_EQ(waitpid(pids[w], &status, 0), pids[w]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << w;
        std::rewind(files[w]);
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, files[w])) > 0;) out.append(buffer, n);
        std::fclose(files[w]);
        std::istringstream in(out);
        long compared = 0, near = 0, mismatches = 0;
        in >> compared >> near >> mismatches;
        in.ignore(1);
        total.compared += compared;
        total.near += near;
        total.mismatches += mismatches;
        total.report += out.substr(static_cast<std::size_t>(in.tellg() < 0 ? 0 : static_cast<long>(in.tellg())));
    }
    EXPECT_EQ(total.compared, static_cast<long>(count) * 4 + total.near);
    EXPECT_GE(total.near, count / kNearEvery * 8L);
    EXPECT_EQ(total.mismatches, 0) << total.report;
}

}  // namespace
