// The program's speed and resources:
//   start-up   process start to the first filled window (a child process)
//   refresh    one warm refresh: record to 41 texts on the controls, and
//              with the paint that follows
//   idle       CPU time of the idle program at a 1-second refresh
//   memory     resident memory before and after 600 refreshes
// Targets: start-up < 500 ms, refresh < 2 ms, idle CPU < 1 %, no growth.
// Usage: bench_app [idle seconds, default 10; 60 for the full measure]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CGlobalSettings.h"
#include "CTevrinApp.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "MessageBox.h"

namespace {

double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double CpuSeconds(const rusage &usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

long ResidentKb() {
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

// A working folder like the run folder: ephe linked, settings written by the
// program on its first run.
std::string PrepareFolder(const QTemporaryDir &folder) {
    const std::filesystem::path path = folder.path().toStdString();
    std::filesystem::create_directory_symlink(ZODREL_TEST_EPHE_DIR, path / "ephe");
    return path.string();
}

// Child: the program as main() runs it; prints the moment of the first
// event-loop turn after the window is up, then ends.
int ChildStartup() {
    int argc = 1;
    char name[] = "Tevrin";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    SetMessageBoxHandler([](const QString &text) {
        std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    });
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<CTevrinDlg *>(theApp.m_pMainWnd);
        if (!dlg)
            return;
        std::printf("%.3f %d\n", MonotonicMs(), int(!dlg->FieldText(1055).isEmpty()));
        std::fflush(stdout);
        dlg->EndDialog(IDOK);
    });
    theApp.InitInstance();
    return 0;
}

// Child: the idle program for the given seconds; prints its CPU seconds
// over that period.
int ChildIdle(int seconds) {
    int argc = 1;
    char name[] = "Tevrin";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    SetMessageBoxHandler([](const QString &) {});
    static rusage start{};
    QTimer::singleShot(500, [] { getrusage(RUSAGE_SELF, &start); });
    QTimer::singleShot(500 + seconds * 1000, [] {
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        std::printf("%.6f\n", CpuSeconds(end) - CpuSeconds(start));
        std::fflush(stdout);
        if (auto *dlg = qobject_cast<CTevrinDlg *>(theApp.m_pMainWnd))
            dlg->EndDialog(IDOK);
    });
    theApp.InitInstance();
    return 0;
}

// Runs this program again with the arguments in dir; returns its output.
std::string RunChild(const std::string &dir, const std::vector<std::string> &args,
                     double *startMs) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    *startMs = MonotonicMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<char *> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--child-startup") == 0)
        return ChildStartup();
    if (argc > 2 && std::strcmp(argv[1], "--child-idle") == 0)
        return ChildIdle(std::atoi(argv[2]));
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QTemporaryDir folder;
    const std::string dir = PrepareFolder(folder);

    // Start-up: the first run writes the settings; measure the later ones.
    double start = 0.0;
    RunChild(dir, {"--child-startup"}, &start);
    std::vector<double> startups;
    bool filled = true;
    for (int i = 0; i < 7; ++i) {
        const std::string out = RunChild(dir, {"--child-startup"}, &start);
        double shown = 0.0;
        int planets = 0;
        if (std::sscanf(out.c_str(), "%lf %d", &shown, &planets) == 2) {
            startups.push_back(shown - start);
            filled = filled && planets == 1;
        }
    }
    std::printf("start-up to first filled window: median %.1f ms over %zu runs%s (target < 500)\n",
                Median(startups), startups.size(), filled ? "" : " (fields not filled!)");

    // Idle CPU in a child of its own, at the default 1-second refresh.
    const std::string idle = RunChild(dir, {"--child-idle", std::to_string(idleSeconds)}, &start);
    const double cpu = std::atof(idle.c_str());
    std::printf("idle CPU over %d s at a 1 s refresh: %.3f s, %.3f %% (target < 1 %%)\n",
                idleSeconds, cpu, 100.0 * cpu / idleSeconds);

    // Warm refresh and memory, in this process.
    QApplication application(argc, argv);
    SetMessageBoxHandler([](const QString &) {});
    std::filesystem::current_path(dir);
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    dlg.m_record.Timer().stop();
    dlg.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 50; ++i) {
        dlg.RefreshDisplay();
        QCoreApplication::processEvents();
    }
    // Each refresh a second later, so that the clock fields change as on a tick.
    static std::time_t now = std::time(nullptr);
    SetClockSource([] { return ++now; });
    std::vector<double> refresh, painted;
    QElapsedTimer timer;
    for (int i = 0; i < 500; ++i) {
        timer.start();
        dlg.RefreshDisplay();
        refresh.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        dlg.RefreshDisplay();
        QCoreApplication::processEvents();  // paints the fields that changed
        painted.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("warm refresh (record to 41 texts): median %.3f ms, max %.3f ms (target < 2)\n",
                Median(refresh), *std::max_element(refresh.begin(), refresh.end()));
    std::printf("warm refresh with the repaint of the changed fields: median %.3f ms\n",
                Median(painted));

    const long before = ResidentKb();
    for (int i = 0; i < 600; ++i) {
        dlg.RefreshDisplay();
        QCoreApplication::processEvents();
    }
    const long after = ResidentKb();
    std::printf("resident memory: %ld kB before, %ld kB after 600 refreshes (growth %ld kB)\n",
                before, after, after - before);
    return 0;
}
