// The refresh without a window: settings into the record, record into the
// 41 texts.
#include <swephexp.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

#include "CGlobalSettings.h"
#include "Clock.h"
#include "DisplayFields.h"
#include "ControlIds.h"
#include "FixedSettings.h"
#include "../../almanac/SunriseList.h"

#include <gtest/gtest.h>

using display::DisplayTexts;

namespace {

using namespace mainwindow;

// 2024-05-07 06:00:00 UTC; the tests run with TZ=UTC.
constexpr std::time_t kClockMoment = 1715061600;

AlmanacContext Inputs(CGlobalSettings &settings) {
    AlmanacContext context{};
    display::WriteInputs(settings, context);
    return context;
}

QString Field(const DisplayTexts &texts, int id) {
    const int i = display::FieldIndex(id);
    return i < 0 ? QStringLiteral("<no field>") : texts[i];
}

double CurrentAyanamsha() {
    return swe_get_ayanamsa_ut(2460437.5);
}

// A prepared record; closed on destruction.
struct Prepared {
    AlmanacContext context{};
    explicit Prepared(const char *ephe = ZODREL_TEST_EPHE_DIR) {
        Zodrel_InitializeEx(ephe, &context);
    }
    ~Prepared() { Zodrel_CloseEx(&context); }
};

}  // namespace

TEST(NameTables, BoundedLookups) {
    EXPECT_STREQ(display::MonthAbbreviation(0), "");
    EXPECT_STREQ(display::MonthAbbreviation(1), "Jan");
    EXPECT_STREQ(display::MonthAbbreviation(12), "Dec");
    EXPECT_STREQ(display::MonthAbbreviation(13), "");
    EXPECT_STREQ(display::MonthAbbreviation(-1), "");
    EXPECT_STREQ(display::MonthAbbreviation(INT_MIN), "");
    EXPECT_STREQ(display::WeekdayName(0), "Monday");
    EXPECT_STREQ(display::WeekdayName(6), "Sunday");
    EXPECT_STREQ(display::WeekdayName(7), "");
    EXPECT_STREQ(display::WeekdayName(-1), "");
}

TEST(WriteInputs, AyanamshaSelectsModeAndFlags) {
    // The ayanamsha of mode 3 and of Lahiri at one moment, to tell the
    // process-wide sidereal mode apart afterwards.
    swe_set_sid_mode(3, 0.0, 0.0);
    const double raman = CurrentAyanamsha();
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0.0, 0.0);
    const double lahiri = CurrentAyanamsha();
    ASSERT_GT(std::fabs(raman - lahiri), 0.01);

    CGlobalSettings settings = FixedMomentDefaults();
    settings.m_strAyanamsha = "3";
    AlmanacContext context = Inputs(settings);
    EXPECT_EQ(context.ayanamshaIndex, 3);
    EXPECT_EQ(context.epheFlags, 65810);
    EXPECT_DOUBLE_EQ(CurrentAyanamsha(), raman);

    // Tropical settings leave the mode as the previous refresh set it.
    for (const char *text : {"0", "", "x", "-2", " 0"}) {
        settings.m_strAyanamsha = text;
        context.ayanamshaIndex = 7;
        context.epheFlags = 65810;
        display::WriteInputs(settings, context);
        EXPECT_EQ(context.ayanamshaIndex, 0) << text;
        EXPECT_EQ(context.epheFlags, 274) << text;
        EXPECT_DOUBLE_EQ(CurrentAyanamsha(), raman) << text;
    }
    settings.m_strAyanamsha = " 8x";
    context = Inputs(settings);
    EXPECT_EQ(context.ayanamshaIndex, 8);
    EXPECT_EQ(context.epheFlags, 65810);
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0.0, 0.0);
}

TEST(WriteInputs, ClockOrUserMoment) {
    const ClockSource previous = SetClockSource([] { return kClockMoment + 3661; });
    struct Case {
        const char *useUser;
        bool clock;
    };
    for (const Case &c : {Case{"0", true}, Case{"1", false}, Case{"", false}, Case{"abc", false},
                          Case{"00", false}}) {
        CGlobalSettings settings = FixedMomentDefaults();
        settings.m_strUseUserDateTime = c.useUser;
        settings.m_strUserDate = "2023-12-31";
        settings.m_strUserTime = "23:59:58";
        const AlmanacContext context = Inputs(settings);
        const int expected[2][6] = {{2023, 12, 31, 23, 59, 58}, {2024, 5, 7, 7, 1, 1}};
        const int *e = expected[c.clock ? 1 : 0];
        EXPECT_EQ(context.year, e[0]) << c.useUser;
        EXPECT_EQ(context.month, e[1]) << c.useUser;
        EXPECT_EQ(context.day, e[2]) << c.useUser;
        EXPECT_EQ(context.hour, e[3]) << c.useUser;
        EXPECT_EQ(context.minute, e[4]) << c.useUser;
        EXPECT_EQ(context.second, e[5]) << c.useUser;
        EXPECT_NEAR(context.localTime, e[3] + e[4] / 60.0 + e[5] / 3600.0, 1e-9) << c.useUser;
    }
    SetClockSource(previous);
}

