#include "CGlobalSettings.h"
#include "CXMLSerializer.h"
#include "Clock.h"
#include "ComError.h"
#include "MessageBox.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <new>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Counts live CGlobalSettings allocations (by their size) so the tests can
// see that LoadSettings destroys every object it read.
namespace {
std::atomic<int> g_liveSettings{0};
void *Allocate(std::size_t size) {
    if (size == sizeof(CGlobalSettings)) ++g_liveSettings;
    return std::malloc(size ? size : 1);
}
}  // namespace
void *operator new(std::size_t size) {
    if (void *p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return Allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t size) noexcept {
    if (p && size == sizeof(CGlobalSettings)) --g_liveSettings;
    std::free(p);
}

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << '"' << bytes.toStdString() << '"'; }

namespace {

const QStringList kKeys = {
    u"ISDefault"_qs, u"City"_qs, u"DST"_qs, u"Ayanamsha"_qs, u"LongitudeHH"_qs, u"LongitudeMM"_qs,
    u"LongitudeZone"_qs, u"LatitudeHH"_qs, u"LatitudeMM"_qs, u"LatitudeZone"_qs, u"TimeZoneHH"_qs,
    u"TimeZoneMM"_qs, u"TimeZoneZone"_qs, u"TimeOut"_qs, u"UserDate"_qs, u"UserTime"_qs,
    u"UseLMT"_qs, u"UseUserDateTime"_qs,
};

// Every value through its accessor, in key order.
QStringList Values(CGlobalSettings &s) {
    return {s.GetISDefault(), s.GetCity(), s.GetDST(), s.GetAyanamsha(), s.GetLongitudeHH(),
            s.GetLongitudeMM(), s.GetLongitudeZone(), s.GetLatitudeHH(), s.GetLatitudeMM(),
            s.GetLatitudeZone(), s.GetTimeZoneHH(), s.GetTimeZoneMM(), s.GetTimeZoneZone(),
            s.GetTimeOut(), s.GetUserDate(), s.GetUserTime(), s.GetUseLMT(), s.GetUseUserDateTime()};
}

const QStringList kDefaults = {
    u"YES"_qs, u"Bangalore, India"_qs, u"NO"_qs, u"1"_qs, u"77"_qs, u"35"_qs, u"E"_qs, u"12"_qs, u"59"_qs,
    u"N"_qs, u"5"_qs, u"30"_qs, u"E"_qs, u"1"_qs, u"2024-03-05"_qs, u"06:00:00"_qs, u"0"_qs, u"0"_qs,
};

// The worked example for the defaults set on 2024-03-05.
const QByteArray kDefaultFile =
    "<Tevrin><GlobalSettings><ISDefault>YES</ISDefault><City>Bangalore, India</City><DST>NO</DST>"
    "<Ayanamsha>1</Ayanamsha><LongitudeHH>77</LongitudeHH><LongitudeMM>35</LongitudeMM>"
    "<LongitudeZone>E</LongitudeZone><LatitudeHH>12</LatitudeHH><LatitudeMM>59</LatitudeMM>"
    "<LatitudeZone>N</LatitudeZone><TimeZoneHH>5</TimeZoneHH><TimeZoneMM>30</TimeZoneMM>"
    "<TimeZoneZone>E</TimeZoneZone><TimeOut>1</TimeOut><UserDate>2024-03-05</UserDate>"
    "<UserTime>06:00:00</UserTime><UseLMT>0</UseLMT><UseUserDateTime>0</UseUserDateTime>"
    "</GlobalSettings></Tevrin>";

std::time_t LocalNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The defaults moved to Chennai: what the saves that must fail try to store.
CGlobalSettings Chennai() {
    CGlobalSettings settings;
    settings.SetDefaults();
    settings.m_strCity = u"Chennai, India"_qs;
    return settings;
}

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs body in a child process and returns its exit status (or -signal).
int RunInChild(const std::function<int()> &body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Each test runs in a fresh current directory with the clock on 2024-03-05
// and message boxes recorded.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        m_previousClock = SetClockSource([] { return LocalNoon(2024, 3, 5); });
        m_previousBox = SetMessageBoxHandler([this](const QString &text) { m_boxes.append(text); });
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previousBox);
        SetClockSource(m_previousClock);
        QDir::setCurrent(m_previousDir);
    }
    QString File(const QString &name = u"Tevrin.settings"_qs) const { return m_dir.filePath(name); }
    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // The defaults saved as the init step does.
    void SaveDefaults() {
        CGlobalSettings settings;
        settings.SetDefaults();
        SaveSettings(settings);
    }

    QTemporaryDir m_dir;
    QString m_previousDir;
    ClockSource m_previousClock;
    MessageBoxHandler m_previousBox;
    QStringList m_boxes;
};

