// The location settings dialog on the offscreen platform: the parsing of a
// chosen place, the fields as the stored settings open them, the search over
// a small atlas fixture, and what OK and Cancel leave in the settings.
#include "CGlobalSettings.h"
#include "CSettingsDlg.h"
#include "CToken.h"
#include "ComError.h"
#include "Jet4Writer.h"
#include "MessageBox.h"
#include "QtTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

class SettingsDlgTest : public DialogTest {
protected:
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
    // Types text into the place box and searches it; the opened list is closed.
    static void Search(CSettingsDlg &dlg, const QString &text) {
        Combo(dlg, 1072)->setEditText(text);
        dlg.OnSearch();
        Combo(dlg, 1072)->hidePopup();
    }
    // The user's choice of the place at position p.
    static void Choose(CSettingsDlg &dlg, int p) {
        Combo(dlg, 1072)->setCurrentIndex(p);
        emit Combo(dlg, 1072)->activated(p);
    }
    static void ClickOk(CSettingsDlg &dlg) {
        QTest::mouseClick(Control<QPushButton>(dlg, IDOK), Qt::LeftButton);
    }
};

struct ZoneCase {
    const char *token;
    const char *dir;
    const char *hours;
    const char *minutes;
};

TEST(LocationParsing, TimeZoneTruncatesAndSignsTheMagnitude) {
    const ZoneCase cases[] = {
        {"5.5", "E", "05", "30"},  {"-3.5", "W", "03", "30"}, {"0", "E", "00", "00"},
        {"-0.5", "W", "00", "30"}, {"5.75", "E", "05", "45"}, {"5.999", "E", "05", "59"},
        {"", "E", "00", "00"},     {"12.75", "E", "12", "45"}, {" 9.5x", "E", "09", "30"},
        // Unreadable or absurd numbers never overflow.
        {"nan", "E", "00", "00"},  {"1e400", "E", "00", "00"},
    };
    for (const auto &c : cases) {
        QString dir, hours, minutes;
        location::ParseTimeZone(QString::fromLatin1(c.token), dir, hours, minutes);
        EXPECT_EQ(dir, QLatin1String(c.dir)) << c.token;
        EXPECT_EQ(hours, QLatin1String(c.hours)) << c.token;
        EXPECT_EQ(minutes, QLatin1String(c.minutes)) << c.token;
    }
    QString dir, hours, minutes;
    location::ParseTimeZone(QStringLiteral("-1e300"), dir, hours, minutes);
    EXPECT_EQ(dir, QLatin1String("W"));
    EXPECT_FALSE(hours.isEmpty());
}

struct AngleCase {
    const char *token;
    char positive;
    char negative;
    const char *dir;
    const char *degrees;
    const char *minutes;
};

TEST(LocationParsing, AngleSplitsAtTheFirstDirectionLetter) {
    const AngleCase cases[] = {
        {"12N59", 'N', 'S', "N", "12", "59"}, {"9N5", 'N', 'S', "N", "09", "05"},
        {"33S52", 'N', 'S', "S", "33", "52"}, {"", 'N', 'S', "S", "00", "00"},
        {"12n59", 'N', 'S', "S", "00", "12"}, {"77E35", 'E', 'W', "E", "77", "35"},
        {"122W25", 'E', 'W', "W", "122", "25"}, {"", 'E', 'W', "W", "00", "00"},
        // A letter twice splits at its first occurrence; "N" wins over "S".
        {"12N5N9", 'N', 'S', "N", "12", "05"}, {"1S2N3", 'N', 'S', "N", "01", "03"},
        {"3W4W", 'E', 'W', "W", "03", "04"},
    };
    for (const auto &c : cases) {
        QString dir, degrees, minutes;
        location::ParseAngle(QString::fromLatin1(c.token), QLatin1Char(c.positive),
                             QLatin1Char(c.negative), dir, degrees, minutes);
        EXPECT_EQ(dir, QLatin1String(c.dir)) << c.token;
        EXPECT_EQ(degrees, QLatin1String(c.degrees)) << c.token;
        EXPECT_EQ(minutes, QLatin1String(c.minutes)) << c.token;
    }
}

