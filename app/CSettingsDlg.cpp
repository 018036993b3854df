#include "CSettingsDlg.h"

#include "BoundedAtoi.h"
#include "CAtlasUtil.h"
#include "CGlobalSettings.h"
#include "ControlIds.h"
#include "LocationRows.h"
#include "MessageBox.h"
#include "RefreshInterval.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <algorithm>

const std::array<const char *, 9> AyanamshaNames = {
    "Sayana/Tropical", "Lahiri",     "Deluce",     "Raman",  "Ushashashi",
    "Krishnamurti",    "Djwhal Khul", "Yukteshwar", "Bhasin",
};

const char *const CSettingsDlg::kAtlasAddress = "https://www.geonames.org/";

using namespace settingsdlg;

CSettingsDlg::CSettingsDlg(QWidget *parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("Settings...."));
    setFont(ShellDialogFont());
    CreateControls();
    ConnectControls();
}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::CreateControls() {
    const DialogUnits du(font());
    setFixedSize(du.X(338), du.Y(178));

    auto label = [&](int x, int y, int w, int h, const QString &text) {
        auto *l = PlaceControl<QLabel>(this, du, 0, x, y, w, h);
        l->setText(text);
        return l;
    };
    auto edit = [&](int id, int x, int y, int w, int h, int limit, bool digitsOnly) {
        auto *e = PlaceControl<QLineEdit>(this, du, id, x, y, w, h);
        e->setValidator(new TypingLimitValidator(limit, digitsOnly, e));
        return e;
    };
    auto list = [&](int id, int x, int y, int w, int h) {
        auto *c = PlaceControl<QComboBox>(this, du, id, x, y, w, h);
        c->resize(c->width(), c->sizeHint().height());
        return c;
    };

    // Template order, which is also the tab order.
    m_btnOk = PlaceControl<QPushButton>(this, du, IDOK, 103, 147, 50, 14);
    m_btnOk->setText(QStringLiteral("OK"));
    m_btnOk->setDefault(true);
    m_btnCancel = PlaceControl<QPushButton>(this, du, IDCANCEL, 164, 147, 50, 14);
    m_btnCancel->setText(QStringLiteral("Cancel"));
    m_editLongDeg = edit(IDC_LONG_DEG, 58, 50, 23, 13, 3, true);
    label(21, 19, 22, 8, QStringLiteral("City..."));
    m_editLongMin = edit(IDC_LONG_MIN, 114, 50, 24, 13, 2, false);
    m_cmbLongDir = list(IDC_LONG_DIR, 82, 50, 31, 18);
    label(20, 52, 36, 12, QStringLiteral("Longitude"));
    m_editLatDeg = edit(IDC_LAT_DEG, 58, 66, 23, 13, 3, false);
    m_editLatMin = edit(IDC_LAT_MIN, 115, 66, 23, 13, 2, false);
    m_cmbLatDir = list(IDC_LAT_DIR, 82, 66, 31, 18);
    label(20, 68, 33, 12, QStringLiteral("Latitude"));
    m_editZoneHours = edit(IDC_ZONE_HOURS, 58, 87, 23, 13, 2, false);
    m_editZoneMinutes = edit(IDC_ZONE_MINUTES, 115, 87, 23, 13, 2, false);
    m_cmbZoneDir = list(IDC_ZONE_DIR, 82, 87, 31, 18);
    label(20, 88, 34, 12, QStringLiteral("TimeZone"));
    m_chkDST = PlaceControl<QCheckBox>(this, du, IDC_DST, 64, 105, 93, 11);
    m_chkDST->setText(QStringLiteral("Daylight Saving Time?"));
    label(165, 51, 39, 12, QStringLiteral("Ayanamsha"));
    m_cmbAyanamsha = list(IDC_AYANAMSHA, 209, 50, 105, 12);
    QLabel *help = label(165, 91, 140, 49,
                         QStringLiteral("If you are not sure about the coordiates of your "
                                        "location / if they are wrongly listed please visit "
                                        "the link and input the values manually...\n\n") +
                             QLatin1String(kAtlasAddress));
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help->setObjectName(QStringLiteral("helpText"));
    label(165, 72, 95, 12, QStringLiteral("Refresh Interval (in seconds)"));
    m_cmbRefresh = list(IDC_REFRESH, 261, 70, 53, 12);
    m_btnSearch = PlaceControl<QPushButton>(this, du, IDC_SEARCH, 207, 17, 37, 13);
    m_btnSearch->setText(QStringLiteral("Search"));
    m_btnSearch->setAutoDefault(false);
    m_cmbCity = list(IDC_CITY, 49, 18, 153, 12);
    m_cmbCity->setEditable(true);
    // Items keep the order they are added in, typing adds none and the edit
    // field never completes on its own.
    m_cmbCity->setInsertPolicy(QComboBox::NoInsert);
    m_cmbCity->setCompleter(nullptr);
    m_cmbCity->setDuplicatesEnabled(true);
    // Every row is one line of the same font: the list need not measure each
    // of up to the whole atlas to lay itself out.
    if (auto *view = qobject_cast<QListView *>(m_cmbCity->view()))
        view->setUniformItemSizes(true);
    // A typing limit only: a longer stored City is shown and kept whole.
    m_cmbCity->setValidator(new TypingLimitValidator(CAtlasUtil::kMaxSearchChars, false, m_cmbCity));
    LetClosingClickAct(m_cmbCity);
}

