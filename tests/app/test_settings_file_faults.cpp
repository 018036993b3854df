// The settings file's faults met by the main window's init step offscreen: a
// folder the user may not write, a full disk (a file-size limit), the file
// replaced by a folder. The step reports each in its box, the window keeps
// running (a later step still works), and nothing half-written is left: the
// folder holds what it held before, or the whole new file.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CGlobalSettings.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "ComError.h"
#include "ControlIds.h"
#include "MessageBox.h"
#include "MainWindowTest.h"
#include "XmlDocument.h"

using namespace mainwindow;

namespace {

// A child's verdict: empty when all held, else what failed.
using Verdict = std::string;

// Runs body in a child process (privileges dropped there stay there) and
// returns its verdict, sent back through a pipe; a child that dies says how.
Verdict RunInChild(const std::function<Verdict()> &body) {
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe to the child";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const Verdict verdict = body();
        const ssize_t written = write(channel[1], verdict.data(), verdict.size());
        _exit(written == ssize_t(verdict.size()) ? 0 : 1);
    }
    close(channel[1]);
    Verdict verdict;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return verdict + "child killed by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return verdict + "child could not report its verdict";
    return verdict;
}

std::string Boxes(const QStringList &boxes) {
    return std::to_string(boxes.size()) + " box(es): \"" + boxes.join("\" | \"").toStdString() + "\"";
}

// The outcome of a step that should have shown the almanac with its timer.
Verdict ShowsAlmanac(const CTevrinDlg &dlg) {
    if (!dlg.m_record.Timer().isActive())
        return "no refresh timer runs";
    const QString date = dlg.FieldText(IDC_DATE_LINE);
    if (date != QStringLiteral("07-May-2024"))
        return "date line \"" + date.toStdString() + "\", expected \"07-May-2024\"";
    return {};
}

// As root, become nobody, for whom a 0555 folder is read-only.
bool DropPrivileges() {
    if (geteuid() != 0) return true;
    const passwd *nobody = getpwnam("nobody");
    return nobody && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

// A full disk as a process sees it: files cannot grow past 100 bytes.
bool FullDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Child's verdict on one init step that must fail with the COM box and leave
// the window usable. A failed save leaves the defaults in memory, so the next
// step (Restore) shows them; a failed load reports again.
enum class Next { ShowsDefaults, ReportsAgain };
Verdict StepFailsWithBoxAndWindowLives(QStringList &boxes, Next next) {
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    if (boxes.size() != 1)
        return "failed step: expected one COM ERROR box, got " + Boxes(boxes);
    if (!boxes[0].startsWith(QStringLiteral("COM ERROR ")) || boxes[0].size() <= 10)
        return "failed step: expected a COM ERROR box with a text, got " + Boxes(boxes);
    if (dlg.m_record.Timer().isActive())
        return "failed step: the refresh timer runs";
    dlg.RefreshDisplay();  // a tick does nothing harmful
    dlg.InitializeDisplay();
    if (next == Next::ReportsAgain) {
        if (boxes.size() != 2)
            return "next step: expected a second box, got " + Boxes(boxes);
        return dlg.m_record.Timer().isActive() ? "next step: the refresh timer runs" : Verdict();
    }
    if (boxes.size() != 1)
        return "next step: expected no new box, got " + Boxes(boxes);
    const Verdict shown = ShowsAlmanac(dlg);
    return shown.empty() ? shown : "next step: " + shown;
}

constexpr const char *kCannotDrop = "could not become nobody";
constexpr const char *kCannotLimit = "could not set the file-size limit";

class SettingsFileFaults : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        chmod(m_dir.path().toLocal8Bit().constData(), 0755);  // nobody may enter
    }
    void TearDown() override {
        chmod(m_dir.path().toLocal8Bit().constData(), 0700);
        MainWindowTest::TearDown();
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
    // Saved settings of an earlier run in Chennai.
    static void StoreChennai(const std::function<void(CGlobalSettings &)> &change = {}) {
        StoreSettings([&](CGlobalSettings &s) {
            s.m_strCity = QStringLiteral("Chennai, India");
            if (change) change(s);
        });
    }
    QByteArray SavedSettings(const std::function<void(CGlobalSettings &)> &change = {}) {
        StoreChennai(change);
        chmod(Path("Tevrin.settings").toLocal8Bit().constData(), 0644);
        return Read(Path("Tevrin.settings"));
    }
};

}  // namespace