TEST(LocationParsing, ResultRowsAreTheRowsTheTokenizerHandsOut) {
    // The tokenizer, slow on a long result, is the reference for the rows.
    const char *results[] = {
        "",          "   ",         "^",          "^^",        "a",        "a^",
        "a^b",       " a ^  b^ ",   "a^^b^",      "a^ ^b",     "\t a#1 ^\n b#2 ^c#3",
        "x^\u00a0y", "  lead^trail  ",
    };
    for (const char *text : results) {
        const QString result = QString::fromUtf8(text);
        CToken reference(result, QStringLiteral("^"));
        QStringList expected;
        while (reference.HasMoreTokens())
            expected << reference.GetNextToken();
        EXPECT_EQ(location::ResultRows(result), expected) << text;
    }
    // The whole atlas in one result, with a row at its far end.
    QString large;
    for (int i = 0; i < 30000; ++i)
        large += QStringLiteral("Place%1#Country#12N59#77E35#5.5^").arg(i);
    const QStringList rows = location::ResultRows(large);
    ASSERT_EQ(rows.size(), 30000);
    EXPECT_EQ(rows.last(), QStringLiteral("Place29999#Country#12N59#77E35#5.5"));
    EXPECT_EQ(location::LocationRowAt(large, 29999), rows.last());
}

TEST(LocationParsing, RowsAndFields) {
    const QString result = QStringLiteral("Bangalore#India#12N59#77E35#5.5^Seattle#United "
                                          "States#47N36#122W20#-8^Short#^");
    EXPECT_EQ(location::LocationRowAt(result, 0), QStringLiteral("Bangalore#India#12N59#77E35#5.5"));
    EXPECT_EQ(location::LocationRowAt(result, 2), QStringLiteral("Short#"));
    EXPECT_EQ(location::LocationRowAt(result, 3), QString());
    EXPECT_EQ(location::LocationRowAt(result, -1), QString());

    const location::PlaceFields seattle = location::ParseLocationRow(location::LocationRowAt(result, 1));
    EXPECT_EQ(seattle.city, QStringLiteral("Seattle, United States"));
    EXPECT_EQ(seattle.zoneDir + seattle.zoneHours + seattle.zoneMinutes, QStringLiteral("W0800"));
    EXPECT_EQ(seattle.latDir + seattle.latDeg + seattle.latMin, QStringLiteral("N4736"));
    EXPECT_EQ(seattle.longDir + seattle.longDeg + seattle.longMin, QStringLiteral("W12220"));

    // An incomplete row: the missing fields read as empty values.
    const location::PlaceFields shortRow = location::ParseLocationRow(QStringLiteral("Short#"));
    EXPECT_EQ(shortRow.city, QStringLiteral("Short, "));
    EXPECT_EQ(shortRow.zoneDir + shortRow.zoneHours + shortRow.zoneMinutes, QStringLiteral("E0000"));
    EXPECT_EQ(shortRow.latDir + shortRow.latDeg + shortRow.latMin, QStringLiteral("S0000"));
    EXPECT_EQ(shortRow.longDir + shortRow.longDeg + shortRow.longMin, QStringLiteral("W0000"));
}

TEST_F(SettingsDlgTest, OpensOnTheDefaults) {
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Settings...."));
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("77"));
    EXPECT_EQ(Edit(dlg, 1026), QStringLiteral("35"));
    EXPECT_EQ(ComboText(dlg, 1059), QStringLiteral("E"));
    EXPECT_EQ(Edit(dlg, 1027), QStringLiteral("12"));
    EXPECT_EQ(Edit(dlg, 1028), QStringLiteral("59"));
    EXPECT_EQ(ComboText(dlg, 1060), QStringLiteral("N"));
    EXPECT_EQ(Edit(dlg, 1029), QStringLiteral("5"));
    EXPECT_EQ(Edit(dlg, 1030), QStringLiteral("30"));
    EXPECT_EQ(ComboText(dlg, 1061), QStringLiteral("E"));
    EXPECT_FALSE(Control<QCheckBox>(dlg, 1062)->isChecked());
    EXPECT_EQ(ComboText(dlg, 1063), QStringLiteral("Lahiri"));
    EXPECT_EQ(ComboText(dlg, 1064), QStringLiteral("1"));
    EXPECT_EQ(ComboText(dlg, 1072), QStringLiteral("Bangalore, India"));
    EXPECT_EQ(Combo(dlg, 1072)->count(), 0);

    // The lists as OnInitDialog fills them.
    EXPECT_EQ(Combo(dlg, 1059)->count(), 2);
    EXPECT_EQ(Combo(dlg, 1060)->itemText(1), QStringLiteral("S"));
    EXPECT_EQ(Combo(dlg, 1063)->count(), 9);
    ASSERT_EQ(Combo(dlg, 1064)->count(), 60);
    EXPECT_EQ(Combo(dlg, 1064)->itemText(59), QStringLiteral("60"));
    EXPECT_TRUE(Combo(dlg, 1072)->isEditable());
    EXPECT_FALSE(Combo(dlg, 1063)->isEditable());
    const auto *help = dlg.findChild<QLabel *>(QStringLiteral("helpText"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("If you are not sure about the coordiates")));
    EXPECT_TRUE(help->text().endsWith(QStringLiteral("manually...\n\nhttps://www.geonames.org/")));
    EXPECT_TRUE(Control<QPushButton>(dlg, IDOK)->isDefault());
    EXPECT_TRUE(SaveScreenshot(dlg, QStringLiteral("settings_dialog")));
}

