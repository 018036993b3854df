// The location settings dialog on the offscreen platform: the parsing of a
// chosen place, the fields as the stored settings open them, the search over
// a small atlas fixture, and what OK and Cancel leave in the settings.
#include "ControlIds.h"
#include "CGlobalSettings.h"
#include "CSettingsDlg.h"
#include "ComError.h"
#include "Jet4Writer.h"
#include "MessageBox.h"
#include "QtTestMain.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <swephexp.h>

namespace {

using namespace settingsdlg;

class SettingsDlgTest : public DialogTest {
protected:
    // Every case starts from the first-run settings; a case changes what it needs.
    void SetUp() override {
        DialogTest::SetUp();
        g_GlobalSettings.SetDefaults();
    }

    static void WriteAtlas(const std::vector<jet4::Row> &cities) {
        jet4::Table cityTable{"Cities",
                              {{"City", jet4::ColumnType::Text},
                               {"Country", jet4::ColumnType::Text, 10},
                               {"Latitude", jet4::ColumnType::Text, 10},
                               {"Longitude", jet4::ColumnType::Text, 10},
                               {"TimeZone", jet4::ColumnType::Double}},
                              cities};
        jet4::Table countries{"Countries",
                              {{"CountryCode", jet4::ColumnType::Text, 10},
                               {"CountryName", jet4::ColumnType::Text}},
                              {{std::string("IN"), std::string("India")},
                               {std::string("CN"), std::string("China")},
                               {std::string("US"), std::string("United States")}}};
        std::filesystem::create_directory("Atlas");
        jet4::Write("Atlas/Locations.mdb", {cityTable, countries});
    }

    static void WriteDefaultAtlas() {
        WriteAtlas({
            {std::string("Chennai"), std::string("IN"), std::string("13N05"),
             std::string("80E17"), 5.5},
            {std::string("Chengdu"), std::string("CN"), std::string("30N40"),
             std::string("104E04"), 8.0},
            {std::string("Bangalore"), std::string("IN"), std::string("12N59"),
             std::string("77E35"), 5.5},
            {std::string("Seattle"), std::string("US"), std::string("47N36"),
             std::string("122W20"), -8.0},
        });
    }