TEST_F(SettingsFileFaults, ReadOnlyFolderOnAFirstRunReportsAndWritesNothing) {
    const QStringList before = Entries();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    EXPECT_EQ(RunInChild([this] {
                  return DropPrivileges() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults)
                                          : kCannotDrop;
              }),
              "");
    EXPECT_EQ(Entries(), before);  // no settings file, no temporary file
}

TEST_F(SettingsFileFaults, ReadOnlyFolderWithSettingsShowsThemAndKeepsTheFile) {
    const QByteArray stored = SavedSettings();
    const QStringList before = Entries();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    const Verdict verdict = RunInChild([this]() -> Verdict {
        if (!DropPrivileges())
            return kCannotDrop;
        CTevrinDlg dlg;
        dlg.InitializeDisplay();
        if (!m_boxes.isEmpty())
            return "expected no box, got " + Boxes(m_boxes);
        if (Verdict shown = ShowsAlmanac(dlg); !shown.empty())
            return shown;
        const QString city = g_GlobalSettings.GetCity();
        if (city != QStringLiteral("Chennai, India"))
            return "city \"" + city.toStdString() + "\", expected the stored \"Chennai, India\"";
        return {};
    });
    EXPECT_EQ(verdict, "");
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
    EXPECT_EQ(RunInChild([this] {
                  return DropPrivileges() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ReportsAgain)
                                          : kCannotDrop;
              }),
              "");
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Read(Path("Tevrin.settings")), damaged);
}

// A full disk: the kernel refuses to grow a file past the size limit
// (EFBIG, with SIGXFSZ ignored as a daemon would see ENOSPC).
TEST_F(SettingsFileFaults, FullDiskOnAFirstRunReportsAndLeavesNoPartialFile) {
    const QStringList before = Entries();
    EXPECT_EQ(RunInChild([this] { return FullDisk() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults)
                                                    : kCannotLimit; }),
              "");
    EXPECT_EQ(Entries(), before);
}

// A save that fails on a full disk loses nothing: the stored object is not
// marked "YES", so the file is kept whole as ".bad" and the step's save of
// the defaults fails without leaving a partial file.
TEST_F(SettingsFileFaults, FullDiskKeepsTheOldFileWhole) {
    const QByteArray stored = SavedSettings([](CGlobalSettings &s) { s.m_strISDefault = QStringLiteral("NO"); });
    EXPECT_EQ(RunInChild([this] { return FullDisk() ? StepFailsWithBoxAndWindowLives(m_boxes, Next::ShowsDefaults)
                                                    : kCannotLimit; }),
              "");
    EXPECT_EQ(Entries(), QStringList({"ephe", "Tevrin.settings.bad"}));
    EXPECT_EQ(Read(Path("Tevrin.settings.bad")), stored);
}

// A folder is no settings file: it moves aside whole, as a damaged file does.
TEST_F(SettingsFileFaults, SettingsFileReplacedByAFolderIsMovedAsideWhole) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Tevrin.settings/inside"));
    Write(Path("Tevrin.settings/inside/note.txt"), "mine");
    {
        CTevrinDlg dlg;
        dlg.InitializeDisplay();
        EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("|").toStdString();
        EXPECT_TRUE(dlg.m_record.Timer().isActive());
        EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), "07-May-2024");
    }
    EXPECT_TRUE(QFileInfo(Path("Tevrin.settings.bad")).isDir());
    EXPECT_EQ(Read(Path("Tevrin.settings.bad/inside/note.txt")), "mine");
    EXPECT_TRUE(QFileInfo(Path("Tevrin.settings")).isFile());
}

namespace {

// What stands at a name: the kind, and for a file its mode and a checksum of
// its bytes (read even when its mode forbids it to its owner).
QByteArray Fingerprint(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (lstat(name.constData(), &info) != 0) return "missing";
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t n = readlink(name.constData(), target, sizeof target);
        return "link " + QByteArray(target, n < 0 ? 0 : int(n));
    }
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISDIR(info.st_mode)) return "folder";
    chmod(name.constData(), 0600);
    QFile file(path);
    QByteArray sum = "unreadable";
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        sum = hash.result().toHex();
    }
    chmod(name.constData(), info.st_mode & 07777);
    return QByteArray::number(info.st_mode & 07777, 8) + " " + sum;
}