TEST_F(Settings, FreshObjectIsEmptyAndUseLmtReadsZero) {
    CGlobalSettings settings;
    EXPECT_FALSE(settings.m_bLoaded);
    EXPECT_TRUE(settings.m_strUseLMT.isEmpty());
    QStringList expected(18, QString());
    expected[16] = u"0"_qs;
    EXPECT_EQ(Values(settings), expected);
    EXPECT_EQ(settings.m_strUseLMT, u"0"_qs);  // the accessor left it there
}

TEST_F(Settings, DefaultsPadMonthAndDay) {
    CGlobalSettings settings;
    settings.SetDefaults();
    EXPECT_TRUE(settings.m_bLoaded);
    EXPECT_EQ(Values(settings), kDefaults);
    SetClockSource([] { return LocalNoon(2031, 12, 24); });
    settings.SetDefaults();
    EXPECT_EQ(settings.GetUserDate(), u"2031-12-24"_qs);
}

TEST_F(Settings, PropertyNamesInStoringOrder) {
    CGlobalSettings settings;
    QStringList names{u"before"_qs};
    EXPECT_EQ(settings.GetPropertyNames(names), 18);
    EXPECT_EQ(names, QStringList{u"before"_qs} + kKeys);
    EXPECT_EQ(settings.GetTypeName(), u"GlobalSettings"_qs);
    EXPECT_EQ(settings.GetID(), QString());
    EXPECT_FALSE(settings.IsCollectionItem());
}

// Each key reaches its own member, both ways.
TEST_F(Settings, EachKeyMapsToItsMember) {
    CGlobalSettings settings;
    for (const QString &key : kKeys) EXPECT_TRUE(settings.SetProperty(key, CPropertyValue(key, u"v-"_qs + key)));
    QStringList expected;
    for (const QString &key : kKeys) expected.append(u"v-"_qs + key);
    EXPECT_EQ(Values(settings), expected);
    EXPECT_FALSE(settings.m_bLoaded);
    for (const QString &key : kKeys) {
        CPropertyValue value(u"name kept"_qs);
        value.m_listTexts = QStringList{u"kept"_qs};
        ASSERT_TRUE(settings.GetProperty(key, value));
        EXPECT_EQ(value.m_nKind, PROP_TEXT);
        EXPECT_EQ(value.m_strText, u"v-"_qs + key);
        EXPECT_EQ(value.m_strName, u"name kept"_qs);
        EXPECT_EQ(value.m_listTexts, QStringList{u"kept"_qs});
    }
}

TEST_F(Settings, KeysAreExactAndCaseSensitive) {
    CGlobalSettings settings;
    settings.m_strTimeOut = u"7"_qs;
    for (const QString &wrong : {u"isdefault"_qs, u"TimeOut "_qs, u"timeout"_qs, QString()}) {
        CPropertyValue value(u"n"_qs);
        EXPECT_FALSE(settings.GetProperty(wrong, value)) << wrong.toStdString();
        EXPECT_EQ(value.m_nKind, PROP_NONE);
        EXPECT_FALSE(settings.SetProperty(wrong, CPropertyValue(wrong, u"x"_qs)));
    }
    EXPECT_EQ(settings.GetTimeOut(), u"7"_qs);
}

