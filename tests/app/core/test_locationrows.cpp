// The location query's result read into the dialog's field texts, without a
// dialog: zones, angles, rows and their fields.
#include "LocationRows.h"

#include "CToken.h"

#include <gtest/gtest.h>

namespace {

struct ZoneCase {
    const char *token;
    const char *dir;
    const char *hours;
    const char *minutes;
};

// ParseTimeZone writes the direction from the sign of the number: E for zero, empty or positive, W
// for negative. It writes the whole hours and the fraction of an hour times 60, each truncated and
// padded to two digits. For example, 5.999 leaves 0.999 h, which is 59.94 min and reads as "59".
// Leading blanks and trailing junk are allowed, so " 9.5x" reads as 9.5.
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
    // Only the direction and a non-empty hour text are required for a huge negative number, not
    // its digits.
    QString dir, hours, minutes;
    location::ParseTimeZone(QStringLiteral("-1e300"), dir, hours, minutes);
    EXPECT_EQ(dir, QLatin1String("W"));
    EXPECT_FALSE(hours.isEmpty());
}

// The positive and negative letters are the direction pair to look for, N/S for latitude and E/W
// for longitude.
struct AngleCase {
    const char *token;
    char positive;
    char negative;
    const char *dir;
    const char *degrees;
    const char *minutes;
};

// The search is case-sensitive and the positive letter is tried before the negative one, so
// "1S2N3" splits at N. Each side is read up to its first non-digit and padded to at least two
// digits, so "122" stays whole. With neither letter, the direction is the negative one, degrees
// are "00", and the minutes come from the token's leading number ("12n59" gives 00 and 12).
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

// ResultRows must give exactly the rows that CToken, split on "^", gives for the same text.
TEST(LocationParsing, ResultRowsAreTheRowsTheTokenizerHandsOut) {
    // The tokenizer, slow on a long result, is the reference for the rows.
    const char *results[] = {
        "",          "   ",         "^",          "^^",        "a",        "a^",
        "a^b",       " a ^  b^ ",   "a^^b^",      "a^ ^b",     "\t a#1 ^\n b#2 ^c#3",
        "x^\u00a0y", "  lead^trail  ",
    };
    // These inputs include empty text, blanks only, separators only, doubled and trailing
    // separators, tabs and newlines, and a no-break space.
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
    // Each row ends in "^", so the text ends with a separator.
    for (int i = 0; i < 30000; ++i)
        large += QStringLiteral("Place%1#Country#12N59#77E35#5.5^").arg(i);
    const QStringList rows = location::ResultRows(large);
    // The last separator adds no empty row: 30000 separators give 30000 rows.
    ASSERT_EQ(rows.size(), 30000);
    EXPECT_EQ(rows.last(), QStringLiteral("Place29999#Country#12N59#77E35#5.5"));
    // LocationRowAt must reach the far row and give the same text as the row list.
    EXPECT_EQ(location::LocationRowAt(large, 29999), rows.last());
}

TEST(LocationParsing, RowsAndFields) {
    const QString result = QStringLiteral("Bangalore#India#12N59#77E35#5.5^Seattle#United "
                                          "States#47N36#122W20#-8^Short#^");
    // Rows are counted from zero, and fields inside a row are split on "#".
    EXPECT_EQ(location::LocationRowAt(result, 0), QStringLiteral("Bangalore#India#12N59#77E35#5.5"));
    EXPECT_EQ(location::LocationRowAt(result, 2), QStringLiteral("Short#"));
    // An index past the last row or below zero gives an empty string.
    EXPECT_EQ(location::LocationRowAt(result, 3), QString());
    EXPECT_EQ(location::LocationRowAt(result, -1), QString());

    // The city text joins the first two fields with ", ". A zone of -8 becomes W 08 00, and the
    // angles split as in the tests above.
    const location::PlaceFields seattle = location::ParseLocationRow(location::LocationRowAt(result, 1));
    EXPECT_EQ(seattle.city, QStringLiteral("Seattle, United States"));
    EXPECT_EQ(seattle.zoneDir + seattle.zoneHours + seattle.zoneMinutes, QStringLiteral("W0800"));
    EXPECT_EQ(seattle.latDir + seattle.latDeg + seattle.latMin, QStringLiteral("N4736"));
    EXPECT_EQ(seattle.longDir + seattle.longDeg + seattle.longMin, QStringLiteral("W12220"));

    // An incomplete row: the missing fields read as empty values.
    const location::PlaceFields shortRow = location::ParseLocationRow(QStringLiteral("Short#"));
    // An empty field falls back to the parsers' empty-input results: E for the zone, and the
    // negative letter, S or W, for the angles.
    EXPECT_EQ(shortRow.city, QStringLiteral("Short, "));
    EXPECT_EQ(shortRow.zoneDir + shortRow.zoneHours + shortRow.zoneMinutes, QStringLiteral("E0000"));
    EXPECT_EQ(shortRow.latDir + shortRow.latDeg + shortRow.latMin, QStringLiteral("S0000"));
    EXPECT_EQ(shortRow.longDir + shortRow.longDeg + shortRow.longMin, QStringLiteral("W0000"));

    // The place list's entry is the city field's text of the same row.
    for (const QString &row : location::ResultRows(result))
        EXPECT_EQ(location::PlaceName(row), location::ParseLocationRow(row).city) << row.toStdString();
    // PlaceName needs only the first two fields, and an empty row still gives the bare ", ".
    EXPECT_EQ(location::PlaceName(QStringLiteral("Seattle#United States#47N36")), QStringLiteral("Seattle, United States"));
    EXPECT_EQ(location::PlaceName(QString()), QStringLiteral(", "));
}

}  // namespace