TEST(WriteInputs, UserDateAndTimeTexts) {
    struct Case {
        const char *date, *time;
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {"2024-05-07", "06:00:00", 2024, 5, 7, 6, 0, 0},
        {"2024-5-7", "6:30", 2024, 5, 7, 6, 30, 0},
        {"2024/05/07", "06:00:00", 2024, 0, 0, 6, 0, 0},
        {"  2024 - 05 -7 ", "12:30:05:99", 2024, 5, 7, 12, 30, 5},
        {"", "", 0, 0, 0, 0, 0, 0},
        {"99999999999-1-1", "x:y:z", INT_MAX, 1, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        CGlobalSettings settings = FixedMomentDefaults();
        settings.m_strUserDate = c.date;
        settings.m_strUserTime = c.time;
        const AlmanacContext context = Inputs(settings);
        EXPECT_EQ(context.year, c.y) << c.date;
        EXPECT_EQ(context.month, c.mo) << c.date;
        EXPECT_EQ(context.day, c.d) << c.date;
        EXPECT_EQ(context.hour, c.h) << c.time;
        EXPECT_EQ(context.minute, c.mi) << c.time;
        EXPECT_EQ(context.second, c.s) << c.time;
    }
}

TEST(WriteInputs, ZoneDaylightSavingAndLocalMeanTime) {
    struct Case {
        const char *zoneDirection, *dst, *useLmt;
        double timeZone;
        int lmtMode;
    };
    const double lmt = (77.0 + 35.0 / 60.0) / 15.0;  // 5.172222... hours
    const Case cases[] = {
        {"E", "NO", "0", 5.5, 0},     {"E", "YES", "0", 6.5, 0},   {"E", "yes", "0", 5.5, 0},
        {"E", "YES ", "0", 5.5, 0},   {"e", "NO", "0", -5.5, 0},   {"East", "NO", "0", -5.5, 0},
        {"W", "YES", "0", -4.5, 0},   {"E", "NO", "1", lmt, 1},    {"E", "YES", "1", lmt, 1},
        {"E", "NO", "", 5.5, 0},      {"E", "NO", "yes", lmt, 1},
    };
    for (const Case &c : cases) {
        CGlobalSettings settings = FixedMomentDefaults();
        settings.m_strTimeZoneZone = c.zoneDirection;
        settings.m_strDST = c.dst;
        settings.m_strUseLMT = c.useLmt;
        const AlmanacContext context = Inputs(settings);
        EXPECT_NEAR(context.timeZone, c.timeZone, 1e-12)
            << c.zoneDirection << " " << c.dst << " " << c.useLmt;
        EXPECT_EQ(context.lmtMode, c.lmtMode) << c.useLmt;
    }
}

TEST(WriteInputs, PlaceFromDegreesMinutesAndLetters) {
    CGlobalSettings settings = FixedMomentDefaults();
    AlmanacContext context = Inputs(settings);
    EXPECT_NEAR(context.longitude, 77.0 + 35.0 / 60.0, 1e-12);
    EXPECT_NEAR(context.latitude, 12.0 + 59.0 / 60.0, 1e-12);
    EXPECT_EQ(context.altitude, 0.0);

    settings.m_strLongitudeZone = "West";  // cut to "West": not "E", so west
    settings.m_strLatitudeZone = "n";
    settings.m_strLongitudeHH = "999";
    settings.m_strLatitudeMM = "";
    context = Inputs(settings);
    EXPECT_NEAR(context.longitude, -(999.0 + 35.0 / 60.0), 1e-9);
    EXPECT_NEAR(context.latitude, -12.0, 1e-12);
}

// The texts that depend on the moment's inputs, not on the astronomy.
TEST(CalculateTexts, DateLineStandardTimeAndFormats) {
    struct Case {
        const char *date, *time, *dateLine, *standardTime;
    };
    const Case cases[] = {
        {"2024-05-07", "06:00:00", "07-May-2024", "06:00:00"},
        {"2024-5-7", "6:30", "07-May-2024", "06:30:00"},
        {"2024/05/07", "06:00:00", "00--2024", "06:00:00"},
        {"2024-13-07", "06:00:00", "07--2024", "06:00:00"},
        {"999-1-5", "06:00:00", "05-Jan-999", "06:00:00"},
    };
    Prepared prepared;
    for (const Case &c : cases) {
        CGlobalSettings settings = FixedMomentDefaults();
        settings.m_strUserDate = c.date;
        settings.m_strUserTime = c.time;
        const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
        EXPECT_EQ(Field(texts, IDC_DATE_LINE), c.dateLine) << c.date;
        EXPECT_EQ(Field(texts, IDC_STANDARD_TIME), c.standardTime) << c.time;
        // "%11.8f" of the Julian day.
        EXPECT_EQ(Field(texts, IDC_JULIAN_TIME), QString::asprintf("%11.8f", prepared.context.julianDayUT));
    }
}

TEST(CalculateTexts, GhatisSinceSunsetOnlyAfterSunset) {
    Prepared prepared;
    CGlobalSettings settings = FixedMomentDefaults();
    for (const char *time : {"12:00:00", "06:30:00"}) {  // between sunrise and sunset
        settings.m_strUserTime = time;
        const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
        EXPECT_EQ(Field(texts, IDC_GHATIS_SUNSET), "------") << time;
        EXPECT_NE(Field(texts, IDC_GHATIS_SUNRISE), "------") << time;
    }
    settings.m_strUserTime = "21:00:00";
    const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
    const double ghatis = Zodrel_GetGhatisSinceSunSet(21.0, prepared.context.sunrise,
                                                      prepared.context.sunset);
    ASSERT_GT(ghatis, 0.0);
    EXPECT_EQ(Field(texts, IDC_GHATIS_SUNSET), QString::asprintf("%02.3f", ghatis));
}

// Ghatis count from the sunrise that began the day, found here with Swiss
// Ephemeris' rise search apart from the record; "------" until the sunset
// after it. Bangalore on 10 January 2025 rises at 06:48:26, eleven seconds
// after the day before: at 06:48:15 the clock is past the last sunrise's
// time, yet it is still Thursday's night. 116 E in zone +13:30 sets after
// local midnight (00:22), so its sunset reads smaller than its sunrise. Far
// north and south a date may hold two sunrises (68.74 N on 25 May 2077:
// 00:07:19, and 23:48:18 after the sunset at 23:18:25) or none, and where no
// sunrise came in the days before (polar day) the count runs from local
// midnight, never from a sunrise still to come.
TEST(CalculateTexts, GhatisCountFromTheSunriseThatBeganTheDay) {
    const record::Place kBangalore = record::kBangalore;
    const record::Place kFarEast{13.5, 116.0 + 11.0 / 60, 18.0 + 40.0 / 60};
    const record::Place kGreenland{-3.0, -39.1238, 68.7437};
    const struct {
        record::Place place;
        const char *date, *time;
        const char *vaaram;  // null: not checked
    } cases[] = {
        {kBangalore, "2025-01-10", "06:48:15", "Thursday"},
        {kBangalore, "2025-01-10", "06:48:30", "Friday"},
        {kBangalore, "2024-05-07", "06:00:00", "Monday"},
        {kBangalore, "2024-05-07", "12:00:00", "Tuesday"},
        {kBangalore, "2024-05-07", "21:00:00", "Tuesday"},
        {kFarEast, "2024-05-07", "12:00:00", "Tuesday"},
        {kFarEast, "2024-05-07", "23:00:00", "Tuesday"},
        {kFarEast, "2024-05-08", "01:00:00", "Tuesday"},
        {kGreenland, "2077-05-25", "23:30:00", "Tuesday"},
        {kGreenland, "2077-05-25", "23:55:00", "Tuesday"},
        {kGreenland, "2077-07-16", "01:17:46", "Thursday"},
        {{-3.0, -32.9178, -73.7772}, "2123-02-05", "12:00:00", nullptr},
        {{14.0, -40.7268, -38.4959}, "2284-07-19", "17:50:51", nullptr},
        {{4.0, 56.8333, 85.85}, "2197-09-10", "23:23:25", nullptr},
        {{-6.0, -82.8980, 88.9681}, "2289-09-18", "23:59:59", nullptr},
    };
    Prepared prepared;
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.date << " " << k.time << " at " << k.place.latitude
                                        << " N " << k.place.longitude << " E");
        CGlobalSettings settings = FixedMomentDefaults();
        settings.m_strUserDate = k.date;
        settings.m_strUserTime = k.time;
        AlmanacContext &c = prepared.context;
        display::WriteInputs(settings, c);
        // The place to the fraction of a minute that the settings cannot hold.
        c.longitude = k.place.longitude;
        c.latitude = k.place.latitude;
        c.timeZone = k.place.timeZone;
        const DisplayTexts texts = display::CalculateTexts(c);
        if (k.vaaram) {
            EXPECT_EQ(Field(texts, IDC_VAARAM), k.vaaram);
        }

        const double sinceSunrise = Field(texts, IDC_GHATIS_SUNRISE).toDouble();
        EXPECT_GE(sinceSunrise, 0.0);
        const QString sinceSunset = Field(texts, IDC_GHATIS_SUNSET);
        EXPECT_TRUE(sinceSunset == "------" || sinceSunset.toDouble() > 0.0) << sinceSunset.toStdString();

        const sunlist::Day day = sunlist::DayAt(c.julianDayUT, c.epheFlags, k.place);
        if (!day.known()) {
            // No sunrise within days: the count runs from the day's start.
            EXPECT_LE(c.sunriseJulianDay, c.julianDayUT);
            EXPECT_NEAR(sinceSunrise, (c.julianDayUT - c.sunriseJulianDay) * 60.0, 0.002);
            continue;
        }
        EXPECT_NEAR(sinceSunrise, (c.julianDayUT - day.rise) * 60.0, 0.002);
        if (c.julianDayUT < day.set)
            EXPECT_EQ(sinceSunset, "------");
        else
            EXPECT_NEAR(sinceSunset.toDouble(), (c.julianDayUT - day.set) * 60.0, 0.002);
    }
}