struct StoredListCase {
    const char *stored;
    int expectedIndex;       // -1: no selection
    const char *savedValue;  // what OK stores
};

TEST_F(SettingsDlgTest, StoredRefreshIntervalSelectsAndSavesByPosition) {
    const StoredListCase cases[] = {
        {"0", 0, "1"}, {"-4", 0, "1"}, {"x", 0, "1"}, {"", 0, "1"},
        {"7", 6, "7"}, {"60", 59, "60"}, {"61", 59, "60"}, {"99999999999", 59, "60"},
    };
    for (const auto &c : cases) {
        g_GlobalSettings.SetDefaults();
        g_GlobalSettings.m_strTimeOut = QString::fromLatin1(c.stored);
        CSettingsDlg dlg;
        dlg.show();
        EXPECT_EQ(Combo(dlg, 1064)->currentIndex(), c.expectedIndex) << c.stored;
        ClickOk(dlg);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QLatin1String(c.savedValue)) << c.stored;
    }
}

// Letters only, in lower case: Swiss Ephemeris spells "De Luce", "Usha/Shashi".
std::string Letters(const char *name) {
    std::string letters;
    for (const char *p = name; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p)))
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return letters;
}

TEST_F(SettingsDlgTest, StoredAyanamshaSelectsAndSavesByPosition) {
    const struct {
        StoredListCase list;
        const char *shown;  // the name the list shows selected
    } cases[] = {
        {{"0", 0, "0"}, "Sayana/Tropical"}, {{"1", 1, "1"}, "Lahiri"},
        {{"5", 5, "5"}, "Krishnamurti"},    {{"8", 8, "8"}, "Bhasin"},
        {{"x", 0, "0"}, "Sayana/Tropical"}, {{"9", -1, "-1"}, ""},
        {{"-1", -1, "-1"}, ""},
    };
    for (const auto &k : cases) {
        const StoredListCase &c = k.list;
        g_GlobalSettings.SetDefaults();
        g_GlobalSettings.m_strAyanamsha = QString::fromLatin1(c.stored);
        CSettingsDlg dlg;
        dlg.show();
        QComboBox *list = Combo(dlg, 1063);
        EXPECT_EQ(list->currentIndex(), c.expectedIndex) << c.stored;
        EXPECT_EQ(list->currentText(), QLatin1String(k.shown)) << c.stored;
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strAyanamsha, QLatin1String(c.savedValue)) << c.stored;
    }

    // The stored position is the sidereal mode the display sets in Swiss
    // Ephemeris: the name at each position after the first is that mode's.
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    const QComboBox *list = Combo(dlg, 1063);
    ASSERT_EQ(list->count(), 9);
    for (int mode = 1; mode < list->count(); ++mode) {
        const std::string shown = Letters(list->itemText(mode).toLatin1().constData());
        EXPECT_NE(Letters(swe_get_ayanamsa_name(mode)).find(shown), std::string::npos)
            << mode << ": " << shown << " is not " << swe_get_ayanamsa_name(mode);
    }
}

TEST_F(SettingsDlgTest, DirectionsAndDaylightSavingCompareExactly) {
    g_GlobalSettings.SetDefaults();
    g_GlobalSettings.m_strLongitudeZone = QStringLiteral("e");
    g_GlobalSettings.m_strLatitudeZone = QStringLiteral("North");
    g_GlobalSettings.m_strTimeZoneZone = QStringLiteral("W");
    g_GlobalSettings.m_strDST = QStringLiteral("yes");
    {
        CSettingsDlg dlg;
        dlg.show();
        EXPECT_EQ(ComboText(dlg, 1059), QStringLiteral("W"));
        EXPECT_EQ(ComboText(dlg, 1060), QStringLiteral("S"));
        EXPECT_EQ(ComboText(dlg, 1061), QStringLiteral("W"));
        EXPECT_FALSE(Control<QCheckBox>(dlg, 1062)->isChecked());
    }
    g_GlobalSettings.m_strDST = QStringLiteral("YES");
    CSettingsDlg dlg;
    dlg.show();
    EXPECT_TRUE(Control<QCheckBox>(dlg, 1062)->isChecked());
    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strDST, QStringLiteral("YES"));
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeZone, QStringLiteral("W"));
}

