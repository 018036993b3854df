// The location settings dialog (resource 131): place, longitude, latitude and
// time zone, daylight saving, ayanamsha and refresh interval. A place can be
// searched by the beginning of its name in the atlas and picked from the list.
// OK writes g_GlobalSettings and saves the settings file; Cancel changes
// nothing.
#pragma once

#include "DialogControls.h"

#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Position = the Ayanamsha setting: 0 tropical, 1-8 the Swiss Ephemeris
// sidereal modes SE_SIDM_LAHIRI .. SE_SIDM_JN_BHASIN.
extern const std::array<const char *, 9> AyanamshaNames;

class CSettingsDlg : public CModalDialog {
public:
    explicit CSettingsDlg(QWidget *parent = nullptr);
    ~CSettingsDlg() override;

    void LoadLocationOptions();
    void SaveLocationOptions();

    void OnBnClickedOk();
    void OnSearch();
    void OnSelchangeCity();
    // The user picked a refresh interval (the same one included).
    void OnSelchangeRefresh();

    // Members as the data exchange fills them.
    QString m_strLongDeg;
    QString m_strLatDeg;
    QString m_strZoneHours;
    QString m_strLongMin;
    QString m_strLatMin;
    QString m_strZoneMinutes;
    bool m_bDST = false;
    QString m_strLongDir;
    QString m_strLatDir;
    QString m_strZoneDir;
    QString m_strAyanamshaName;
    QString m_strRefreshText;
    QString m_strCityText;
    QString m_strQueryResult;
    // TimeOut as the dialog found it, and whether the user has picked an
    // interval since.
    QString m_strStoredTimeOut;
    bool m_bRefreshPicked = false;

    // The help text's closing address of a public gazetteer.
    static const char *const kAtlasAddress;

protected:
    bool OnInitDialog() override;

private:
    void CreateControls();
    void ConnectControls();
    void OnOK();
    // Controls to members (true) or members to controls (false).
    void UpdateData(bool saveAndValidate);

    QComboBox *m_cmbAyanamsha = nullptr;
    QCheckBox *m_chkDST = nullptr;
    QLineEdit *m_editLongDeg = nullptr;
    QLineEdit *m_editLongMin = nullptr;
    QLineEdit *m_editLatDeg = nullptr;
    QLineEdit *m_editLatMin = nullptr;
    QLineEdit *m_editZoneHours = nullptr;
    QLineEdit *m_editZoneMinutes = nullptr;
    QComboBox *m_cmbLongDir = nullptr;
    QComboBox *m_cmbLatDir = nullptr;
    QComboBox *m_cmbZoneDir = nullptr;
    QComboBox *m_cmbRefresh = nullptr;
    QComboBox *m_cmbCity = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnSearch = nullptr;
};