    static QString Edit(const QWidget &dlg, int id) { return Control<QLineEdit>(dlg, id)->text(); }
    static QComboBox *Combo(const QWidget &dlg, int id) { return Control<QComboBox>(dlg, id); }
    static QString ComboText(const QWidget &dlg, int id) { return Combo(dlg, id)->currentText(); }
    // What a field shows: an edit's text or a list's current text.
    static QString Shown(const QWidget &dlg, int id) {
        if (const auto *edit = dlg.findChild<QLineEdit *>(QString::number(id))) return edit->text();
        return ComboText(dlg, id);
    }
    struct FieldText {
        int id;
        const char *text;
    };
    // Checks the place fields against a table of what each must show.
    static void ExpectFields(const QWidget &dlg, const std::vector<FieldText> &fields) {
        for (const FieldText &f : fields)
            EXPECT_EQ(Shown(dlg, f.id), QString::fromUtf8(f.text)) << "control " << f.id;
    }
    // Types text into the place box and searches it; the opened list is closed.
    static void Search(CSettingsDlg &dlg, const QString &text) {
        Combo(dlg, IDC_CITY)->setEditText(text);
        dlg.OnSearch();
        Combo(dlg, IDC_CITY)->hidePopup();
    }
    // The user's choice of the place at position p.
    static void Choose(CSettingsDlg &dlg, int p) {
        Combo(dlg, IDC_CITY)->setCurrentIndex(p);
        emit Combo(dlg, IDC_CITY)->activated(p);
    }
    static void ClickOk(CSettingsDlg &dlg) {
        QTest::mouseClick(Control<QPushButton>(dlg, IDOK), Qt::LeftButton);
    }
};

// The position the user picks is the sidereal mode the window hands to Swiss
// Ephemeris (0: tropical), so each listed name must be Swiss Ephemeris' own
// name of the mode at its position, as the user reads it: letters only, and
// "J.N. Bhasin" listed by the surname.
TEST_F(SettingsDlgTest, EachAyanamshaListedNamesTheModeItsPositionSelects) {
    const auto letters = [](const QString &name) {
        QString kept;
        for (const QChar c : name)
            if (c.isLetter()) kept += c.toLower();
        return kept;
    };
    CSettingsDlg dlg;
    dlg.show();
    QComboBox *list = Combo(dlg, IDC_AYANAMSHA);
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Sayana/Tropical"));
    for (int mode = 1; mode < list->count(); ++mode) {
        const QString own = letters(QString::fromLatin1(swe_get_ayanamsa_name(mode)));
        const QString listed = letters(list->itemText(mode));
        EXPECT_TRUE(!listed.isEmpty() && own.endsWith(listed))
            << "position " << mode << " lists \"" << list->itemText(mode).toStdString()
            << "\", Swiss Ephemeris names the mode \"" << swe_get_ayanamsa_name(mode) << "\"";
    }
}

TEST_F(SettingsDlgTest, OpensOnTheDefaults) {
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Settings...."));
    ExpectFields(dlg, {{IDC_LONG_DEG, "77"},
                       {IDC_LONG_MIN, "35"},
                       {IDC_LONG_DIR, "E"},
                       {IDC_LAT_DEG, "12"},
                       {IDC_LAT_MIN, "59"},
                       {IDC_LAT_DIR, "N"},
                       {IDC_ZONE_HOURS, "5"},
                       {IDC_ZONE_MINUTES, "30"},
                       {IDC_ZONE_DIR, "E"},
                       {IDC_AYANAMSHA, "Lahiri"},
                       {IDC_REFRESH, "1"},
                       {IDC_CITY, "Bangalore, India"}});
    EXPECT_FALSE(Control<QCheckBox>(dlg, IDC_DST)->isChecked());
    EXPECT_EQ(Combo(dlg, IDC_CITY)->count(), 0);

    // The lists as OnInitDialog fills them.
    EXPECT_EQ(Combo(dlg, IDC_LONG_DIR)->count(), 2);
    EXPECT_EQ(Combo(dlg, IDC_LAT_DIR)->itemText(1), QStringLiteral("S"));
    EXPECT_EQ(Combo(dlg, IDC_AYANAMSHA)->count(), 9);
    ASSERT_EQ(Combo(dlg, IDC_REFRESH)->count(), 60);
    EXPECT_EQ(Combo(dlg, IDC_REFRESH)->itemText(59), QStringLiteral("60"));
    EXPECT_TRUE(Combo(dlg, IDC_CITY)->isEditable());
    EXPECT_FALSE(Combo(dlg, IDC_AYANAMSHA)->isEditable());
    const auto *help = dlg.findChild<QLabel *>(QStringLiteral("helpText"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("If you are not sure about the coordiates")));
    EXPECT_TRUE(help->text().endsWith(QStringLiteral("manually...\n\nhttps://www.geonames.org/")));
    EXPECT_TRUE(Control<QPushButton>(dlg, IDOK)->isDefault());
    EXPECT_TRUE(SaveScreenshot(dlg, QStringLiteral("settings_dialog")));
}

// A stored list setting selects its item by position and OK stores the
// position selected; what lies outside the list selects as the list allows,
// and an interval the list does not offer is stored back as it was.
TEST_F(SettingsDlgTest, StoredListSettingsSelectAndSaveByPosition) {
    struct StoredListCase {
        int id;
        QString CGlobalSettings::*member;
        const char *stored;
        int expectedIndex;       // -1: no selection
        const char *savedValue;  // what OK stores
    };
    const StoredListCase cases[] = {
        // The refresh interval: 1 to 60 seconds; anything else shows the
        // nearest and, untouched, is stored back unchanged.
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "0", 0, "0"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "-4", 0, "-4"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "x", 0, "x"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "", 0, ""},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "1", 0, "1"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "7", 6, "7"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, " 07s", 6, "7"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "60", 59, "60"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "61", 59, "61"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "120", 59, "120"},
        {IDC_REFRESH, &CGlobalSettings::m_strTimeOut, "99999999999", 59, "99999999999"},
        // The ayanamsha: its position, nothing selected outside the list.
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "0", 0, "0"},
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "1", 1, "1"},
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "8", 8, "8"},
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "x", 0, "0"},
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "9", -1, "-1"},
        {IDC_AYANAMSHA, &CGlobalSettings::m_strAyanamsha, "-1", -1, "-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << ", stored \"" << c.stored << "\"");
        g_GlobalSettings.SetDefaults();
        g_GlobalSettings.*c.member = QString::fromLatin1(c.stored);
        CSettingsDlg dlg;
        dlg.show();
        EXPECT_EQ(Combo(dlg, c.id)->currentIndex(), c.expectedIndex);
        ClickOk(dlg);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(g_GlobalSettings.*c.member, QLatin1String(c.savedValue));
    }
}