TEST_F(SettingsDlgTest, OkStoresTypedTextsUncheckedAndSavesTheFile) {
    g_GlobalSettings.SetDefaults();
    g_GlobalSettings.m_bLoaded = false;
    g_GlobalSettings.m_strISDefault = QStringLiteral("NO");
    CSettingsDlg dlg;
    dlg.show();
    auto *degrees = Control<QLineEdit>(dlg, 1025);
    degrees->clear();
    QTest::keyClicks(degrees, QStringLiteral("999"));
    Control<QLineEdit>(dlg, 1029)->clear();
    Control<QLineEdit>(dlg, 1030)->setText(QStringLiteral("x"));
    Combo(dlg, 1072)->setEditText(QStringLiteral("My Place"));
    QTest::mouseClick(Control<QCheckBox>(dlg, 1062), Qt::LeftButton);
    Combo(dlg, 1063)->setCurrentIndex(3);
    Combo(dlg, 1064)->setCurrentIndex(9);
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
    g_GlobalSettings.SetDefaults();
    const auto check = [this](const char *how) {
        EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("77")) << how;
        EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Bangalore, India")) << how;
        EXPECT_FALSE(QFile::exists(QStringLiteral("Tevrin.settings"))) << how;
    };
    for (int how = 0; how < 3; ++how) {
        CSettingsDlg dlg;
        dlg.show();
        Control<QLineEdit>(dlg, 1025)->setText(QStringLiteral("1"));
        Combo(dlg, 1072)->setEditText(QStringLiteral("Elsewhere"));
        if (how == 0)
            QTest::mouseClick(Control<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(Control<QLineEdit>(dlg, 1025), Qt::Key_Escape);
        else
            dlg.close();
        EXPECT_EQ(dlg.result(), IDCANCEL) << how;
        check(how == 0 ? "Cancel" : how == 1 ? "Esc" : "close");
    }
}

TEST_F(SettingsDlgTest, EnterInAFieldActsAsOk) {
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    auto *minutes = Control<QLineEdit>(dlg, 1028);
    minutes->setText(QStringLiteral("1"));
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_GlobalSettings.m_strLatitudeMM, QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("Tevrin.settings")));
}

TEST_F(SettingsDlgTest, EnterInThePlaceBoxActsAsOk) {
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, 1072);
    city->setEditText(QStringLiteral("Typed Place"));
    QTest::keyClick(city->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Typed Place"));
    EXPECT_EQ(city->count(), 0);  // typing adds no item
}

TEST_F(SettingsDlgTest, TypingLimitsBindTypingOnly) {
    g_GlobalSettings.SetDefaults();
    g_GlobalSettings.m_strLongitudeHH = QStringLiteral("12345");
    g_GlobalSettings.m_strLatitudeMM = QStringLiteral("a59");
    CSettingsDlg dlg;
    dlg.show();
    // Texts set by the program are shown whole, beyond the limits.
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("12345"));
    EXPECT_EQ(Edit(dlg, 1028), QStringLiteral("a59"));

    struct TypingCase {
        int id;
        const char *typed;
        const char *shown;
    };
    const TypingCase cases[] = {
        {1025, "1a2b34", "123"},  // digits only, three of them
        {1026, "abc", "ab"},      // two characters, any kind
        {1027, "-123", "-12"},    // three characters, a sign allowed
        {1028, "123", "12"},
        {1029, "5.5", "5."},
        {1030, "300", "30"},
    };
    for (const auto &c : cases) {
        auto *edit = Control<QLineEdit>(dlg, c.id);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.id;
    }
}

