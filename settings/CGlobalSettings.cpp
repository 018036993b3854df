#include "CGlobalSettings.h"

#include "BoundedAtoi.h"
#include "CToken.h"
#include "CXMLSerializer.h"
#include "Clock.h"
#include "ComError.h"
#include "FileName.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sys/stat.h>

CGlobalSettings g_GlobalSettings;

namespace {
// One row per stored property, in storing order (UseLMT before
// UseUserDateTime): its key, its member and the value of a first run.
struct Property {
    const char *key;
    CString CGlobalSettings::*member;
    const char *firstRun;  // nullptr: today's local date
};
const Property kProperties[] = {
    {"ISDefault", &CGlobalSettings::m_strISDefault, "YES"},
    {"City", &CGlobalSettings::m_strCity, "Bangalore, India"},
    {"DST", &CGlobalSettings::m_strDST, "NO"},
    {"Ayanamsha", &CGlobalSettings::m_strAyanamsha, "1"},
    {"LongitudeHH", &CGlobalSettings::m_strLongitudeHH, "77"},
    {"LongitudeMM", &CGlobalSettings::m_strLongitudeMM, "35"},
    {"LongitudeZone", &CGlobalSettings::m_strLongitudeZone, "E"},
    {"LatitudeHH", &CGlobalSettings::m_strLatitudeHH, "12"},
    {"LatitudeMM", &CGlobalSettings::m_strLatitudeMM, "59"},
    {"LatitudeZone", &CGlobalSettings::m_strLatitudeZone, "N"},
    {"TimeZoneHH", &CGlobalSettings::m_strTimeZoneHH, "5"},
    {"TimeZoneMM", &CGlobalSettings::m_strTimeZoneMM, "30"},
    {"TimeZoneZone", &CGlobalSettings::m_strTimeZoneZone, "E"},
    {"TimeOut", &CGlobalSettings::m_strTimeOut, "1"},
    {"UserDate", &CGlobalSettings::m_strUserDate, nullptr},
    {"UserTime", &CGlobalSettings::m_strUserTime, "06:00:00"},
    {"UseLMT", &CGlobalSettings::m_strUseLMT, "0"},
    {"UseUserDateTime", &CGlobalSettings::m_strUseUserDateTime, "0"},
};
static_assert(std::size(kProperties) == 18);

// The three numbers of text split at delimiter; a missing one is 0.
void SplitNumbers(const CString &text, const CString &delimiter, int &a, int &b, int &c) {
    CToken token(text, delimiter);
    a = BoundedAtoi(token.GetNextToken());
    b = BoundedAtoi(token.GetNextToken());
    c = BoundedAtoi(token.GetNextToken());
}
}  // namespace

void CGlobalSettings::SetDefaults() {
    for (const Property &p : kProperties) {
        if (p.firstRun) {
            this->*p.member = QString::fromLatin1(p.firstRun);
        } else {
            const LocalDateTime today = LocalNow();
            this->*p.member = QString::asprintf("%04d-%02d-%02d", today.year, today.month, today.day);
        }
    }
    m_bLoaded = true;
}

CString CGlobalSettings::GetUseLMT() {
    if (m_strUseLMT.isEmpty()) m_strUseLMT = QStringLiteral("0");
    return m_strUseLMT;
}

bool CGlobalSettings::UsesSystemClock() const {
    return m_strUseUserDateTime.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0;
}

LocalDateTime CGlobalSettings::FixedMoment() const {
    LocalDateTime moment;
    SplitNumbers(m_strUserDate, QStringLiteral("-"), moment.year, moment.month, moment.day);
    SplitNumbers(m_strUserTime, QStringLiteral(":"), moment.hour, moment.minute, moment.second);
    return moment;
}

CString *CGlobalSettings::Member(const CString &key) {
    for (const Property &p : kProperties)
        if (key == QLatin1String(p.key)) return &(this->*p.member);
    return nullptr;
}

std::int32_t CGlobalSettings::GetPropertyNames(CStringList &names) {
    for (const Property &p : kProperties) names.append(QString::fromLatin1(p.key));
    return static_cast<std::int32_t>(std::size(kProperties));
}

bool CGlobalSettings::GetProperty(const CString &name, CPropertyValue &value) {
    const CString *member = Member(name);
    if (!member) return false;
    value.SetText(*member);
    return true;
}