// A refresh interval the user picks is stored, also the entry shown for a
// stored interval the list does not offer, and also after a change of place.
TEST_F(SettingsDlgTest, APickedRefreshIntervalIsStored) {
    enum class Pick { Up, ListShown, ListFirst, None };
    struct PickCase {
        const char *stored;
        Pick pick;
        const char *saved;
    };
    const PickCase cases[] = {
        {"120", Pick::Up, "59"},      {"120", Pick::ListShown, "60"},
        {"120", Pick::ListFirst, "1"}, {"0", Pick::ListShown, "1"},
        {"7", Pick::Up, "6"},         {"120", Pick::None, "120"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "stored \"" << c.stored << "\", pick " << int(c.pick));
        g_GlobalSettings.SetDefaults();
        g_GlobalSettings.m_strTimeOut = QString::fromLatin1(c.stored);
        CSettingsDlg dlg;
        dlg.show();
        QComboBox *list = Combo(dlg, IDC_REFRESH);
        // What a user who only changes the place does.
        Combo(dlg, IDC_CITY)->setEditText(QStringLiteral("Elsewhere"));
        if (c.pick == Pick::Up) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Up);
        } else if (c.pick != Pick::None) {
            // Through the open list, with Enter on the entry.
            list->showPopup();
            QAbstractItemView *view = list->view();
            view->setCurrentIndex(view->model()->index(c.pick == Pick::ListFirst ? 0 : list->currentIndex(), 0));
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_FALSE(view->isVisible());
        }
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QLatin1String(c.saved));
        EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Elsewhere"));
        CGlobalSettings reread;
        LoadSettings(reread);
        EXPECT_EQ(reread.m_strTimeOut, QLatin1String(c.saved));
    }
}

TEST_F(SettingsDlgTest, DirectionsAndDaylightSavingCompareExactly) {
    g_GlobalSettings.m_strLongitudeZone = QStringLiteral("e");
    g_GlobalSettings.m_strLatitudeZone = QStringLiteral("North");
    g_GlobalSettings.m_strTimeZoneZone = QStringLiteral("W");
    g_GlobalSettings.m_strDST = QStringLiteral("yes");
    {
        CSettingsDlg dlg;
        dlg.show();
        EXPECT_EQ(ComboText(dlg, IDC_LONG_DIR), QStringLiteral("W"));
        EXPECT_EQ(ComboText(dlg, IDC_LAT_DIR), QStringLiteral("S"));
        EXPECT_EQ(ComboText(dlg, IDC_ZONE_DIR), QStringLiteral("W"));
        EXPECT_FALSE(Control<QCheckBox>(dlg, IDC_DST)->isChecked());
    }
    g_GlobalSettings.m_strDST = QStringLiteral("YES");
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_TRUE(Control<QCheckBox>(dlg, IDC_DST)->isChecked());
    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strDST, QStringLiteral("YES"));
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeZone, QStringLiteral("W"));
}

