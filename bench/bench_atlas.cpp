// Speed of a location search on the bundled atlas beside a bare libmdb scan
// of its Cities table (open, read the definition, bind the five columns,
// fetch every row). Goal: the search at most 1.5 times the bare scan and
// under 100 ms.
//   bench_atlas [path/to/Atlas/Locations.mdb]
#include "CAtlasUtil.h"
#include "MessageBox.h"

#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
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
    for (const char *search : {"Ben", "San", "Xyz"}) {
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
    return 0;
}