TEST(CalculateTexts, LatinOneDegreeSignAndAscendantStored) {
    Prepared prepared;
    CGlobalSettings settings = FixedMomentDefaults();
    prepared.context.lagnaLongitude = -1.0;
    const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
    double ascendant = 0.0;
    char text[ZODREL_TEXT_SIZE] = {};
    Zodrel_GetLagnaWithString(prepared.context.julianDayUT, prepared.context.latitude,
                              prepared.context.longitude, prepared.context.epheFlags,
                              &ascendant, text);
    EXPECT_DOUBLE_EQ(prepared.context.lagnaLongitude, ascendant);
    EXPECT_EQ(Field(texts, IDC_ASCENDANT), QString::fromLatin1(text));
    // Byte 176 arrives as U+00B0, not as a broken UTF-8 sequence.
    EXPECT_TRUE(Field(texts, IDC_AYANAMSHA).contains(QChar(0x00B0))) << Field(texts, IDC_AYANAMSHA).toStdString();
    EXPECT_TRUE(Field(texts, IDC_SUN).contains(QChar(0x00B0))) << Field(texts, IDC_SUN).toStdString();
}

TEST(CalculateTexts, MissingEphemerisFolderStillGivesAnAlmanac) {
    QTemporaryDir empty;
    const QByteArray path = QDir(empty.path()).filePath("ephe").toLocal8Bit();
    Prepared prepared(path.constData());
    CGlobalSettings settings = FixedMomentDefaults();
    const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
    EXPECT_EQ(Field(texts, IDC_DATE_LINE), "07-May-2024");
    EXPECT_FALSE(Field(texts, IDC_TITHI).isEmpty());   // tithi
    EXPECT_FALSE(Field(texts, IDC_SUN).isEmpty());   // the Sun
    EXPECT_GT(prepared.context.sunrise, 5.5);
    EXPECT_LT(prepared.context.sunrise, 6.5);
    Zodrel_CloseEx(&prepared.context);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &prepared.context);  // back to the files
}