TEST_F(SettingsDlgTest, OkStoresTypedTextsUncheckedAndSavesTheFile) {
    g_GlobalSettings.m_bLoaded = false;
    g_GlobalSettings.m_strISDefault = QStringLiteral("NO");
    CSettingsDlg dlg;
    dlg.show();
    auto *degrees = Control<QLineEdit>(dlg, IDC_LONG_DEG);
    degrees->clear();
    QTest::keyClicks(degrees, QStringLiteral("999"));
    Control<QLineEdit>(dlg, IDC_ZONE_HOURS)->clear();
    Control<QLineEdit>(dlg, IDC_ZONE_MINUTES)->setText(QStringLiteral("x"));
    Combo(dlg, IDC_CITY)->setEditText(QStringLiteral("My Place"));
    QTest::mouseClick(Control<QCheckBox>(dlg, IDC_DST), Qt::LeftButton);
    Combo(dlg, IDC_AYANAMSHA)->setCurrentIndex(3);
    Combo(dlg, IDC_REFRESH)->setCurrentIndex(9);
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(dlg.isHidden());

    EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("999"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneHH, QString());
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneMM, QStringLiteral("x"));
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("My Place"));
    EXPECT_EQ(g_GlobalSettings.m_strDST, QStringLiteral("YES"));
    EXPECT_EQ(g_GlobalSettings.m_strAyanamsha, QStringLiteral("3"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QStringLiteral("10"));
    EXPECT_EQ(g_GlobalSettings.m_strISDefault, QStringLiteral("YES"));
    EXPECT_TRUE(g_GlobalSettings.m_bLoaded);

    CGlobalSettings reread;
    LoadSettings(reread);
    EXPECT_TRUE(reread.m_bLoaded);
    EXPECT_EQ(reread.m_strLongitudeHH, QStringLiteral("999"));
    EXPECT_EQ(reread.m_strCity, QStringLiteral("My Place"));
    EXPECT_EQ(reread.m_strTimeOut, QStringLiteral("10"));
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(SettingsDlgTest, CancelEscAndCloseWriteNothing) {
    const auto check = [this](const char *how) {
        EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("77")) << how;
        EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Bangalore, India")) << how;
        EXPECT_FALSE(QFile::exists(QStringLiteral("Tevrin.settings"))) << how;
    };
    for (int how = 0; how < 3; ++how) {
        CSettingsDlg dlg;
        dlg.show();
        Control<QLineEdit>(dlg, IDC_LONG_DEG)->setText(QStringLiteral("1"));
        Combo(dlg, IDC_CITY)->setEditText(QStringLiteral("Elsewhere"));
        if (how == 0)
            QTest::mouseClick(Control<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(Control<QLineEdit>(dlg, IDC_LONG_DEG), Qt::Key_Escape);
        else
            dlg.close();
        EXPECT_EQ(dlg.result(), IDCANCEL) << how;
        check(how == 0 ? "Cancel" : how == 1 ? "Esc" : "close");
    }
}

TEST_F(SettingsDlgTest, EnterInAFieldActsAsOk) {
    CSettingsDlg dlg;
    dlg.show();
    auto *minutes = Control<QLineEdit>(dlg, IDC_LAT_MIN);
    minutes->setText(QStringLiteral("1"));
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_GlobalSettings.m_strLatitudeMM, QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("Tevrin.settings")));
}

TEST_F(SettingsDlgTest, EnterInThePlaceBoxActsAsOk) {
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, IDC_CITY);
    city->setEditText(QStringLiteral("Typed Place"));
    QTest::keyClick(city->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Typed Place"));
    EXPECT_EQ(city->count(), 0);  // typing adds no item
}

TEST_F(SettingsDlgTest, TypingLimitsBindTypingOnly) {
    g_GlobalSettings.m_strLongitudeHH = QStringLiteral("12345");
    g_GlobalSettings.m_strLatitudeMM = QStringLiteral("a59");
    CSettingsDlg dlg;
    dlg.show();
    // Texts set by the program are shown whole, beyond the limits.
    EXPECT_EQ(Edit(dlg, IDC_LONG_DEG), QStringLiteral("12345"));
    EXPECT_EQ(Edit(dlg, IDC_LAT_MIN), QStringLiteral("a59"));

    struct TypingCase {
        int id;
        const char *typed;
        const char *shown;
    };
    const TypingCase cases[] = {
        {IDC_LONG_DEG, "1a2b34", "123"},  // digits only, three of them
        {IDC_LONG_MIN, "abc", "ab"},      // two characters, any kind
        {IDC_LAT_DEG, "-123", "-12"},    // three characters, a sign allowed
        {IDC_LAT_MIN, "123", "12"},
        {IDC_ZONE_HOURS, "5.5", "5."},
        {IDC_ZONE_MINUTES, "300", "30"},
    };
    for (const auto &c : cases) {
        auto *edit = Control<QLineEdit>(dlg, c.id);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.id;
    }
}