// Hands the folder (and a file in it) to nobody when run as root, so that
// the child, running as nobody, is the owner of both as a user would be.
void GiveToNobody(const QStringList &paths) {
    if (geteuid() != 0) return;
    const passwd *nobody = getpwnam("nobody");
    if (!nobody) return;
    for (const QString &path : paths)
        if (lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0) return;
}

// The settings file body as an earlier run saved it, around a City value.
QByteArray SettingsAround(const QByteArray &city) {
    return "<Tevrin><GlobalSettings><ISDefault>YES</ISDefault><City>" + city +
           "</City><TimeOut>1</TimeOut><UserDate>2024-05-07</UserDate><UserTime>06:00:00</UserTime>"
           "<UseLMT>0</UseLMT><UseUserDateTime>0</UseUserDateTime></GlobalSettings></Tevrin>";
}

// Virtual memory in use by this process, in bytes.
rlim_t VirtualSize() {
    FILE *f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// How the start treated the file that stood at Tevrin.settings.
enum class Outcome {
    MovedAside,   // kept whole as Tevrin.settings.bad; defaults in use and saved
    Used,         // read and used; still there, unchanged by a save of the same settings
    KeptWithBox,  // neither read nor movable: the box, the file untouched, no save over it
};

struct FileCase {
    const char *name;
    // Makes what stands at Tevrin.settings (the folder is given).
    std::function<void(const QString &dir)> make;
    // Runs in the child before the start; false: the case cannot run here.
    std::function<bool(const QString &dir)> prepareChild;
    Outcome outcome;
    const char *city;  // the city the window runs on ("": none, the step stopped)
};

}  // namespace