// A record that was never prepared: the library writes nothing, and no text
// of one field leaks into the next (the ascendant and the nakshatra lord
// take no record and are computed from the zero inputs).
TEST(CalculateTexts, ClearedRecordGivesNoLibraryTexts) {
    CGlobalSettings settings = FixedMomentDefaults();
    AlmanacContext context{};
    const DisplayTexts texts = display::RefreshTexts(settings, context);
    EXPECT_EQ(Field(texts, IDC_DATE_LINE), "07-May-2024");  // the program's own texts
    for (int id : {IDC_AYANAMSHA, IDC_SAMVATSARA, IDC_RAHU_KALAM, IDC_TITHI, IDC_NAKSHATRA,
                   IDC_NITYA_DEVI, IDC_MANTRA_LINE, IDC_SUN, IDC_KETU})
        EXPECT_EQ(Field(texts, id), "") << id;
}

// Bangalore (77°35' E, 12°59' N, zone 5:30 E), fixed 2024-05-07 06:00:00,
// Lahiri. 06:00 IST is 00:30 UT; the day's sunrise comes nine seconds later,
// so the vedic day is still Monday's, which began at Monday's sunrise.
// Each expectation below was worked out from the record's own values:
//  - sunrise 06:00:30 and sunset 18:32:09 are Monday's; the next sunrise is
//    06:00:09 (nextSunrise), which ends the last hora, kaala and muhurta.
//  - Ghatis: (24 - 6.00836 + 6) h x 2.5 = 59.979 since sunrise and
//    (24 - 18.53608 + 6) h x 2.5 = 28.660 since sunset.
//  - Monday's kalams with the day length 12.52771 h / 8 = 1:33:57.5: Rahu the
//    2nd eighth 07:34:27-09:08:25, Yama the 4th from 10:42:22, Gulika the 6th
//    from 13:50:17.
//  - Hora: the 24th of Monday (from the Moon: Moon, Saturn, Jupiter, ...):
//    index 23 % 7 = 2, Jupiter.
//  - Sidereal Sun 22.76083, Moon 7.51397: tithi (7.514 - 22.761 + 360) / 12 =
//    28.73, Krishna chaturdasi, rikta, nitya Bhagamalini; karana
//    344.75 / 6 = 57.46, Sakuna, ending with the tithi; yoga
//    30.27 / 13.333 = 2.27, Ayushman; Moon in Ashvini pada 3 (7.514 / 3.333),
//    Sun in Bharani pada 3 ((22.761 - 13.333) / 3.333 = 2.83).
//  - Local time: LMT is 06:00 - (82.5 - 77.583) x 4 min = 05:40:20, plus an
//    equation of time of +3:28 on 7 May, 05:43:48.
//  - The ascendant just before sunrise lies just behind the Sun: 22°42'57" Ar.
TEST(CalculateTexts, FullMomentBangalore) {
    // Each field's text under its control's id, in the order of filling.
    struct Expected {
        int id;
        const char *text;  // null: the mantra, below
    };
    const Expected expected[] = {
        {IDC_DATE_LINE, "07-May-2024"},
        {IDC_STANDARD_TIME, "06:00:00"},
        {IDC_LOCAL_TIME, "05:43:48"},
        {IDC_JULIAN_TIME, "2460437.52083333"},
        {IDC_AYANAMSHA, "24\xB0 11' 50\""},
        {IDC_SIDEREAL_TIME, "20:41:43"},
        {IDC_SAMVATSARA, "Krodhi"},
        {IDC_SUNRISE, "06:00:30"},
        {IDC_SUNSET, "18:32:09"},
        {IDC_GHATIS_SUNRISE, "59.979"},
        {IDC_GHATIS_SUNSET, "28.660"},
        {IDC_ASCENDANT, "22\xB0 Ar 42'57\""},
        {IDC_WEEKDAY, "Tuesday"},
        {IDC_RAHU_KALAM, "07:34:27 to 09:08:25"},
        {IDC_YAMA_KALAM, "10:42:22 to 12:16:19"},
        {IDC_GULIKA_KALAM, "13:50:17 to 15:24:14"},
        {IDC_SOLAR_MONTH, "Mesha"},
        {IDC_LUNAR_MONTH, "Madhu/Chaitra"},
        {IDC_VAARAM, "Monday"},
        {IDC_VAARADHIPATHI, "Moon"},
        {IDC_TITHI, "Kr Chaturdasi (Ve) till 11:41:43"},
        {IDC_TITHI_TATVA, "Rkta - Vaayu"},
        {IDC_NAKSHATRA, "Ashvini  3P (Ke) till 15:32:22"},
        {IDC_NAKSHATRA_ADHIPATHI, "Aswini Kumar"},
        {IDC_YOGA, "Aayushmaan (Ke) till 20:58:07"},
        {IDC_KARANA, "Sakuna (Ma) till 11:41:43"},
        {IDC_MUHURTA, "Maruta/Samdram (Swati) till 06:00:09"},
        {IDC_HORA, "Jupiter till 06:00:09"},
        {IDC_KAALA, "Saturn till 06:00:09"},
        {IDC_NITYA_DEVI, "Bhaga Maalini "},
        {IDC_CHANDRA_KALA, "Poosha"},
        {IDC_MANTRA_LINE, nullptr},
        {IDC_SUN, "22\xB0 Ar 45'39\"   Bharani  3P"},
        {IDC_MOON, "07\xB0 Ar 30'50\"   Ashvini  3P"},
        {IDC_MARS, "10\xB0 Pi 42'59\"   U Bhadrapada  3P"},
        {IDC_MERCURY, "26\xB0 Pi 46'42\"   Revati 4P"},
        {IDC_JUPITER, "01\xB0 Ta 20'46\"   Krittika  2P"},
        {IDC_VENUS, "15\xB0 Ar 06'20\"   Bharani  1P"},
        {IDC_SATURN, "22\xB0 Aq 57'09\"   P Bhadrapada  1P"},
        {IDC_RAHU, "19\xB0 Pi 57'18\"   Revati 1P"},
        {IDC_KETU, "19\xB0 Vi 57'18\"   Hasta  3P"},
    };
    static_assert(std::size(expected) == display::kFieldCount);
    Prepared prepared;
    CGlobalSettings settings = FixedMomentDefaults();
    ASSERT_EQ(settings.GetAyanamsha(), "1");
    const DisplayTexts texts = display::RefreshTexts(settings, prepared.context);
    for (int i = 0; i < display::kFieldCount; ++i) {
        const Expected &e = expected[i];
        // The window finds each text by its control's id and fills in this order.
        EXPECT_EQ(display::FieldIndex(e.id), i) << e.id;
        if (e.text) {
            EXPECT_EQ(Field(texts, e.id), QString::fromLatin1(e.text))
                << display::kFields[i].name << ": " << texts[i].toStdString();
        }
    }
    EXPECT_EQ(display::FieldIndex(IDC_STANDARD_TIME_LABEL), -1);  // a label has no text
    const QString mantra = Field(texts, IDC_MANTRA_LINE);
    EXPECT_TRUE(mantra.startsWith("(AIE) Aim Hreem Shreem Aim Bhagabhuge")) << mantra.toStdString();
    EXPECT_TRUE(mantra.endsWith("Bhagamalini Nitya Shri Paduka Pujayami Tarpayami Namah"));

    // Independent of the library: the Julian day, the weekday, the local
    // sidereal time and Lahiri's ayanamsha straight from Swiss Ephemeris.
    const AlmanacContext &c = prepared.context;
    EXPECT_DOUBLE_EQ(c.julianDayUT, swe_julday(2024, 5, 7, 0.5, SE_GREG_CAL));
    EXPECT_EQ(swe_day_of_week(c.julianDayUT), 1);  // Tuesday, 0 = Monday
    EXPECT_EQ(c.weekday, 1);
    EXPECT_EQ(c.vedicWeekday, 0);
    EXPECT_LT(c.localTime, c.nextSunrise);
    EXPECT_NEAR(c.nextSunrise - c.localTime, 9.0 / 3600.0, 1.0 / 3600.0);
    const double lst = std::fmod(swe_sidtime(c.julianDayUT) + c.longitude / 15.0, 24.0);
    EXPECT_NEAR(c.siderealTime, lst, 1.0 / 3600.0);
    swe_set_sid_mode(SE_SIDM_LAHIRI, 0.0, 0.0);
    // The mean ayanamsha (without nutation), as the field shows it.
    const double ayanamsha = swe_get_ayanamsa_ut(c.julianDayUT);
    EXPECT_NEAR(ayanamsha, 24.0 + 11.0 / 60.0 + 50.0 / 3600.0, 0.5 / 3600.0);
    double sun[6] = {};
    char error[256] = {};
    swe_calc_ut(c.julianDayUT, SE_SUN, ZODREL_FLAGS_SIDEREAL, sun, error);
    EXPECT_NEAR(sun[0], 22.0 + 45.0 / 60.0 + 39.0 / 3600.0, 1.0 / 3600.0);
    EXPECT_NEAR(c.lagnaLongitude, 22.0 + 42.0 / 60.0 + 57.0 / 3600.0, 1.0 / 3600.0);
}