// The place box's limit of 255 characters binds typing only: a longer
// stored City is shown and saved whole, and never searched for.
TEST_F(SettingsDlgTest, StoredCityBeyondTheTypingLimitIsKeptWholeAndNotSearched) {
    WriteDefaultAtlas();
    // Searched for, "Chen" and any run of characters would find two places.
    const QString stored = QStringLiteral("Chen") + QString(301, u'%');
    ASSERT_EQ(stored.size(), 305);
    g_GlobalSettings.SetDefaults();
    g_GlobalSettings.m_strCity = stored;
    {
        CSettingsDlg dlg;
        dlg.show();
        auto *city = Combo(dlg, IDC_CITY);
        EXPECT_EQ(city->currentText(), stored);
        QTest::mouseClick(Control<QPushButton>(dlg, IDC_SEARCH), Qt::LeftButton);
        city->hidePopup();
        EXPECT_EQ(m_boxes, QStringList({QStringLiteral("No such location in DB")}));
        EXPECT_EQ(city->count(), 0);
        ClickOk(dlg);
        EXPECT_EQ(dlg.result(), IDOK);
    }
    EXPECT_EQ(g_GlobalSettings.m_strCity, stored);
    CGlobalSettings reread;
    LoadSettings(reread);
    EXPECT_EQ(reread.m_strCity, stored);

    // Typing stops at 255 characters.
    CSettingsDlg dlg;
    dlg.show();
    QLineEdit *edit = Combo(dlg, IDC_CITY)->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QString(300, u'a'));
    EXPECT_EQ(edit->text(), QString(255, u'a'));
}

