#include "CGlobalSettings.h"

#include "ComError.h"

#include <ctime>
#include <filesystem>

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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_strUserDate = QString::asprintf("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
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
    return QString::fromStdString(dir.string()) + QStringLiteral("/Tevrin.settings");
}

void CGlobalSettings::SaveSettings(CGlobalSettings &) { throw CComError(E_FAIL); }

void CGlobalSettings::LoadSettings(CGlobalSettings &) {}
