// The place list of the Location dialog: a search's query alone against the
// whole Search click (query, list filled, drop-down shown and painted), on
// the bundled atlas. The difference is the time the list takes to appear
// once the result is there. Goals: under 200 ms for the whole atlas (an
// empty search and "%"), under 50 ms for "Beng".
//   bench_placelist [path/to/Atlas/Locations.mdb]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "CAtlasUtil.h"
#include "CGlobalSettings.h"
#include "CSettingsDlg.h"
#include "MessageBox.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen plugin's notes on raise() and keyboard grabs would bury the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::filesystem::path file;
    if (argc > 1)
        file = argv[1];
    else
        file = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "Atlas" /
               "Locations.mdb";
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "bench_placelist: no atlas at %s\n", file.c_str());
        return 1;
    }
    file = std::filesystem::absolute(file);
    std::filesystem::current_path(file.parent_path().parent_path());
    SetMessageBoxHandler([](const QString &t) { std::fprintf(stderr, "box: %s\n", t.toUtf8().constData()); });
    g_GlobalSettings.SetDefaults();

    CSettingsDlg dlg;
    dlg.show();
    QApplication::processEvents();
    auto *city = dlg.findChild<QComboBox *>(QStringLiteral("1072"));
    if (!city) {
        std::fprintf(stderr, "bench_placelist: no place box\n");
        return 1;
    }

    const int runs = 15;
    int status = 0;
    struct Goal {
        const char *text;
        double listMs;
    };
    for (const Goal goal : {Goal{"", 200.0}, Goal{"%", 200.0}, Goal{"Beng", 50.0}}) {
        const QString text = QString::fromLatin1(goal.text);
        // Query and click in turns, so that load on the shared machine falls
        // on both alike; the list's time is the click's less its own turn's query.
        int rows = 0;
        std::vector<double> query, click, list;
        for (int i = 0; i <= runs; ++i) {
            city->hidePopup();
            QApplication::processEvents();
            city->setEditText(text);
            auto t0 = std::chrono::steady_clock::now();
            rows = static_cast<int>(CAtlasUtil().QueryLocations(text).count('^'));
            const double q = Ms(t0);
            t0 = std::chrono::steady_clock::now();
            dlg.OnSearch();
            QApplication::processEvents();  // the drop-down's first paint
            const double c = Ms(t0);
            if (i == 0)
                continue;  // warm-up
            query.push_back(q);
            click.push_back(c);
            list.push_back(std::max(0.0, c - q));
        }
        const double listMs = Median(list);
        std::printf("search \"%s\" (%d places, %d items): query median %.1f ms; whole click median %.1f ms; "
                    "list median %.1f ms after the result (goal < %.0f ms)%s\n",
                    goal.text, rows, city->count(), Median(query), Median(click), listMs, goal.listMs,
                    listMs < goal.listMs ? "" : "  ** over the goal");
        if (listMs >= goal.listMs)
            status = 1;
    }
    city->hidePopup();
    return status;
}