TEST_F(SettingsDlgTest, SearchListsPlacesAndAChoiceFillsTheFields) {
    WriteDefaultAtlas();
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, IDC_CITY);
    Control<QLineEdit>(dlg, IDC_LONG_MIN)->setText(QStringLiteral("44"));
    city->setEditText(QStringLiteral("Chen"));
    QTest::mouseClick(Control<QPushButton>(dlg, IDC_SEARCH), Qt::LeftButton);
    city->hidePopup();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(city->count(), 2);
    EXPECT_EQ(city->itemText(0), QStringLiteral("Chengdu, China"));
    EXPECT_EQ(city->itemText(1), QStringLiteral("Chennai, India"));
    EXPECT_EQ(city->currentText(), QString());
    EXPECT_EQ(dlg.m_strQueryResult,
              QStringLiteral("Chengdu#China#30N40#104E04#8^Chennai#India#13N05#80E17#5.5^"));
    // The search changed no other field.
    EXPECT_EQ(Edit(dlg, IDC_LONG_MIN), QStringLiteral("44"));

    // The user picks the second place.
    Choose(dlg, 1);
    ExpectFields(dlg, {{IDC_CITY, "Chennai, India"},
                       {IDC_LONG_DEG, "80"},
                       {IDC_LONG_MIN, "17"},
                       {IDC_LONG_DIR, "E"},
                       {IDC_LAT_DEG, "13"},
                       {IDC_LAT_MIN, "05"},
                       {IDC_LAT_DIR, "N"},
                       {IDC_ZONE_HOURS, "05"},
                       {IDC_ZONE_MINUTES, "30"},
                       {IDC_ZONE_DIR, "E"}});

    // The first place after it; fields the user changed elsewhere survive.
    QTest::mouseClick(Control<QCheckBox>(dlg, IDC_DST), Qt::LeftButton);
    Choose(dlg, 0);
    EXPECT_EQ(city->currentText(), QStringLiteral("Chengdu, China"));
    EXPECT_EQ(Edit(dlg, IDC_LONG_DEG), QStringLiteral("104"));
    EXPECT_EQ(Edit(dlg, IDC_ZONE_HOURS), QStringLiteral("08"));
    EXPECT_TRUE(Control<QCheckBox>(dlg, IDC_DST)->isChecked());

    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Chengdu, China"));
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("104"));
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeMM, QStringLiteral("04"));
    EXPECT_EQ(g_GlobalSettings.m_strLatitudeHH, QStringLiteral("30"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneHH, QStringLiteral("08"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneMM, QStringLiteral("00"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneZone, QStringLiteral("E"));
    EXPECT_EQ(g_GlobalSettings.m_strDST, QStringLiteral("YES"));
}

// The list a search opens, with the user's next key or click, delivered as the
// window system delivers them: keys to the open list, clicks to the dialog's
// window, which hands them to the open list first. Enter picks the first
// place; a click outside the list closes it and acts where it lands, except
// on the place box's own button, which only closes it.
TEST_F(SettingsDlgTest, TheListASearchOpensTakesEnterAndTheClickThatClosesIt) {
    struct ListCase {
        const char *name;
        std::function<void(CSettingsDlg &)> act;
        std::function<void(CSettingsDlg &)> check;
        bool ends;
    };
    const auto clickOn = [](int id, bool atLeftEdge) {
        return [id, atLeftEdge](CSettingsDlg &dlg) {
            auto *target = dlg.findChild<QWidget *>(QString::number(id));
            ASSERT_NE(target, nullptr) << id;
            // The left edge holds a check box's indicator, the right edge a
            // list's button.
            const QPoint at(atLeftEdge ? 5 : target->width() - 4, target->height() / 2);
            QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, target->mapTo(&dlg, at));
        };
    };
    const ListCase cases[] = {
        {"Enter",
         [](CSettingsDlg &dlg) { QTest::keyClick(Combo(dlg, IDC_CITY)->view(), Qt::Key_Return); },
         [](CSettingsDlg &dlg) {
             ExpectFields(dlg, {{IDC_CITY, "Chengdu, China"}, {IDC_LONG_DEG, "104"}, {IDC_ZONE_HOURS, "08"}});
         },
         false},
        {"click on the daylight-saving box", clickOn(IDC_DST, true),
         [](CSettingsDlg &dlg) {
             EXPECT_TRUE(Control<QCheckBox>(dlg, IDC_DST)->isChecked());
             ExpectFields(dlg, {{IDC_CITY, ""}, {IDC_LONG_DEG, "77"}});
         },
         false},
        {"click into the latitude minutes", clickOn(IDC_LAT_MIN, true),
         [](CSettingsDlg &dlg) {
             auto *minutes = Control<QLineEdit>(dlg, IDC_LAT_MIN);
             EXPECT_TRUE(QTest::qWaitFor([minutes] { return minutes->hasFocus(); }, 1000));
         },
         false},
        {"click on Cancel", clickOn(IDCANCEL, true), [](CSettingsDlg &) {}, true},
        {"click on the place box's button", clickOn(IDC_CITY, false),
         [](CSettingsDlg &dlg) {
             EXPECT_EQ(Combo(dlg, IDC_CITY)->count(), 2);
             ExpectFields(dlg, {{IDC_CITY, ""}, {IDC_LONG_DEG, "77"}});
         },
         false},
    };
    WriteDefaultAtlas();
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_GlobalSettings.SetDefaults();
        CSettingsDlg dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto *city = Combo(dlg, IDC_CITY);
        // Twice: the list of a second search starts as the first.
        for (int search = 0; search < 2; ++search) {
            if (search > 0)
                QTest::keyClick(city->view(), Qt::Key_Escape);
            city->setEditText(QStringLiteral("Chen"));
            dlg.OnSearch();
        }
        ASSERT_TRUE(city->view()->isVisible());
        ASSERT_EQ(city->count(), 2);
        // The first place is the current row, and shown as such.
        EXPECT_EQ(city->view()->currentIndex().row(), 0);
        EXPECT_TRUE(city->view()->selectionModel()->isSelected(city->model()->index(0, 0)));
        EXPECT_EQ(city->currentText(), QString());  // nothing picked yet
        c.act(dlg);
        EXPECT_FALSE(city->view()->isVisible());
        EXPECT_EQ(dlg.isVisible(), !c.ends);
        EXPECT_EQ(dlg.result(), c.ends ? IDCANCEL : 0);
        c.check(dlg);
        EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('|')).toStdString();
    }
}