TEST_F(Settings, SetPropertyTakesTheTextWhateverTheKind) {
    CGlobalSettings settings;
    settings.m_strCity = u"Pune"_qs;
    CGlobalSettings other;
    EXPECT_TRUE(settings.SetProperty(u"City"_qs, CPropertyValue(u"City"_qs, &other)));
    EXPECT_EQ(settings.GetCity(), QString());
}

TEST_F(Settings, FactoryMakesEmptyObjects) {
    CGlobalSettings factory;
    factory.SetDefaults();
    const int liveBefore = g_liveSettings;
    ISerializable *made = factory.CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_liveSettings, liveBefore + 1);  // the counter sees the objects
    auto *settings = static_cast<CGlobalSettings *>(made);
    EXPECT_FALSE(settings->m_bLoaded);
    EXPECT_EQ(settings->GetCity(), QString());
    factory.DestroyObject(made);
    factory.DestroyObject(nullptr);
    EXPECT_EQ(g_liveSettings, liveBefore);
}

TEST_F(Settings, DefaultSaveIsTheWorkedExample) {
    SaveDefaults();
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);
    EXPECT_EQ(Entries(), QStringList{u"Tevrin.settings"_qs});  // no temporary left
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(Settings, SaveThenLoadRoundTrips) {
    SaveDefaults();
    CGlobalSettings loaded;
    LoadSettings(loaded);
    EXPECT_TRUE(loaded.m_bLoaded);
    EXPECT_EQ(Values(loaded), kDefaults);
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);  // loading wrote nothing back
}

// Every key comes back into its own member: each value differs from all
// others, so two members swapped in the copy show.
TEST_F(Settings, LoadTakesEveryKeyIntoItsOwnMember) {
    CGlobalSettings stored;
    QStringList expected;
    for (const QString &key : kKeys) {
        const QString value = key == u"ISDefault"_qs ? u"YES"_qs : u"stored "_qs + key;
        stored.SetProperty(key, CPropertyValue(key, value));
        expected.append(value);
    }
    SaveSettings(stored);
    CGlobalSettings loaded;
    loaded.SetDefaults();
    LoadSettings(loaded);
    EXPECT_TRUE(loaded.m_bLoaded);
    EXPECT_EQ(Values(loaded), expected);
}

// libxml2's reading of the City of a settings file, in UTF-8: the text of the
// first City under /Tevrin/GlobalSettings, comments left out; false when
// libxml2 does not find the file well-formed or there is no City. Compared as
// bytes, so that no decoder of ours stands between. A City may be as long as
// a file Tevrin reads.
bool StrictCity(const QByteArray &file, QByteArray &city) {
    xmlDoc *doc = xmlReadMemory(file.constData(), static_cast<int>(file.size()), "Tevrin.settings", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!doc) return false;
    const auto named = [](xmlNode *n, const char *name) {
        for (; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) return n;
        return static_cast<xmlNode *>(nullptr);
    };
    xmlNode *root = named(doc->children, "Tevrin");
    xmlNode *object = root ? named(root->children, "GlobalSettings") : nullptr;
    xmlNode *element = object ? named(object->children, "City") : nullptr;
    if (element) {
        xmlChar *text = xmlNodeGetContent(element);
        city = QByteArray(reinterpret_cast<const char *>(text));
        xmlFree(text);
    }
    xmlFreeDoc(doc);
    return element != nullptr;
}

// Texts that may be megabytes long, compared without printing them whole.
::testing::AssertionResult SameBytes(const QByteArray &a, const QByteArray &b) {
    if (a == b) return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return ::testing::AssertionFailure() << a.size() << " and " << b.size() << " bytes, differing from byte " << at
                                         << ": \"" << a.mid(at, 40).toStdString() << "\" and \""
                                         << b.mid(at, 40).toStdString() << "\"";
}

