// The program's settings: 18 text properties and a loaded flag, stored in
// "Tevrin.settings" in the current directory under the root "Tevrin". The
// object is also the factory the reader uses to create stored objects.
#pragma once

#include "Clock.h"
#include "ISerializable.h"

class CGlobalSettings : public ISerializable, public IObjectFactory {
public:
    CGlobalSettings() = default;
    ~CGlobalSettings() override = default;

    // The 18 defaults; UserDate is today's local date. Sets m_bLoaded.
    void SetDefaults();

    CString GetISDefault() const { return m_strISDefault; }
    CString GetCity() const { return m_strCity; }
    CString GetDST() const { return m_strDST; }
    CString GetAyanamsha() const { return m_strAyanamsha; }
    CString GetLongitudeHH() const { return m_strLongitudeHH; }
    CString GetLongitudeMM() const { return m_strLongitudeMM; }
    CString GetLongitudeZone() const { return m_strLongitudeZone; }
    CString GetLatitudeHH() const { return m_strLatitudeHH; }
    CString GetLatitudeMM() const { return m_strLatitudeMM; }
    CString GetLatitudeZone() const { return m_strLatitudeZone; }
    CString GetTimeZoneHH() const { return m_strTimeZoneHH; }
    CString GetTimeZoneMM() const { return m_strTimeZoneMM; }
    CString GetTimeZoneZone() const { return m_strTimeZoneZone; }
    CString GetTimeOut() const { return m_strTimeOut; }
    CString GetUserDate() const { return m_strUserDate; }
    CString GetUserTime() const { return m_strUserTime; }
    CString GetUseUserDateTime() const { return m_strUseUserDateTime; }
    // Never empty: an empty value becomes "0", also in the object.
    CString GetUseLMT();

    // The system clock drives the display unless UseUserDateTime holds
    // anything but "0"; then the fixed moment does.
    bool UsesSystemClock() const;
    // UserDate ("YYYY-MM-DD") and UserTime ("HH:MM:SS") as numbers, each
    // field parsed with bounds and 0 where the text lacks it; not checked
    // for being a real date or time.
    LocalDateTime FixedMoment() const;

    // ISerializable
    std::int32_t GetPropertyNames(CStringList &names) override;
    bool GetProperty(const CString &name, CPropertyValue &value) override;
    bool SetProperty(const CString &name, const CPropertyValue &value) override;
    bool IsCollectionItem() override { return false; }
    CString GetTypeName() override { return QStringLiteral("GlobalSettings"); }
    CString GetID() override { return CString(); }

    // IObjectFactory
    ISerializable *CreateObject() override;
    void DestroyObject(ISerializable *object) override;

    // Writes settings to the settings file, replacing it. Errors of the
    // serializer or the file (CComError, CException) reach the caller.
    static void SaveSettings(CGlobalSettings &settings);
    // Takes the first stored object whose ISDefault is "YES" into settings and
    // sets its loaded flag; with none, settings stay as they were. A file that
    // exists but does not parse is moved aside to "Tevrin.settings.bad".
    static void LoadSettings(CGlobalSettings &settings);

    // Path of the settings file: current directory + "/Tevrin.settings",
    // the folder's bytes kept whole (FileNameText).
    static CString SettingsFilePath();

    CString m_strCity;
    CString m_strDST;
    CString m_strAyanamsha;
    CString m_strLongitudeHH;
    CString m_strLongitudeMM;
    CString m_strLongitudeZone;
    CString m_strLatitudeHH;
    CString m_strLatitudeMM;
    CString m_strLatitudeZone;
    CString m_strTimeZoneHH;
    CString m_strTimeZoneMM;
    CString m_strTimeZoneZone;
    CString m_strTimeOut;
    CString m_strISDefault;
    CString m_strUserDate;
    CString m_strUserTime;
    CString m_strUseUserDateTime;
    CString m_strUseLMT;
    bool m_bLoaded = false;

private:
    CString *Member(const CString &key);
};

// Callable as plain functions too: SaveSettings(g_GlobalSettings).
inline void SaveSettings(CGlobalSettings &settings) { CGlobalSettings::SaveSettings(settings); }
inline void LoadSettings(CGlobalSettings &settings) { CGlobalSettings::LoadSettings(settings); }

// The one settings object of the process.
extern CGlobalSettings g_GlobalSettings;