// A search, perhaps a choice from its list, then OK: what the fields show and
// what OK stores. A place west or south takes its letters; OK after a search
// without a choice stores the empty place text and keeps the coordinates.
TEST_F(SettingsDlgTest, SearchChoiceAndOkStoreThePlaceChosen) {
    struct Stored {
        QString CGlobalSettings::*member;
        const char *value;
    };
    struct SearchCase {
        const char *typed;
        int found;
        int chosen;  // -1: none
        std::vector<FieldText> shown;
        std::vector<Stored> stored;
    };
    const SearchCase cases[] = {
        {"sea", 1, 0,
         {{IDC_LONG_DIR, "W"}, {IDC_LONG_DEG, "122"}, {IDC_ZONE_DIR, "W"}, {IDC_ZONE_HOURS, "08"}},
         {{&CGlobalSettings::m_strLongitudeZone, "W"},
          {&CGlobalSettings::m_strTimeZoneZone, "W"},
          {&CGlobalSettings::m_strCity, "Seattle, United States"}}},
        {"Ban", 1, -1,
         {{IDC_LONG_DEG, "77"}},
         {{&CGlobalSettings::m_strCity, ""}, {&CGlobalSettings::m_strLongitudeHH, "77"}}},
    };
    WriteDefaultAtlas();
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "search \"" << c.typed << "\", choice " << c.chosen);
        g_GlobalSettings.SetDefaults();
        CSettingsDlg dlg;
        dlg.show();
        Search(dlg, QString::fromLatin1(c.typed));
        ASSERT_EQ(Combo(dlg, IDC_CITY)->count(), c.found);
        if (c.chosen >= 0) Choose(dlg, c.chosen);
        ExpectFields(dlg, c.shown);
        ClickOk(dlg);
        for (const Stored &v : c.stored)
            EXPECT_EQ(g_GlobalSettings.*v.member, QString::fromUtf8(v.value));
    }
}

TEST_F(SettingsDlgTest, ASearchThatFindsNothingChangesNothing) {
    WriteDefaultAtlas();
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, IDC_CITY);
    Search(dlg, QStringLiteral("Chen"));
    const QString kept = dlg.m_strQueryResult;
    ASSERT_EQ(city->count(), 2);

    // The full text of the default place is matched against the city alone.
    city->setEditText(QStringLiteral("Bangalore, India"));
    dlg.OnSearch();
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("No such location in DB")});
    EXPECT_EQ(city->count(), 2);
    EXPECT_EQ(city->currentText(), QStringLiteral("Bangalore, India"));
    EXPECT_EQ(dlg.m_strQueryResult, kept);
}

TEST_F(SettingsDlgTest, AMissingAtlasReportsAndFindsNothing) {
    CSettingsDlg dlg;
    dlg.show();
    Combo(dlg, IDC_CITY)->setEditText(QStringLiteral("Chen"));
    dlg.OnSearch();
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("Error in querying the location DB::")));
    EXPECT_EQ(m_boxes[1], QStringLiteral("No such location in DB"));
    EXPECT_EQ(Combo(dlg, IDC_CITY)->count(), 0);
}

TEST_F(SettingsDlgTest, ChoosingWithoutAKeptResultDoesNothing) {
    CSettingsDlg dlg;
    dlg.show();
    Combo(dlg, IDC_CITY)->addItem(QStringLiteral("Typed, Nowhere"));
    emit Combo(dlg, IDC_CITY)->activated(0);
    EXPECT_EQ(Edit(dlg, IDC_LONG_DEG), QStringLiteral("77"));
    EXPECT_EQ(ComboText(dlg, IDC_ZONE_DIR), QStringLiteral("E"));
}

TEST_F(SettingsDlgTest, AFailingSaveIsReportedAndTheDialogEnds) {
    // A directory where the settings file should be: the save cannot replace it.
    std::filesystem::create_directory("Tevrin.settings");
    CSettingsDlg dlg;
    dlg.show();
    Control<QLineEdit>(dlg, IDC_LONG_DEG)->setText(QStringLiteral("80"));
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), IDOK);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("COM ERROR "))) << m_boxes[0].toStdString();
    EXPECT_GT(m_boxes[0].size(), QStringLiteral("COM ERROR ").size());
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("80"));
    EXPECT_TRUE(std::filesystem::is_directory("Tevrin.settings"));
}

}  // namespace

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