// Whatever a City holds, a strict XML reader's value of it is what loading
// gives, what a save writes and what loading that gives again, after one
// save and after two. Values that grow when saved (">" takes four bytes, a
// carriage return or a character of a text of white space alone five) near
// the read limit either do so, or the save is refused (EFBIG) and the file
// stays as it was, to be read the same again.
TEST_F(Settings, SavedValuesReadBackAsAStrictReaderReadsTheFile) {
    const qsizetype limit = kMaxXmlFileBytes;
    const qsizetype room = limit - kDefaultFile.size();  // what a City may add to the file
    const struct {
        const char *what;
        QByteArray city;  // the City element's content as the file spells it
        bool refused = false;
    } cases[] = {
        {"a carriage return", "Pune&#13;East"},
        {"CR LF by references", "Pune&#13;&#10;East"},
        {"a carriage return at the end", "Pune&#13;"},
        {"raw CR LF, a line feed to XML", "Pune\r\nEast"},
        {"a leading U+FEFF by reference", "&#xFEFF;Pune"},
        {"a leading U+FEFF raw", "\xEF\xBB\xBFPune"},
        {"U+FEFF leading the text after a CDATA section", "<![CDATA[Pune]]>&#xFEFF;East"},
        {"U+FEFF leading the text after a comment", "Pune<!-- c -->\xEF\xBB\xBF East"},
        {"tabs and line feeds", "Pune\t&#9;\n&#10;East"},
        {"NEL and LINE SEPARATOR, which XML 1.0 keeps", "&#x85;\xC2\x85&#x2028;\xE2\x80\xA8"},
        {"markup characters", "&lt;b&gt; &amp; &quot;'&apos; ]]&gt;"},
        {"a CDATA section", "<![CDATA[<x> & ]]>y"},
        {"an element inside", "Pu<b>n&#13;</b>e"},
        {"blanks around", "  Pune  "},
        {"letters beyond Latin-1 and the BMP", "\xC5\x81\xC3\xB3" "d\xC5\xBA &#x1F600;"},
        {"a line feed by reference alone", "&#10;"},
        {"two blanks by reference alone", "&#32;&#32;"},
        {"a tab by reference before a letter", "&#9;x"},
        {"CR LF by references alone", "&#13;&#10;"},
        {"white space by reference around a comment", "&#9;<!-- c -->&#32;"},
        {"'>' that outgrows the limit", QByteArray(room / 4 + 100, '>'), true},
        {"carriage returns by reference near the limit", QByteArray("&#13;").repeated((room - 100) / 5)},
        {"raw blanks and one line feed by reference", QByteArray(room / 5 + 100, ' ') + "&#10;", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = kDefaultFile;
        file.replace("<City>Bangalore, India</City>", "<City>" + c.city + "</City>");
        ASSERT_LE(file.size(), limit);
        QByteArray strict;
        ASSERT_TRUE(StrictCity(file, strict));
        WriteBytes(File(), file);

        CGlobalSettings first;
        LoadSettings(first);
        ASSERT_TRUE(first.m_bLoaded);
        EXPECT_TRUE(SameBytes(first.GetCity().toUtf8(), strict));
        for (int saves = 1; saves <= 2; ++saves) {
            const QByteArray before = ReadBytes(File());
            bool refused = false;
            try {
                SaveSettings(first);
            } catch (const CComError &e) {
                refused = true;
                EXPECT_EQ(e.Error(), HResultFromErrno(EFBIG)) << e.ErrorMessage().toStdString();
            }
            EXPECT_EQ(refused, c.refused) << "save " << saves;
            const QByteArray saved = ReadBytes(File());
            EXPECT_EQ(Entries(), QStringList{u"Tevrin.settings"_qs});
            if (refused) {
                EXPECT_TRUE(SameBytes(saved, before)) << "save " << saves;
            }
            QByteArray strictSaved;
            EXPECT_TRUE(StrictCity(saved, strictSaved));
            EXPECT_TRUE(SameBytes(strictSaved, strict)) << "save " << saves;
            CGlobalSettings again;
            LoadSettings(again);
            EXPECT_TRUE(SameBytes(again.GetCity().toUtf8(), strict)) << "save " << saves;
            EXPECT_TRUE(Values(again) == Values(first)) << "save " << saves;
            first = again;
        }
    }
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST(SettingsClock, OnlyZeroSelectsTheSystemClock) {
    const struct {
        const char *useUserDateTime;
        bool systemClock;
    } cases[] = {
        {"0", true}, {"1", false}, {"", false}, {"00", false}, {" 0", false}, {"yes", false},
    };
    for (const auto &c : cases) {
        CGlobalSettings settings;
        settings.m_strUseUserDateTime = QString::fromLatin1(c.useUserDateTime);
        EXPECT_EQ(settings.UsesSystemClock(), c.systemClock) << '"' << c.useUserDateTime << '"';
    }
}

TEST(SettingsClock, FixedMomentTakesEachFieldAsANumber) {
    const struct {
        const char *date;
        const char *time;
        LocalDateTime moment;
    } cases[] = {
        {"2024-05-07", "06:00:00", {2024, 5, 7, 6, 0, 0}},
        {"1929-1-31", "23:59:58", {1929, 1, 31, 23, 59, 58}},
        {" 2031-12-24 ", "7:5", {2031, 12, 24, 7, 5, 0}},              // trimmed; a missing second is 0
        {"2024", "", {2024, 0, 0, 0, 0, 0}},                            // missing fields are 0
        {"", "", {0, 0, 0, 0, 0, 0}},
        {"2024-13-45", "25:61:99", {2024, 13, 45, 25, 61, 99}},        // not checked for range
        {"x-05-007", "12:30:15:99", {0, 5, 7, 12, 30, 15}},             // no number is 0; extra fields ignored
        {"99999999999999999999-1-2", "1:2:3", {2147483647, 1, 2, 1, 2, 3}},  // held at the int range
        {"24.05.07", "06-00-00", {24, 0, 0, 6, 0, 0}},                  // other delimiters: one field each
    };
    for (const auto &c : cases) {
        CGlobalSettings settings;
        settings.m_strUserDate = QString::fromLatin1(c.date);
        settings.m_strUserTime = QString::fromLatin1(c.time);
        const LocalDateTime m = settings.FixedMoment();
        const LocalDateTime &e = c.moment;
        EXPECT_EQ((std::array{m.year, m.month, m.day, m.hour, m.minute, m.second}),
                  (std::array{e.year, e.month, e.day, e.hour, e.minute, e.second}))
            << '"' << c.date << "\" \"" << c.time << '"';
    }
}

// The writer of the tests' and scripts' settings files: a first run's file
// as the program saves it, with overrides taken in turn.
TEST_F(Settings, SettingsFileWriterWritesTheFirstRunsFile) {
    WriteSettingsFile(File());
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);

    WriteSettingsFile(File(), {u"City=Chennai, India"_qs, u"UseUserDateTime=1"_qs, u"City=A=B & <C>"_qs, u"DST="_qs});
    CGlobalSettings loaded;
    LoadSettings(loaded);
    QStringList expected = kDefaults;
    expected[1] = u"A=B & <C>"_qs;
    expected[2] = QString();
    expected[17] = u"1"_qs;
    EXPECT_EQ(Values(loaded), expected);

    const auto properties = SettingsProperties({u"TimeOut=5"_qs});
    ASSERT_EQ(properties.size(), std::size_t(18));
    for (std::size_t i = 0; i < properties.size(); ++i) {
        EXPECT_EQ(properties[i].first, kKeys[i]);
        EXPECT_EQ(properties[i].second, i == 13 ? u"5"_qs : kDefaults[i]);
    }

    const QByteArray before = ReadBytes(File());
    for (const QString &bad : {u"Town=Pune"_qs, u"City"_qs, u"city=Pune"_qs, u"=Pune"_qs}) {
        EXPECT_THROW(WriteSettingsFile(File(), {bad}), std::invalid_argument) << bad.toStdString();
        EXPECT_THROW(SettingsProperties({bad}), std::invalid_argument) << bad.toStdString();
    }
    EXPECT_EQ(ReadBytes(File()), before);
}

TEST_F(Settings, PathFollowsTheCurrentDirectory) {
    EXPECT_EQ(CGlobalSettings::SettingsFilePath(), File());
    QDir(m_dir.path()).mkdir(u"sub"_qs);
    QDir::setCurrent(File(u"sub"_qs));
    SaveDefaults();
    EXPECT_TRUE(QFile::exists(m_dir.filePath(u"sub/Tevrin.settings"_qs)));
    EXPECT_FALSE(QFile::exists(File()));
}

QByteArray Stored(const char *isDefault, const char *city) {
    return QByteArray("<GlobalSettings><ISDefault>") + isDefault + "</ISDefault><City>" + city +
           "</City><UserTime>07:00:00</UserTime></GlobalSettings>";
}

TEST_F(Settings, TakesTheFirstObjectMarkedYesAndDestroysAll) {
    WriteBytes(File(), "<Tevrin>" + Stored("NO", "one") + Stored("YES", "two") + Stored("YES", "three") +
                           "</Tevrin>");
    CGlobalSettings settings;
    const int liveBefore = g_liveSettings;
    LoadSettings(settings);
    EXPECT_EQ(g_liveSettings, liveBefore);
    EXPECT_TRUE(settings.m_bLoaded);
    EXPECT_EQ(settings.GetCity(), u"two"_qs);
    EXPECT_EQ(settings.GetUserTime(), u"07:00:00"_qs);
    EXPECT_EQ(settings.m_strUseLMT, u"0"_qs);  // missing, arrives as "0"
    EXPECT_EQ(settings.GetDST(), QString());   // missing, arrives empty
}

// Nothing taken: the settings in memory stay, and the file is kept whole as
// ".bad", so that the defaults saved next do not destroy it.
TEST_F(Settings, NothingTakenLeavesTheSettingsAloneAndKeepsTheFile) {
    const QByteArray files[] = {
        "<Tevrin>" + Stored("yes", "lower") + Stored("YES ", "blank") + "</Tevrin>",
        "<Tevrin/>",
        "<Other>" + Stored("YES", "wrong root") + "</Other>",
    };
    for (const QByteArray &content : files) {
        WriteBytes(File(), content);
        CGlobalSettings settings;
        settings.m_strCity = u"mine"_qs;
        const int liveBefore = g_liveSettings;
        LoadSettings(settings);
        EXPECT_EQ(g_liveSettings, liveBefore);
        EXPECT_FALSE(settings.m_bLoaded) << content.constData();
        EXPECT_EQ(settings.GetCity(), u"mine"_qs);
        EXPECT_FALSE(QFile::exists(File())) << content.constData();
        EXPECT_EQ(ReadBytes(File() + u".bad"_qs), content);
    }
}

// The process's own object starts unloaded and a missing file keeps it so:
// that is how the init step knows to save the defaults of a first run.
TEST_F(Settings, MissingFileLoadsNothingAndCreatesNothing) {
    LoadSettings(g_GlobalSettings);
    EXPECT_FALSE(g_GlobalSettings.m_bLoaded);
    EXPECT_EQ(Values(g_GlobalSettings), [] {
        QStringList untouched(18, QString());
        untouched[16] = u"0"_qs;  // UseLMT reads "0" when empty
        return untouched;
    }());
    CGlobalSettings settings;
    settings.SetDefaults();
    settings.m_strCity = u"changed in memory"_qs;
    LoadSettings(settings);
    EXPECT_TRUE(settings.m_bLoaded);
    EXPECT_EQ(settings.GetCity(), u"changed in memory"_qs);
    EXPECT_TRUE(Entries().isEmpty());
}

// A file that does not parse is kept as Tevrin.settings.bad, so the defaults
// saved next by the init step cannot destroy it.
TEST_F(Settings, MalformedFileIsMovedAside) {
    const QByteArray handMade = "<Tevrin><GlobalSettings><City>Mysore</City></GlobalSetings></Tevrin>";
    WriteBytes(File(u"Tevrin.settings.bad"_qs), "older bad file");
    WriteBytes(File(), handMade);
    CGlobalSettings settings;
    LoadSettings(settings);
    EXPECT_FALSE(settings.m_bLoaded);
    EXPECT_FALSE(QFile::exists(File()));
    EXPECT_EQ(ReadBytes(File(u"Tevrin.settings.bad"_qs)), handMade);

    settings.SetDefaults();
    SaveSettings(settings);
    LoadSettings(settings);  // a good file now: nothing moves
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);
    EXPECT_EQ(ReadBytes(File(u"Tevrin.settings.bad"_qs)), handMade);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(Settings, FailedSaveRaisesAndKeepsTheOldFile) {
    SaveDefaults();
    const auto previous = XmlDocument::SetBeforeRenameHook([](const QString &) { throw CComError(HResultFromErrno(ENOSPC)); });
    CGlobalSettings changed = Chennai();
    try {
        SaveSettings(changed);
        ADD_FAILURE() << "no exception";
    } catch (const CComError &e) {
        EXPECT_EQ(e.Error(), HResultFromErrno(ENOSPC));
        EXPECT_EQ(e.ErrorMessage(), QString::fromLocal8Bit(strerror(ENOSPC)));
    }
    XmlDocument::SetBeforeRenameHook(previous);
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);
    EXPECT_EQ(Entries(), QStringList{u"Tevrin.settings"_qs});  // the temporary is gone
}