bool CGlobalSettings::SetProperty(const CString &name, const CPropertyValue &value) {
    CString *member = Member(name);
    if (!member) return false;
    *member = value.GetText();
    return true;
}

ISerializable *CGlobalSettings::CreateObject() { return new (std::nothrow) CGlobalSettings; }

void CGlobalSettings::DestroyObject(ISerializable *object) { delete object; }

CString CGlobalSettings::SettingsFilePath() {
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::current_path(error);
    const CString name = QStringLiteral("Tevrin.settings");
    if (error) return name;  // relative to the current directory all the same
    // The folder's own bytes, whatever its name's encoding.
    return FileNameText(QByteArray::fromStdString(dir.native())) + u'/' + name;
}

namespace {
// The settings file that could not be read nor moved aside: while that very
// file stands at the path, nothing is saved over it.
struct KeptFile {
    bool set = false;
    dev_t device = 0;
    ino_t inode = 0;
};
KeptFile &Kept() {
    static KeptFile kept;
    return kept;
}

bool SameFile(const QByteArray &path, const KeptFile &kept) {
    struct stat info {};
    return kept.set && ::lstat(path.constData(), &info) == 0 && info.st_dev == kept.device &&
           info.st_ino == kept.inode;
}
}  // namespace

void CGlobalSettings::SaveSettings(CGlobalSettings &settings) {
    const CString path = SettingsFilePath();
    if (Kept().set) {
        if (SameFile(FileNameBytes(path), Kept()))
            throw CComError(E_ACCESSDENIED,
                            QStringLiteral("Tevrin.settings could not be read and is kept as it is; "
                                           "the settings are not saved"));
        Kept() = KeptFile();
    }
    CXMLSerializer serializer(path, QStringLiteral("Tevrin"), false);
    serializer.Write(&settings);
}

namespace {
// Renames the settings file to "<name>.bad", replacing an older one. When
// that fails the file stays untouched and no save replaces it in this run.
void MoveAside(const CString &path) {
    const QByteArray from = FileNameBytes(path);
    const QByteArray to = FileNameBytes(path + QStringLiteral(".bad"));
    if (std::rename(from.constData(), to.constData()) == 0) return;
    const int error = errno;
    struct stat info {};
    if (::lstat(from.constData(), &info) == 0) Kept() = {true, info.st_dev, info.st_ino};
    throw CComError(HResultFromErrno(error),
                    QStringLiteral("Tevrin.settings cannot be read and cannot be renamed to "
                                   "Tevrin.settings.bad (%1); it is left as it is")
                        .arg(SystemErrorText(HResultFromErrno(error))));
}

// Objects read from the file; whatever is still listed is destroyed.
struct StoredObjects {
    CPtrList list;
    ~StoredObjects() { qDeleteAll(list); }
};
}  // namespace

void CGlobalSettings::LoadSettings(CGlobalSettings &settings) {
    const CString path = SettingsFilePath();
    StoredObjects read;
    XmlLoadStatus status;
    {
        CXMLSerializer serializer(path, QStringLiteral("Tevrin"), true);
        CGlobalSettings factory;
        serializer.Read(&factory, &read.list);
        status = serializer.LoadStatus();
    }
    // Keep a file that was not read or does not parse: the defaults saved
    // next would otherwise replace hand-made settings.
    if (status == XmlLoadStatus::Malformed || status == XmlLoadStatus::Unreadable) MoveAside(path);
    if (status != XmlLoadStatus::NotFound) Kept() = KeptFile();
    // The first object marked "YES" (exactly) is taken; those before it go.
    while (!read.list.isEmpty()) {
        auto *stored = static_cast<CGlobalSettings *>(read.list.front());
        if (stored->GetISDefault() == QLatin1String("YES")) break;
        read.list.removeFirst();
        delete stored;
    }
    if (read.list.isEmpty()) {
        // A file that parses but holds no settings to take (another document,
        // or no object marked "YES") is kept the same way.
        if (status == XmlLoadStatus::Loaded) MoveAside(path);
        return;
    }
    auto *taken = static_cast<CGlobalSettings *>(read.list.front());
    taken->GetUseLMT();  // an empty UseLMT arrives as "0"
    for (const Property &p : kProperties) settings.*p.member = taken->*p.member;
    settings.m_bLoaded = true;
    // The taken object and all behind it are destroyed with the list.
}
