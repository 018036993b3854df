// The settings file's faults met by the main window's init step offscreen: a
// folder the user may not write, a full disk (a file-size limit), the file
// replaced by a folder. The step reports each in its box, the window keeps
// running (a later step still works), and nothing half-written is left: the
// folder holds what it held before, or the whole new file.
#include <QDir>
#include <QFile>

#include <csignal>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CGlobalSettings.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "MessageBox.h"
#include "QtTestMain.h"

namespace {

constexpr std::time_t kClockMoment = 1715061600;  // 2024-05-07 06:00:00 UTC

struct TestDlg : CTevrinDlg {
    ~TestDlg() override { Zodrel_CloseEx(&m_context); }
};

// Runs body in a child process (privileges dropped there stay there) and
// returns its exit status, or -signal.
int RunInChild(const std::function<int()> &body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// As root, become nobody, for whom a 0555 folder is read-only.
bool DropPrivileges() {
    if (geteuid() != 0) return true;
    const passwd *nobody = getpwnam("nobody");
    return nobody && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

// Child's verdict on one init step that must fail with the COM box and leave
// the window usable: 0 when it did. A failed save leaves the defaults in
// memory, so the next step (Restore) shows them; a failed load reports again.
enum class Next { ShowsDefaults, ReportsAgain };
int StepFailsWithBoxAndWindowLives(QStringList &boxes, Next next) {
    TestDlg dlg;
    dlg.InitializeDisplay();
    if (boxes.size() != 1) return 10 + int(boxes.size());
    if (!boxes[0].startsWith(QStringLiteral("COM ERROR ")) || boxes[0].size() <= 10) return 20;
    if (dlg.m_timer.isActive()) return 21;
    dlg.RefreshDisplay();  // a tick does nothing harmful
    dlg.InitializeDisplay();
    if (next == Next::ReportsAgain) return boxes.size() == 2 && !dlg.m_timer.isActive() ? 0 : 30 + int(boxes.size());
    if (boxes.size() != 1) return 40 + int(boxes.size());
    if (!dlg.m_timer.isActive() || dlg.FieldText(1025) != QStringLiteral("07-May-2024")) return 50;
    return 0;
}

class SettingsFileFaults : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::filesystem::create_directory_symlink(ZODREL_TEST_EPHE_DIR, "ephe");
        m_previousClock = SetClockSource([] { return kClockMoment; });
        chmod(m_dir.path().toLocal8Bit().constData(), 0755);  // nobody may enter
    }
    void TearDown() override {
        chmod(m_dir.path().toLocal8Bit().constData(), 0700);
        SetClockSource(m_previousClock);
        DialogTest::TearDown();
        g_GlobalSettings = CGlobalSettings();
    }
    QString Path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QStringList Entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A settings file in its folder as an earlier run saved it, readable by all.
    QByteArray SavedSettings(const std::function<void(CGlobalSettings &)> &change = {}) {
        CGlobalSettings settings;
        settings.SetDefaults();
        settings.m_strCity = QStringLiteral("Chennai, India");
        if (change) change(settings);
        SaveSettings(settings);
        chmod(Path("Tevrin.settings").toLocal8Bit().constData(), 0644);
        return Read(Path("Tevrin.settings"));
    }

    ClockSource m_previousClock;
};

}  // namespace

TEST_F(SettingsFileFaults, ReadOnlyFolderOnAFirstRunReportsAndWritesNothing) {
    const QStringList before = Entries();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    const int status = RunInChild(
        [this] { return DropPrivileges() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults) : 3; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(), before);  // no settings file, no temporary file
}

TEST_F(SettingsFileFaults, ReadOnlyFolderWithSettingsShowsThemAndKeepsTheFile) {
    const QByteArray stored = SavedSettings();
    const QStringList before = Entries();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    const int status = RunInChild([this] {
        if (!DropPrivileges()) return 3;
        TestDlg dlg;
        dlg.InitializeDisplay();
        if (!m_boxes.isEmpty()) return 4;
        if (!dlg.m_timer.isActive() || dlg.FieldText(1025) != QStringLiteral("07-May-2024")) return 5;
        return g_GlobalSettings.GetCity() == QStringLiteral("Chennai, India") ? 0 : 6;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Read(Path("Tevrin.settings")), stored);
}

// A damaged file that cannot be moved aside (the folder is read-only) stays
// where it is, whole: the step reports and writes no defaults over it.
TEST_F(SettingsFileFaults, ReadOnlyFolderWithADamagedFileKeepsIt) {
    const QByteArray damaged = "<Tevrin><GlobalSettings><City>Hand edited</Ci";
    Write(Path("Tevrin.settings"), damaged);
    chmod(Path("Tevrin.settings").toLocal8Bit().constData(), 0644);
    const QStringList before = Entries();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    const int status = RunInChild(
        [this] { return DropPrivileges() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ReportsAgain) : 3; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Read(Path("Tevrin.settings")), damaged);
}

// A full disk: the kernel refuses to grow a file past the size limit
// (EFBIG, with SIGXFSZ ignored as a daemon would see ENOSPC).
TEST_F(SettingsFileFaults, FullDiskOnAFirstRunReportsAndLeavesNoPartialFile) {
    const QStringList before = Entries();
    const int status = RunInChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        return StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(), before);
}

// A save that fails on a full disk loses nothing: the stored object is not
// marked "YES", so the file is kept whole as ".bad" and the step's save of
// the defaults fails without leaving a partial file.
TEST_F(SettingsFileFaults, FullDiskKeepsTheOldFileWhole) {
    const QByteArray stored = SavedSettings([](CGlobalSettings &s) { s.m_strISDefault = QStringLiteral("NO"); });
    const int status = RunInChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        return StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(), QStringList({"ephe", "Tevrin.settings.bad"}));
    EXPECT_EQ(Read(Path("Tevrin.settings.bad")), stored);
}

TEST_F(SettingsFileFaults, SettingsFileReplacedByAFolderIsReportedAndKept) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Tevrin.settings/inside"));
    Write(Path("Tevrin.settings/inside/note.txt"), "mine");
    const QStringList before = Entries();
    {
        TestDlg dlg;
        dlg.InitializeDisplay();
        ASSERT_GE(m_boxes.size(), 1);
        EXPECT_TRUE(m_boxes[0].startsWith("COM ERROR ")) << m_boxes[0].toStdString();
        EXPECT_FALSE(dlg.m_timer.isActive());
        dlg.RefreshDisplay();  // a tick on the failed step does nothing harmful
        dlg.InitializeDisplay();  // Restore: runs on the defaults in memory
        EXPECT_EQ(m_boxes.size(), 1);
        EXPECT_EQ(dlg.FieldText(1025), "07-May-2024");
    }
    EXPECT_EQ(Entries(), before);
    EXPECT_TRUE(QFileInfo(Path("Tevrin.settings")).isDir());
    EXPECT_EQ(Read(Path("Tevrin.settings/inside/note.txt")), "mine");

    // Once the folder is gone, the next step works again.
    ASSERT_TRUE(QDir(Path("Tevrin.settings")).removeRecursively());
    m_boxes.clear();
    g_GlobalSettings = CGlobalSettings();
    TestDlg dlg;
    dlg.InitializeDisplay();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("|").toStdString();
    EXPECT_TRUE(QFileInfo(Path("Tevrin.settings")).isFile());
    EXPECT_EQ(dlg.FieldText(1025), "07-May-2024");
}

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