void CSettingsDlg::ConnectControls() {
    connect(m_btnOk, &QPushButton::clicked, this, &CSettingsDlg::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSettingsDlg::reject);
    connect(m_btnSearch, &QPushButton::clicked, this, &CSettingsDlg::OnSearch);
    // activated, not currentIndexChanged: only the user's choice, never the
    // selection the data exchange makes.
    connect(m_cmbCity, &QComboBox::activated, this, &CSettingsDlg::OnSelchangeCity);
    connect(m_cmbRefresh, &QComboBox::activated, this, &CSettingsDlg::OnSelchangeRefresh);
}

bool CSettingsDlg::OnInitDialog() {
    for (QComboBox *c : {m_cmbLongDir, m_cmbLatDir, m_cmbZoneDir, m_cmbAyanamsha, m_cmbRefresh})
        c->clear();
    m_cmbLongDir->addItems({QStringLiteral("E"), QStringLiteral("W")});
    m_cmbLatDir->addItems({QStringLiteral("N"), QStringLiteral("S")});
    m_cmbZoneDir->addItems({QStringLiteral("E"), QStringLiteral("W")});
    for (const char *name : AyanamshaNames)
        m_cmbAyanamsha->addItem(QString::fromLatin1(name));
    for (int n = kMinRefreshSeconds; n <= kMaxRefreshSeconds; ++n)
        m_cmbRefresh->addItem(QString::asprintf("%d", n));
    // A list filled from empty selects its first item; the template's lists
    // start without a selection.
    for (QComboBox *c : {m_cmbLongDir, m_cmbLatDir, m_cmbZoneDir, m_cmbAyanamsha, m_cmbRefresh})
        c->setCurrentIndex(-1);
    LoadLocationOptions();
    return true;
}

void CSettingsDlg::UpdateData(bool saveAndValidate) {
    struct TextBinding {
        QLineEdit *edit;
        QString *member;
    };
    const TextBinding texts[] = {
        {m_editLongDeg, &m_strLongDeg},     {m_editLatDeg, &m_strLatDeg},
        {m_editZoneHours, &m_strZoneHours}, {m_editLongMin, &m_strLongMin},
        {m_editLatMin, &m_strLatMin},       {m_editZoneMinutes, &m_strZoneMinutes},
    };
    struct ComboBinding {
        QComboBox *combo;
        QString *member;
    };
    const ComboBinding combos[] = {
        {m_cmbLongDir, &m_strLongDir},         {m_cmbLatDir, &m_strLatDir},
        {m_cmbZoneDir, &m_strZoneDir},         {m_cmbAyanamsha, &m_strAyanamshaName},
        {m_cmbRefresh, &m_strRefreshText},     {m_cmbCity, &m_strCityText},
    };
    if (saveAndValidate) {
        for (const auto &b : texts)
            *b.member = b.edit->text();
        m_bDST = m_chkDST->isChecked();
        for (const auto &b : combos)
            *b.member = ReadComboText(b.combo);
    } else {
        for (const auto &b : texts)
            b.edit->setText(*b.member);
        m_chkDST->setChecked(m_bDST);
        for (const auto &b : combos)
            WriteComboText(b.combo, *b.member);
    }
}

void CSettingsDlg::LoadLocationOptions() {
    UpdateData(true);
    CGlobalSettings &s = g_GlobalSettings;
    m_strLongDeg = s.GetLongitudeHH();
    m_strLongMin = s.GetLongitudeMM();
    m_strLatDeg = s.GetLatitudeHH();
    m_strLatMin = s.GetLatitudeMM();
    m_strZoneHours = s.GetTimeZoneHH();
    m_strZoneMinutes = s.GetTimeZoneMM();
    m_strCityText = s.GetCity();

    m_cmbLongDir->setCurrentIndex(s.GetLongitudeZone() == QLatin1String("E") ? 0 : 1);
    m_cmbLatDir->setCurrentIndex(s.GetLatitudeZone() == QLatin1String("N") ? 0 : 1);
    m_cmbZoneDir->setCurrentIndex(s.GetTimeZoneZone() == QLatin1String("E") ? 0 : 1);

    const int ayanamsha = BoundedAtoi(s.GetAyanamsha());
    m_cmbAyanamsha->setCurrentIndex(ayanamsha >= 0 && ayanamsha < m_cmbAyanamsha->count()
                                        ? ayanamsha
                                        : -1);
    // The interval the main window uses, or the nearest the list offers.
    m_strStoredTimeOut = s.GetTimeOut();
    m_bRefreshPicked = false;
    m_cmbRefresh->setCurrentIndex(
        std::min(RefreshIntervalSeconds(m_strStoredTimeOut), kMaxRefreshSeconds) - kMinRefreshSeconds);

    m_bDST = s.GetDST() == QLatin1String("YES");
    UpdateData(false);
}