// Every kind of settings file the start may meet that it cannot take as it
// is: the user's bytes survive (as .bad, or in place), the window runs, and
// the box appears only when the file could not even be moved aside.
TEST_F(SettingsFileFaults, UnusableSettingsFilesSurviveTheStart) {
    const QByteArray deep = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    const auto file = [](const QByteArray &bytes) {
        return [bytes](const QString &dir) {
            QFile f(QDir(dir).filePath("Tevrin.settings"));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        };
    };
    const auto asNobody = [](const QString &) { return DropPrivileges(); };
    // A link to target; a good target is written by the program itself.
    const auto linkTo = [](const QString &target, bool good) {
        return [target, good](const QString &dir) {
            QDir(dir).mkpath("elsewhere");
            if (good) {
                StoreChennai();
                QFile::rename(QDir(dir).filePath("Tevrin.settings"), QDir(dir).filePath(target));
            }
            symlink(QFile::encodeName(QDir(dir).filePath(target)).constData(),
                    QFile::encodeName(QDir(dir).filePath("Tevrin.settings")).constData());
        };
    };
    const FileCase cases[] = {
        {"nested 100000 levels", file(SettingsAround("Deep" + deep)), {}, Outcome::MovedAside, "Bangalore, India"},
        {"nested 257 levels",
         file(SettingsAround(QByteArray("<a>").repeated(254) + QByteArray("</a>").repeated(254))), {},
         Outcome::MovedAside, "Bangalore, India"},
        {"nested 256 levels",
         file(SettingsAround("Deep" + QByteArray("<a>").repeated(253) + QByteArray("</a>").repeated(253))), {},
         Outcome::Used, "Deep"},
        {"mode 000, owner not root",
         [&](const QString &dir) {
             file(SettingsAround("Chennai, India"))(dir);
             chmod(QFile::encodeName(QDir(dir).filePath("Tevrin.settings")).constData(), 0);
             GiveToNobody({dir, QDir(dir).filePath("Tevrin.settings")});
         },
         asNobody, Outcome::MovedAside, "Bangalore, India"},
        {"mode 000 in a read-only folder",
         [&](const QString &dir) {
             file(SettingsAround("Chennai, India"))(dir);
             chmod(QFile::encodeName(QDir(dir).filePath("Tevrin.settings")).constData(), 0);
             GiveToNobody({dir, QDir(dir).filePath("Tevrin.settings")});
             chmod(QFile::encodeName(dir).constData(), 0555);
         },
         asNobody, Outcome::KeptWithBox, ""},
        {"out of memory",
         file(SettingsAround("Chennai, India" + QByteArray("<b/>").repeated(3'000'000))),
         [](const QString &) {
             if (kAddressSanitizer) return false;  // its shadow memory needs no limit on the address space
             const rlim_t limit = VirtualSize() + 96u * 1024 * 1024;
             const rlimit as{limit, limit};
             return setrlimit(RLIMIT_AS, &as) == 0;
         },
         Outcome::MovedAside, "Bangalore, India"},
        {"FIFO",
         [](const QString &dir) { mkfifo(QFile::encodeName(QDir(dir).filePath("Tevrin.settings")).constData(), 0644); },
         [](const QString &) {
             alarm(30);  // a blocked open ends the child instead of the run
             return true;
         },
         Outcome::MovedAside, "Bangalore, India"},
        {"over 16 MB", file(SettingsAround("Chennai, India") + QByteArray(17 * 1024 * 1024, ' ')), {},
         Outcome::MovedAside, "Bangalore, India"},
        {"NUL by reference", file(SettingsAround("Chen&#0;nai, India")), {}, Outcome::MovedAside,
         "Bangalore, India"},
        {"control character by reference", file(SettingsAround("Chen&#x1B;nai, India")), {}, Outcome::MovedAside,
         "Bangalore, India"},
        {"raw control character", file(SettingsAround("Chen\x01nai, India")), {}, Outcome::MovedAside,
         "Bangalore, India"},
        {"windows-1252 declared",
         file("<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + SettingsAround("S\xE3o Paulo, Brazil")), {},
         Outcome::MovedAside, "Bangalore, India"},
        {"UTF-8 declared", file("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + SettingsAround("S\xC3\xA3o Paulo")),
         {}, Outcome::Used, "S\xC3\xA3o Paulo"},
        {"reference in a comment", file("<!-- &#0; -->" + SettingsAround("Chennai, India")), {}, Outcome::Used,
         "Chennai, India"},
        {"symlink to a good file", linkTo("elsewhere/real.settings", true), {},
         Outcome::Used, "Chennai, India"},
        {"dangling symlink", linkTo("elsewhere/missing.settings", false), {}, Outcome::MovedAside,
         "Bangalore, India"},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::filesystem::current_path(dir.path().toStdString());
        std::filesystem::create_directory_symlink(ZODREL_TEST_EPHE_DIR, "ephe");
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString settings = QDir(dir.path()).filePath("Tevrin.settings");
        const QString bad = settings + ".bad";
        const QString linkTarget = QDir(dir.path()).filePath("elsewhere/real.settings");
        c.make(dir.path());
        const QByteArray before = Fingerprint(settings);
        const QByteArray targetBefore = Fingerprint(linkTarget);
        ASSERT_NE(before, "missing");

        constexpr const char *kCannotSetUp = "cannot be set up here";
        const Verdict verdict = RunInChild([&]() -> Verdict {
            if (c.prepareChild && !c.prepareChild(dir.path())) return kCannotSetUp;
            g_GlobalSettings = CGlobalSettings();
            m_boxes.clear();
            {
                CTevrinDlg dlg;
                dlg.InitializeDisplay();
                const QString city = g_GlobalSettings.GetCity();
                if (city != QString::fromUtf8(c.city))
                    return "city \"" + city.toStdString() + "\", expected \"" + c.city + "\"";
                if (c.outcome == Outcome::KeptWithBox) {
                    if (m_boxes.size() != 1 || !m_boxes[0].startsWith("COM ERROR Tevrin.settings"))
                        return "expected one COM ERROR Tevrin.settings box, got " + Boxes(m_boxes);
                    if (dlg.m_record.Timer().isActive()) return "the refresh timer runs after the failed step";
                } else {
                    if (!m_boxes.isEmpty()) return "expected no box, got " + Boxes(m_boxes);
                    if (Verdict shown = ShowsAlmanac(dlg); !shown.empty()) return shown;
                }
            }
            if (c.outcome != Outcome::MovedAside && Fingerprint(settings) != before)
                return "the file at Tevrin.settings changed: " + Fingerprint(settings).toStdString();
            // A later save (as Close makes) replaces only what was read.
            try {
                SaveSettings(g_GlobalSettings);
            } catch (const CComError &) {
                return c.outcome == Outcome::KeptWithBox ? Verdict() : "the later save failed";
            }
            return c.outcome == Outcome::KeptWithBox ? "the later save wrote over a file it never read" : Verdict();
        });
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        if (verdict == kCannotSetUp) {
            // Not GTest's skip marker: the other cases of the table did run.
            std::printf("case %s not run: it cannot be set up here\n", c.name);
            continue;
        }
        EXPECT_EQ(verdict, "");
        switch (c.outcome) {
        case Outcome::MovedAside:
            EXPECT_EQ(Fingerprint(bad), before);
            EXPECT_TRUE(QFileInfo(settings).isFile() && !QFileInfo(settings).isSymLink());
            break;
        case Outcome::Used:
            EXPECT_EQ(Fingerprint(bad), "missing");
            // A link stays the same link; its target, written as the program
            // writes it, holds the same bytes after the save.
            if (before.startsWith("link ")) {
                EXPECT_EQ(Fingerprint(settings), before);
                EXPECT_EQ(Fingerprint(linkTarget), targetBefore);
            }
            break;
        case Outcome::KeptWithBox:
            EXPECT_EQ(Fingerprint(settings), before);
            EXPECT_EQ(Fingerprint(bad), "missing");
            break;
        }
        // No temporary file is left beside the file or a link's target.
        for (const QString &folder : {dir.path(), QDir(dir.path()).filePath("elsewhere")})
            EXPECT_TRUE(QDir(folder).entryList({"*.tmp-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
        std::filesystem::current_path(m_dir.path().toStdString());
    }
}

// A City that would outgrow the read limit when saved (each ">" written as
// "&gt;"): the start reads it, the close box reports the save as a failed
// save is reported, the file stays whole, and the next start reads the same
// City again.
TEST_F(SettingsFileFaults, SaveThatWouldOutgrowTheReadLimitReportsAndKeepsTheFile) {
    const QByteArray city(kMaxXmlFileBytes / 4, '>');
    Write(Path("Tevrin.settings"), SettingsAround(city));
    const QByteArray before = Fingerprint(Path("Tevrin.settings"));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        g_GlobalSettings = CGlobalSettings();
        m_boxes.clear();
        CTevrinDlg dlg;
        dlg.InitializeDisplay();
        EXPECT_TRUE(m_boxes.isEmpty()) << Boxes(m_boxes);
        EXPECT_EQ(ShowsAlmanac(dlg), "");
        EXPECT_TRUE(g_GlobalSettings.GetCity().toLatin1() == city);
        dlg.OnClose();
        ASSERT_EQ(m_boxes.size(), 1) << Boxes(m_boxes);
        EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("COM ERROR File too large: "))) << Boxes(m_boxes);
        EXPECT_EQ(Fingerprint(Path("Tevrin.settings")), before);
        EXPECT_EQ(Entries(), QStringList({"ephe", "Tevrin.settings"}));
    }
}

namespace {

// A checksum of the bytes at a name relative to the working folder, or
// "missing".
QByteArray HashAt(const char *name) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return "missing";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) hash.addData(QByteArrayView(buffer, n));
    close(fd);
    return hash.result().toHex();
}

QByteArray ReadAt(const char *name) {
    QFile file;
    const int fd = open(name, O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return "<missing>";
    return file.readAll();
}

// How the start treated the working folder.
enum class Start {
    MovedAside,  // the file kept whole as Tevrin.settings.bad; the defaults saved
    Used,        // the file read and used, left as it was
    FirstRun,    // no file: the defaults saved as a new one
};

struct FolderCase {
    const char *name;
    QByteArray folder;  // the working folder's name, any bytes ("" the test's own)
    QByteArray file;    // Tevrin.settings before the start ("" none)
    Start start;
    const char *city;   // the city the window runs on
};

QByteArray WithRootAttribute(const QByteArray &attribute, const QByteArray &settings) {
    QByteArray file = settings;
    return file.replace("<Tevrin>", "<Tevrin " + attribute + ">");
}

}  // namespace

// A file that hides a forbidden character from a reading of the syntax (an
// attribute value that looks like the start of a comment, a processing
// instruction or a CDATA section), a document type declaration, which is
// skipped unread, and working folders whose names are no UTF-8: what was on
// disk survives by its checksum, no box appears, and a later save lands.
TEST_F(SettingsFileFaults, HiddenCharactersAndFoldersOfAnyName) {
    const QByteArray pune = SettingsAround("Pune&#0;TAIL");
    const QByteArray good = SettingsAround("Chennai, India");
    const FolderCase cases[] = {
        {"comment opener in an attribute, NUL by reference", "", WithRootAttribute("note=\"<!--\"", pune),
         Start::MovedAside, "Bangalore, India"},
        {"comment opener in an attribute, escape by reference", "",
         WithRootAttribute("note=\"<!--\"", SettingsAround("Pune&#x1B;TAIL")), Start::MovedAside,
         "Bangalore, India"},
        {"PI opener in an attribute", "", WithRootAttribute("note='<?'", pune), Start::MovedAside,
         "Bangalore, India"},
        {"CDATA opener in an attribute", "", WithRootAttribute("note=\"<![CDATA[\"", pune), Start::MovedAside,
         "Bangalore, India"},
        {"NUL by reference in an attribute", "", WithRootAttribute("note=\"&#0;\"", good), Start::MovedAside,
         "Bangalore, India"},
        {"forbidden reference after a comment, a PI and CDATA", "",
         "<!-- <![CDATA[ --><?p <!-- ?>" +
             SettingsAround("<![CDATA[<!--]]>Pune<!-- <? -->&#xFFFE;<?p <![CDATA[ ?>TAIL"),
         Start::MovedAside, "Bangalore, India"},
        {"comment opener in an attribute of good settings", "",
         WithRootAttribute("note=\"<!-- &amp; <?\"", SettingsAround("Pune &amp; Co")), Start::Used, "Pune & Co"},
        {"document type declaration declaring &#0;", "",
         "<!DOCTYPE Tevrin [<!ENTITY z \"&#0;\">]>" + SettingsAround("Pune"), Start::Used, "Pune"},
        {"Latin-1 folder with settings", "lat\xe9in1", good, Start::Used, "Chennai, India"},
        {"folder of bytes with settings", "\xff\xfe", good, Start::Used, "Chennai, India"},
        {"empty folder of bytes", "\xff\xfe", "", Start::FirstRun, "Bangalore, India"},
        {"Latin-1 folder with a damaged file", "lat\xe9in1", "<Tevrin><GlobalSettings><City>Hand</Ci",
         Start::MovedAside, "Bangalore, India"},
        {"folder of bytes with a hidden NUL", "\xff\xfe", WithRootAttribute("note=\"<!--\"", pune),
         Start::MovedAside, "Bangalore, India"},
    };
    const std::string top = QFile::encodeName(m_dir.path()).toStdString();
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.folder.isEmpty() ? top + "/own" : top + "/" + c.folder.toStdString();
        // Removed here, whatever stops the case: Qt would not find a name
        // that is no UTF-8.
        const struct Leave {
            const std::string &top, &folder;
            ~Leave() {
                if (chdir(top.c_str()) == 0) std::filesystem::remove_all(folder);
            }
        } leave{top, folder};
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        std::filesystem::create_directory_symlink(ZODREL_TEST_EPHE_DIR, "ephe");
        if (!c.file.isEmpty()) {
            QFile f;
            const int fd = open("Tevrin.settings", O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_TRUE(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            f.write(c.file);
        }
        const QByteArray before = HashAt("Tevrin.settings");
        g_GlobalSettings = CGlobalSettings();
        m_boxes.clear();
        {
            CTevrinDlg dlg;
            dlg.InitializeDisplay();
            EXPECT_TRUE(m_boxes.isEmpty()) << Boxes(m_boxes);
            EXPECT_EQ(ShowsAlmanac(dlg), "");
            EXPECT_EQ(g_GlobalSettings.GetCity().toStdString(), c.city);
        }
        switch (c.start) {
        case Start::MovedAside:
            EXPECT_EQ(HashAt("Tevrin.settings.bad"), before);
            EXPECT_TRUE(ReadAt("Tevrin.settings").contains("<City>Bangalore, India</City>"));
            break;
        case Start::Used:
            EXPECT_EQ(HashAt("Tevrin.settings"), before);
            EXPECT_EQ(HashAt("Tevrin.settings.bad"), "missing");
            break;
        case Start::FirstRun:
            EXPECT_EQ(before, "missing");
            EXPECT_TRUE(ReadAt("Tevrin.settings").contains("<City>Bangalore, India</City>"));
            break;
        }
        // A later save (as Close makes) lands in this folder and reads back.
        g_GlobalSettings.m_strCity = QStringLiteral("Saved later");
        EXPECT_NO_THROW(SaveSettings(g_GlobalSettings));
        EXPECT_TRUE(ReadAt("Tevrin.settings").contains("<City>Saved later</City>"));
        CGlobalSettings reread;
        LoadSettings(reread);
        EXPECT_EQ(reread.GetCity().toStdString(), "Saved later");
        if (c.start == Start::MovedAside) {
            EXPECT_EQ(HashAt("Tevrin.settings.bad"), before);
        }
    }
}

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