TEST_F(SettingsDlgTest, SearchListsPlacesAndAChoiceFillsTheFields) {
    WriteDefaultAtlas();
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, 1072);
    Control<QLineEdit>(dlg, 1026)->setText(QStringLiteral("44"));
    city->setEditText(QStringLiteral("Chen"));
    QTest::mouseClick(Control<QPushButton>(dlg, 1001), Qt::LeftButton);
    city->hidePopup();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(city->count(), 2);
    EXPECT_EQ(city->itemText(0), QStringLiteral("Chengdu, China"));
    EXPECT_EQ(city->itemText(1), QStringLiteral("Chennai, India"));
    EXPECT_EQ(city->currentText(), QString());
    EXPECT_EQ(dlg.m_strQueryResult,
              QStringLiteral("Chengdu#China#30N40#104E04#8^Chennai#India#13N05#80E17#5.5^"));
    // The search changed no other field.
    EXPECT_EQ(Edit(dlg, 1026), QStringLiteral("44"));

    // The user picks the second place.
    Choose(dlg, 1);
    EXPECT_EQ(city->currentText(), QStringLiteral("Chennai, India"));
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("80"));
    EXPECT_EQ(Edit(dlg, 1026), QStringLiteral("17"));
    EXPECT_EQ(ComboText(dlg, 1059), QStringLiteral("E"));
    EXPECT_EQ(Edit(dlg, 1027), QStringLiteral("13"));
    EXPECT_EQ(Edit(dlg, 1028), QStringLiteral("05"));
    EXPECT_EQ(ComboText(dlg, 1060), QStringLiteral("N"));
    EXPECT_EQ(Edit(dlg, 1029), QStringLiteral("05"));
    EXPECT_EQ(Edit(dlg, 1030), QStringLiteral("30"));
    EXPECT_EQ(ComboText(dlg, 1061), QStringLiteral("E"));

    // The first place after it; fields the user changed elsewhere survive.
    QTest::mouseClick(Control<QCheckBox>(dlg, 1062), Qt::LeftButton);
    Choose(dlg, 0);
    EXPECT_EQ(city->currentText(), QStringLiteral("Chengdu, China"));
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("104"));
    EXPECT_EQ(Edit(dlg, 1029), QStringLiteral("08"));
    EXPECT_TRUE(Control<QCheckBox>(dlg, 1062)->isChecked());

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

TEST_F(SettingsDlgTest, WestAndSouthPlacesTakeTheirLetters) {
    WriteDefaultAtlas();
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    Search(dlg, QStringLiteral("sea"));
    ASSERT_EQ(Combo(dlg, 1072)->count(), 1);
    Choose(dlg, 0);
    EXPECT_EQ(ComboText(dlg, 1059), QStringLiteral("W"));
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("122"));
    EXPECT_EQ(ComboText(dlg, 1061), QStringLiteral("W"));
    EXPECT_EQ(Edit(dlg, 1029), QStringLiteral("08"));
    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeZone, QStringLiteral("W"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeZoneZone, QStringLiteral("W"));
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Seattle, United States"));
}

TEST_F(SettingsDlgTest, OkAfterASearchWithoutAChoiceStoresAnEmptyCity) {
    WriteDefaultAtlas();
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    Search(dlg, QStringLiteral("Ban"));
    EXPECT_EQ(Combo(dlg, 1072)->count(), 1);
    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strCity, QString());
    EXPECT_EQ(g_GlobalSettings.m_strLongitudeHH, QStringLiteral("77"));
}

TEST_F(SettingsDlgTest, ASearchThatFindsNothingChangesNothing) {
    WriteDefaultAtlas();
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    auto *city = Combo(dlg, 1072);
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
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    Combo(dlg, 1072)->setEditText(QStringLiteral("Chen"));
    dlg.OnSearch();
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("Error in querying the location DB::")));
    EXPECT_EQ(m_boxes[1], QStringLiteral("No such location in DB"));
    EXPECT_EQ(Combo(dlg, 1072)->count(), 0);
}

TEST_F(SettingsDlgTest, ChoosingWithoutAKeptResultDoesNothing) {
    g_GlobalSettings.SetDefaults();
    CSettingsDlg dlg;
    dlg.show();
    Combo(dlg, 1072)->addItem(QStringLiteral("Typed, Nowhere"));
    emit Combo(dlg, 1072)->activated(0);
    EXPECT_EQ(Edit(dlg, 1025), QStringLiteral("77"));
    EXPECT_EQ(ComboText(dlg, 1061), QStringLiteral("E"));
}

TEST_F(SettingsDlgTest, AFailingSaveIsReportedAndTheDialogEnds) {
    g_GlobalSettings.SetDefaults();
    // A directory where the settings file should be: the save cannot replace it.
    std::filesystem::create_directory("Tevrin.settings");
    CSettingsDlg dlg;
    dlg.show();
    Control<QLineEdit>(dlg, 1025)->setText(QStringLiteral("80"));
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