// The process dies after the new content is written and before the rename.
TEST_F(Settings, CrashBeforeRenameLeavesTheOldFileWhole) {
    SaveDefaults();
    const int status = RunInChild([] {
        XmlDocument::SetBeforeRenameHook([](const QString &) { _exit(42); });
        CGlobalSettings changed = Chennai();
        SaveSettings(changed);
        return 0;
    });
    ASSERT_EQ(status, 42);
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);
    CGlobalSettings loaded;
    LoadSettings(loaded);
    EXPECT_TRUE(loaded.m_bLoaded);
    EXPECT_EQ(loaded.GetCity(), u"Bangalore, India"_qs);
}

// Saving into a folder the user may not write raises and keeps the old file.
// As root the child drops to nobody, for whom the folder is read-only.
TEST_F(Settings, SaveIntoReadOnlyFolderRaises) {
    SaveDefaults();
    ASSERT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
    const int status = RunInChild([] {
        if (geteuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return 3;
        }
        SetMessageBoxHandler([](const QString &) {});
        CGlobalSettings changed = Chennai();
        try {
            SaveSettings(changed);
        } catch (const CComError &e) {
            return e.Error() == HResultFromErrno(EACCES) ? 0 : 2;
        }
        return 1;  // reported as success
    });
    chmod(m_dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(File()), kDefaultFile);
    EXPECT_EQ(Entries(), QStringList{u"Tevrin.settings"_qs});
}

TEST_F(Settings, WithoutDocumentSaveShowsTheBoxAndRaises) {
    const auto previous = SetXmlDocumentFactory([] { return std::unique_ptr<XmlDocument>(); });
    CGlobalSettings settings;
    settings.SetDefaults();
    try {
        SaveSettings(settings);
        ADD_FAILURE() << "no exception";
    } catch (const CComError &e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    SetXmlDocumentFactory(previous);
    EXPECT_EQ(m_boxes, QStringList{u"Error in infering global settings"_qs});
    EXPECT_TRUE(Entries().isEmpty());
}

}  // namespace
