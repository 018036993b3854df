// Speed of a location search on the bundled atlas beside a bare libmdb scan
// of its Cities table (open, read the definition, bind the five columns,
// fetch every row). Goal: the search at most 1.5 times the bare scan and
// under 100 ms. Then "%" (every row, sorted) on an atlas of 500,000 rows
// made of the bundled one's rows over again, beside the bare scan of that
// file. Goal: within 2.5 times the scan.
//   bench_atlas [path/to/Atlas/Locations.mdb]
#include "CAtlasUtil.h"
#include "Jet4Writer.h"
#include "MessageBox.h"

#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Timing {
    double median, best;
};

// Median and best of the runs: the machine may be shared, the best run
// shows the cost without interference.
Timing Measure(int runs, const std::function<void()> &work) {
    for (int i = 0; i < 3; ++i) work();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

long BareScan(const std::string &file) {
    MdbHandle *mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) return -1;
    long rows = 0;
    mdb_read_catalog(mdb, MDB_TABLE);
    if (MdbTableDef *t = mdb_read_table_by_name(mdb, const_cast<gchar *>("Cities"), MDB_TABLE)) {
        mdb_read_columns(t);
        std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(MDB_BIND_SIZE));
        for (unsigned i = 0; i < t->num_cols; ++i) mdb_bind_column(t, static_cast<int>(i + 1), bufs[i].data(), nullptr);
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) ++rows;
        mdb_free_tabledef(t);
    }
    mdb_close(mdb);
    return rows;
}

// Every row of a table as texts, as libmdb gives them.
std::vector<std::vector<std::string>> ReadTable(const std::string &file, const char *table) {
    std::vector<std::vector<std::string>> rows;
    MdbHandle *mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb) return rows;
    mdb_read_catalog(mdb, MDB_TABLE);
    if (MdbTableDef *t = mdb_read_table_by_name(mdb, const_cast<gchar *>(table), MDB_TABLE)) {
        mdb_read_columns(t);
        std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(MDB_BIND_SIZE));
        for (unsigned i = 0; i < t->num_cols; ++i) mdb_bind_column(t, static_cast<int>(i + 1), bufs[i].data(), nullptr);
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) {
            rows.emplace_back();
            for (const auto &b : bufs) rows.back().emplace_back(b.data());
        }
        mdb_free_tabledef(t);
    }
    mdb_close(mdb);
    return rows;
}

// An atlas of `count` cities under dir/Atlas: the bundled rows over and over,
// the repeats' names numbered (" 2", " 3"...), with the bundled countries.
std::filesystem::path BigAtlas(const std::string &bundled, const std::filesystem::path &dir, std::size_t count) {
    const auto cities = ReadTable(bundled, "Cities");
    const auto countries = ReadTable(bundled, "Countries");
    jet4::Table cityTable = jet4::AtlasCities();
    for (std::size_t i = 0; i < count && !cities.empty(); ++i) {
        const auto &c = cities[i % cities.size()];
        const std::size_t round = i / cities.size();
        std::string name = c[0];
        if (round) name.append(1, ' ').append(std::to_string(round + 1));
        cityTable.rows.push_back({name, c[1], c[2], c[3], std::strtod(c[4].c_str(), nullptr)});
    }
    jet4::Table countryTable = jet4::AtlasCountries();
    for (const auto &c : countries) countryTable.rows.push_back({c[0], c[1]});
    std::filesystem::create_directories(dir / "Atlas");
    const std::filesystem::path file = dir / "Atlas" / "Locations.mdb";
    jet4::Write(file, {cityTable, countryTable});
    return file;
}

}  // namespace

int main(int argc, char **argv) {
    std::filesystem::path file;
    if (argc > 1) {
        file = argv[1];
    } else {
        file = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Atlas" / "Locations.mdb";
    }
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "bench_atlas: no atlas at %s\n", file.c_str());
        return 1;
    }
    file = std::filesystem::absolute(file);
    std::filesystem::current_path(file.parent_path().parent_path());
    SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "box: %s\n", t.toUtf8().constData()); });

    const int runs = 51;
    long rows = 0;
    const Timing bare = Measure(runs, [&] { rows = BareScan(file.string()); });
    std::printf("bare libmdb scan of Cities (%ld rows): median %.2f ms, best %.2f ms\n", rows, bare.median, bare.best);
    for (const char *search : {"Ben", "San", "Xyz", "%"}) {
        int found = 0;
        const Timing t = Measure(runs, [&] { found = static_cast<int>(CAtlasUtil().QueryLocations(search).count('^')); });
        std::printf("search \"%s\" (%d rows): median %.2f ms (%.2f x), best %.2f ms (%.2f x the bare scan)\n", search,
                    found, t.median, t.median / bare.median, t.best, t.best / bare.best);
    }
    // Patterns a backtracking matcher spends pattern x name steps on; the
    // longest is refused before the query, the others run through it.
    const struct {
        const char *label;
        QString text;
    } hard[] = {
        {"\"%\" x 50000 + \"q\"", QString(50000, u'%') + u'q'},
        {"\"%\" x 254 + \"q\"", QString(254, u'%') + u'q'},
        {"\"%a\" x 127", QStringLiteral("%a").repeated(127)},
        {"\"%\" + \"_\" x 200 + \"q\"", u'%' + QString(200, u'_') + u'q'},
    };
    for (const auto &h : hard) {
        int found = 0;
        const Timing t = Measure(runs, [&] { found = static_cast<int>(CAtlasUtil().QueryLocations(h.text).count('^')); });
        std::printf("search %s (%d rows): median %.2f ms (%.2f x), best %.2f ms (%.2f x the bare scan)\n", h.label,
                    found, t.median, t.median / bare.median, t.best, t.best / bare.best);
    }

    // Every row of a large atlas: the sort's share grows with n log n.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tevrin-bench-atlas-" + std::to_string(getpid()));
    const std::filesystem::path big = BigAtlas(file.string(), dir, 500000);
    std::filesystem::current_path(dir);
    const int bigRuns = 5;
    const Timing bigBare = Measure(bigRuns, [&] { rows = BareScan(big.string()); });
    std::printf("bare libmdb scan of a %ld-row Cities: median %.2f ms, best %.2f ms\n", rows, bigBare.median,
                bigBare.best);
    int found = 0;
    const Timing all = Measure(bigRuns, [&] { found = static_cast<int>(CAtlasUtil().QueryLocations("%").count('^')); });
    std::printf("search \"%%\" (%d rows): median %.2f ms (%.2f x), best %.2f ms (%.2f x the bare scan; goal 2.5)\n",
                found, all.median, all.median / bigBare.median, all.best, all.best / bigBare.best);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
