#include "CGlobalSettings.h"

#include "CXMLSerializer.h"
#include "Clock.h"
#include "ComError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sys/stat.h>

CGlobalSettings g_GlobalSettings;

namespace {
// The keys in storing order (UseLMT before UseUserDateTime).
const char *const kPropertyNames[] = {
    "ISDefault", "City", "DST", "Ayanamsha", "LongitudeHH", "LongitudeMM", "LongitudeZone",
    "LatitudeHH", "LatitudeMM", "LatitudeZone", "TimeZoneHH", "TimeZoneMM", "TimeZoneZone",
    "TimeOut", "UserDate", "UserTime", "UseLMT", "UseUserDateTime",
};
static_assert(std::size(kPropertyNames) == 18);
}  // namespace

void CGlobalSettings::SetDefaults() {
    m_strCity = QStringLiteral("Bangalore, India");
    m_strDST = QStringLiteral("NO");
    m_strAyanamsha = QStringLiteral("1");
    m_strLongitudeHH = QStringLiteral("77");
    m_strLongitudeMM = QStringLiteral("35");
    m_strLongitudeZone = QStringLiteral("E");
    m_strLatitudeHH = QStringLiteral("12");
    m_strLatitudeMM = QStringLiteral("59");
    m_strLatitudeZone = QStringLiteral("N");
    m_strTimeZoneHH = QStringLiteral("5");
    m_strTimeZoneMM = QStringLiteral("30");
    m_strTimeZoneZone = QStringLiteral("E");
    m_strTimeOut = QStringLiteral("1");
    m_strISDefault = QStringLiteral("YES");
    const LocalDateTime today = LocalNow();
    m_strUserDate = QString::asprintf("%04d-%02d-%02d", today.year, today.month, today.day);
    m_strUserTime = QStringLiteral("06:00:00");
    m_strUseUserDateTime = QStringLiteral("0");
    m_strUseLMT = QStringLiteral("0");
    m_bLoaded = true;
}

CString CGlobalSettings::GetUseLMT() {
    if (m_strUseLMT.isEmpty()) m_strUseLMT = QStringLiteral("0");
    return m_strUseLMT;
}

CString *CGlobalSettings::Member(const CString &key) {
    CString *const members[] = {
        &m_strISDefault, &m_strCity, &m_strDST, &m_strAyanamsha, &m_strLongitudeHH, &m_strLongitudeMM,
        &m_strLongitudeZone, &m_strLatitudeHH, &m_strLatitudeMM, &m_strLatitudeZone, &m_strTimeZoneHH,
        &m_strTimeZoneMM, &m_strTimeZoneZone, &m_strTimeOut, &m_strUserDate, &m_strUserTime,
        &m_strUseLMT, &m_strUseUserDateTime,
    };
    static_assert(std::size(members) == std::size(kPropertyNames));
    for (std::size_t i = 0; i < std::size(kPropertyNames); ++i)
        if (key == QLatin1String(kPropertyNames[i])) return members[i];
    return nullptr;
}

std::int32_t CGlobalSettings::GetPropertyNames(CStringList &names) {
    for (const char *name : kPropertyNames) names.append(QString::fromLatin1(name));
    return static_cast<std::int32_t>(std::size(kPropertyNames));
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
    return QFile::decodeName(QByteArray::fromStdString(dir.native())) + u'/' + name;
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
        if (SameFile(QFile::encodeName(path), Kept()))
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
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(path + QStringLiteral(".bad"));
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
    settings.m_strISDefault = taken->GetISDefault();
    settings.m_strCity = taken->GetCity();
    settings.m_strDST = taken->GetDST();
    settings.m_strAyanamsha = taken->GetAyanamsha();
    settings.m_strLongitudeHH = taken->GetLongitudeHH();
    settings.m_strLongitudeMM = taken->GetLongitudeMM();
    settings.m_strLongitudeZone = taken->GetLongitudeZone();
    settings.m_strLatitudeHH = taken->GetLatitudeHH();
    settings.m_strLatitudeMM = taken->GetLatitudeMM();
    settings.m_strLatitudeZone = taken->GetLatitudeZone();
    settings.m_strTimeZoneHH = taken->GetTimeZoneHH();
    settings.m_strTimeZoneMM = taken->GetTimeZoneMM();
    settings.m_strTimeZoneZone = taken->GetTimeZoneZone();
    settings.m_strTimeOut = taken->GetTimeOut();
    settings.m_strUserDate = taken->GetUserDate();
    settings.m_strUserTime = taken->GetUserTime();
    settings.m_strUseUserDateTime = taken->GetUseUserDateTime();
    settings.m_strUseLMT = taken->GetUseLMT();
    settings.m_bLoaded = true;
    // The taken object and all behind it are destroyed with the list.
}