void CSettingsDlg::SaveLocationOptions() {
    UpdateData(true);
    CGlobalSettings &s = g_GlobalSettings;
    s.m_strLongitudeHH = m_strLongDeg;
    s.m_strLongitudeMM = m_strLongMin;
    s.m_strLatitudeHH = m_strLatDeg;
    s.m_strLatitudeMM = m_strLatMin;
    s.m_strTimeZoneHH = m_strZoneHours;
    s.m_strTimeZoneMM = m_strZoneMinutes;
    s.m_strCity = m_strCityText;
    s.m_strAyanamsha = QString::asprintf("%d", m_cmbAyanamsha->currentIndex());
    // A stored interval the list does not offer stays as it is, unless the
    // user picked an entry: the list only shows the nearest one.
    const int stored = BoundedAtoi(m_strStoredTimeOut);
    if (m_bRefreshPicked || (stored >= kMinRefreshSeconds && stored <= kMaxRefreshSeconds))
        s.m_strTimeOut = QString::asprintf(
            "%d", std::clamp(m_cmbRefresh->currentIndex() + kMinRefreshSeconds, kMinRefreshSeconds,
                             kMaxRefreshSeconds));
    else
        s.m_strTimeOut = m_strStoredTimeOut;
    s.m_strLongitudeZone = m_strLongDir;
    s.m_strLatitudeZone = m_strLatDir;
    s.m_strTimeZoneZone = m_strZoneDir;
    s.m_strDST = m_bDST ? QStringLiteral("YES") : QStringLiteral("NO");
    s.m_strISDefault = QStringLiteral("YES");
    s.m_bLoaded = true;
    SaveSettings(s);
}

void CSettingsDlg::OnBnClickedOk() {
    // A save that fails is reported; the new values stay in effect for this
    // run and the dialog ends as OK asked.
    SaveReportingErrors([this] { SaveLocationOptions(); });
    OnOK();
}

void CSettingsDlg::OnOK() {
    UpdateData(true);
    done(IDOK);
}

void CSettingsDlg::OnSelchangeRefresh() { m_bRefreshPicked = true; }

void CSettingsDlg::OnSearch() {
    UpdateData(true);
    CAtlasUtil atlas;
    const QString result = atlas.QueryLocations(m_strCityText);
    // Any text at all holds a row for the tokenizer.
    if (result.isEmpty()) {
        AfxMessageBox(QStringLiteral("No such location in DB"), MB_OK);
        return;
    }
    QStringList places;
    for (const QString &row : location::ResultRows(result))
        places << location::PlaceName(row);
    // The whole list in one insertion, not one model update per place.
    m_cmbCity->clear();
    m_cmbCity->addItems(places);
    // Adding to an empty list selects its first item; the user is to see the
    // places with an empty text box.
    m_cmbCity->setCurrentIndex(-1);
    m_cmbCity->clearEditText();
    m_strQueryResult = result;
    UpdateData(true);
    m_cmbCity->update();
    m_cmbCity->showPopup();
    // The first place is the current row of the open list, so that Enter
    // picks it; the text box stays empty until a place is picked.
    m_cmbCity->view()->setCurrentIndex(
        m_cmbCity->model()->index(0, m_cmbCity->modelColumn(), m_cmbCity->rootModelIndex()));
}

void CSettingsDlg::OnSelchangeCity() {
    UpdateData(true);
    if (m_strQueryResult.isEmpty())
        return;
    const int position = m_cmbCity->currentIndex();
    const location::PlaceFields place =
        location::ParseLocationRow(location::LocationRowAt(m_strQueryResult, position));
    m_strZoneDir = place.zoneDir;
    m_strZoneHours = place.zoneHours;
    m_strZoneMinutes = place.zoneMinutes;
    m_strLatDir = place.latDir;
    m_strLatDeg = place.latDeg;
    m_strLatMin = place.latMin;
    m_strLongDir = place.longDir;
    m_strLongDeg = place.longDeg;
    m_strLongMin = place.longMin;
    m_strCityText = place.city;
    UpdateData(false);
}
