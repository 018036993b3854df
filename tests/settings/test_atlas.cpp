// Location search on small databases written by the Jet 4 writer: the
// result text, the join, the pattern match and the order.
#include "test_atlas_fixture.h"

#include <QCollator>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace atlastest;

namespace {

// A city row shared by several tests; the fields are name, country code, latitude, longitude and
// time zone, and D(5.5) must come back as "5.5".
const Row kBangalore = {T("Bangalore"), T("IN"), T("12N59"), T("77E35"), D(5.5)};
const Row kParis = {T("Paris"), T("FR"), T("48N52"), T("2E20"), D(1)};

// The Countries table most tests join against; it has no TH or CH row, so cities with those codes
// drop out, and NU has a null name, so Alofi's country field comes out empty.
Table WorldCountries() {
    return Countries({{T("IN"), T("India")}, {T("FR"), T("France")}, {T("BR"), T("Brazil")},
                      {T("PL"), T("Poland")}, {T("CN"), T("China")}, {T("IE"), T("Ireland")},
                      {T("US"), T("United States")}, {T("GR"), T("Greece")}, {T("NU"), Null}});
}

}  // namespace

// Adds nothing to AtlasTest; each test uses its folder, WriteDb, Query and the boxes list.
class AtlasQuery : public AtlasTest {};

TEST_F(AtlasQuery, BangaloreRowAndRowsBackToBack) {
    // Paris is first in table order but last in the result, because the result is sorted by name;
    // each row ends with '^' and its five fields are split by '#'.
    WriteDb({Cities({kParis, kBangalore, {T("Bangkok"), T("TH"), T("13N45"), T("100E30"), D(7)}}),
             WorldCountries()});
    EXPECT_EQ(Query("Bangalore"), "Bangalore#India#12N59#77E35#5.5^");
    // Bangkok's country has no row in Countries: never returned.
    EXPECT_EQ(Query("Ban"), "Bangalore#India#12N59#77E35#5.5^");
    EXPECT_EQ(Query(""), "Bangalore#India#12N59#77E35#5.5^Paris#France#48N52#2E20#1^");
    EXPECT_TRUE(boxes.isEmpty());
}

// Rows are dropped for a null name, for a null country code, or for a code that has no Countries
// row; an empty name is kept.
TEST_F(AtlasQuery, EmptySearchGivesEveryJoinedCityInOrder) {
    WriteDb({Cities({kParis,
                     {Null, T("IN"), T("1N1"), T("1E1"), D(1)},             // no name: no match for "%"
                     {T(""), T("IN"), T("2N2"), T("2E2"), D(2)},            // empty name matches "%"
                     {T("Agra"), Null, T("27N11"), T("78E1"), D(5.5)},       // no country code
                     {T("Zürich"), T("CH"), T("47N22"), T("8E33"), D(1)},    // code missing in Countries
                     kBangalore}),
             WorldCountries()});
    // Of six cities three remain: the empty name first, then Bangalore and Paris by name.
    EXPECT_EQ(Query(""), "#India#2N2#2E2#2^Bangalore#India#12N59#77E35#5.5^Paris#France#48N52#2E20#1^");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AtlasQuery, NullFieldsAreEmptyButKeepTheirSeparators) {
    WriteDb({Cities({{T("Alofi"), T("NU"), Null, T("169W55"), Null}, {T("Athens"), T("GR"), T("37N59"), Null, D(2)}}),
             WorldCountries()});
    // NU's null country name, the null latitude and the null time zone each become an empty field,
    // so "Alofi" is followed by three '#' in a row and the row ends with '#'.
    EXPECT_EQ(Query("Alofi"), "Alofi###169W55#^");
    EXPECT_EQ(Query("Athens"), "Athens#Greece#37N59##2^");
}

TEST_F(AtlasQuery, NoMatchIsEmptyWithoutBox) {
    WriteDb({Cities({kBangalore}), WorldCountries()});
    EXPECT_EQ(Query("Xyz"), "");
    // A search with a leading space finds nothing, since no stored name starts with a space.
    EXPECT_EQ(Query(" Bangalore"), "");  // the search text is not trimmed
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AtlasQuery, MissingDatabaseOrFolderShowsTheBox) {
    // No database folder yet: the query gives an empty result and shows the box.
    EXPECT_EQ(Query("B"), "");
    std::filesystem::create_directories(m_dir / "Atlas");
    // With the folder but still no file, the same box text appears again, so two equal boxes are
    // expected.
    EXPECT_EQ(Query("B"), "");
    const QString expected = Box("Could not find file '" + QString::fromStdString(DbPath().string()) + "'.");
    EXPECT_EQ(boxes, QStringList({expected, expected}));

    // A working folder that no longer exists is a database error too.
    boxes.clear();
    // The test makes a new folder the current one and then removes it, so the query runs with a
    // working folder that no longer exists; only the box's fixed start and end are checked.
    std::filesystem::create_directories(m_dir / "gone");
    std::filesystem::current_path(m_dir / "gone");
    std::filesystem::remove(m_dir / "gone");
    EXPECT_EQ(Query("B"), "");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Error in querying the location DB::") && boxes[0].endsWith("::"));
}

// The user's text is a value, never part of a statement: quotes and
// statement-like text match literally, "%" and "_" keep their wildcard meaning.
TEST_F(AtlasQuery, PatternTable) {
    WriteDb({Cities({{T("Xi'an"), T("CN"), T("34N16"), T("108E54"), D(8)},
                     {T("Xian"), T("CN"), T("1N1"), T("1E1"), D(8)},
                     {T("São Paulo"), T("BR"), T("23S33"), T("46W38"), D(-3)},
                     {T("Sao Tome"), T("BR"), T("0N20"), T("6E44"), D(0)},
                     {T("Santos"), T("BR"), T("23S57"), T("46W20"), D(-3)},
                     {T("Łódź"), T("PL"), T("51N46"), T("19E27"), D(1)},
                     {T("Lodz"), T("PL"), T("51N46"), T("19E28"), D(1)},
                     {T("Αθήνα"), T("GR"), T("37N59"), T("23E44"), D(2)},
                     {T("\xF0\x9D\x94\x84" "bc"), T("GR"), T("1N1"), T("1E1"), D(2)},  // U+1D504, two UTF-16 units
                     {T("50% Town"), T("US"), T("1N1"), T("1W1"), D(-5)},
                     {T("a_b"), T("US"), T("1N1"), T("1W1"), D(-5)},
                     {T("axb"), T("US"), T("1N1"), T("1W1"), D(-5)}}),
             WorldCountries()});
    // Splits the result on '^', dropping the empty piece after the last row, and keeps the text
    // before the first '#', which is the city name; the order is kept, so each expected list also
    // checks the sort.
    auto names = [&](const QString &search) {
        QStringList out;
        for (const QString &row : Query(search).split('^', Qt::SkipEmptyParts)) out << row.section('#', 0, 0);
        return out;
    };
    // Each search with the names it must return in name order; "%" stays empty here and is checked
    // by count below.
    const struct {
        const char *search;
        QStringList expected;
    } cases[] = {
        {"Xi'", {"Xi'an"}},
        {"Xi'an' OR '1'='1", {}},
        {"S_o", {"São Paulo", "Sao Tome"}},    // "_" is one character, "ã" included
        {"s%s", {"Santos"}},
        {"%aulo", {"São Paulo"}},
        {"SÃO", {"São Paulo"}},                 // case-insensitive beyond ASCII
        {"łÓdŹ", {"Łódź"}},
        {"_ódź", {"Łódź"}},
        {"αθ", {"Αθήνα"}},
        {"_bc", {"\xF0\x9D\x94\x84" "bc"}},     // one character outside the BMP
        {"__bc", {}},
        {"50%", {"50% Town"}},
        {"a_", {"a_b", "axb"}},
        {"%", {}},                               // filled below: every row
    };
    for (const auto &c : cases) {
        if (QString(c.search) == "%") continue;
        EXPECT_EQ(names(QString::fromUtf8(c.search)), c.expected) << c.search;
    }
    // Every row's code (CN, BR, PL, GR, US) has a Countries row, so all 12 cities return.
    EXPECT_EQ(names("%").size(), 12);
    // Runs of "%" mean one; a search longer than the box allows finds nothing.
    EXPECT_EQ(names(QString(252, u'%') + QStringLiteral("tow")), QStringList({"50% Town"}));
    // 254 plus 1 is also 255 characters and finds every name containing 't' in any case: "50%
    // Town", "Santos", "Sao Tome".
    EXPECT_EQ(names(QString(254, u'%') + u'T'), QStringList({"50% Town", "Santos", "Sao Tome"}));
    EXPECT_EQ(names(QString(255, u'%') + u'T'), QStringList());
    EXPECT_EQ(names(QString(50000, u'%') + u'q'), QStringList());
    EXPECT_TRUE(boxes.isEmpty());
}

// Names compare without case, so "Dublin" and "dublin" tie and keep their table order, as the
// first two cases show with the rows reversed.
TEST_F(AtlasQuery, OrderIsByNameWithEqualNamesInTableOrder) {
    const Row dublinUs = {T("Dublin"), T("US"), T("40N6"), T("83W7"), D(-5)};
    const Row dublinIe = {T("Dublin"), T("IE"), T("53N20"), T("6W15"), D(0)};
    const Row dublinLower = {T("dublin"), T("IE"), T("1N1"), T("1W1"), D(0)};
    const struct {
        std::vector<Row> rows;
        QString expected;
    } cases[] = {
        {{dublinUs, dublinIe, dublinLower},
         "Dublin#United States#40N6#83W7#-5^Dublin#Ireland#53N20#6W15#0^dublin#Ireland#1N1#1W1#0^"},
        {{dublinLower, dublinIe, dublinUs},
         "dublin#Ireland#1N1#1W1#0^Dublin#Ireland#53N20#6W15#0^Dublin#United States#40N6#83W7#-5^"},
        {{{T("berlin"), T("US"), T("1N1"), T("1W1"), D(1)},
          {T("Bern"), T("US"), T("2N2"), T("2W2"), D(1)},
          {T("Bergen"), T("US"), T("3N3"), T("3W3"), D(1)}},
         "Bergen#United States#3N3#3W3#1^berlin#United States#1N1#1W1#1^Bern#United States#2N2#2W2#1^"},
    };
    // The third case orders Bergen, berlin, Bern because "berg" < "berl" < "bern" when case is
    // ignored.
    for (const auto &c : cases) {
        WriteDb({Cities(c.rows), WorldCountries()});
        EXPECT_EQ(Query(""), c.expected);
    }
    // Accented names sort beside their base letter, not after "Z".
    WriteDb({Cities({{T("Zagreb"), T("US"), T("1N1"), T("1W1"), D(1)},
                     {T("Évry"), T("FR"), T("1N1"), T("1E1"), D(1)},
                     {T("Eton"), T("US"), T("1N1"), T("1W1"), D(1)}}),
             WorldCountries()});
    // "Évry" collates as "Evry", so it falls between "Eton" and "Zagreb" instead of after them.
    QStringList order;
    for (const QString &row : Query("").split('^', Qt::SkipEmptyParts)) order << row.section('#', 0, 0);
    EXPECT_EQ(order, QStringList({"Eton", "Évry", "Zagreb"}));
}

// The order of many awkward names (case, accents, ligatures, marks the
// collation ignores, other scripts, an empty name, repeats) held against a
// stable sort that collates both names at each comparison.
TEST_F(AtlasQuery, OrderOfManyNamesIsTheCollatorsComparisonOrder) {
    const char *const pieces[] = {"a", "A", "\u00e1", "\u00c1", "e", "\u00e9", "E", "ss", "\u00df", "\u00e6",
                                  "ae", "\u0153", "\u00f8", "o", "\u0142", "l", "\u0131", "\u0130", "i", "-",
                                  " ", ".", "'", "1", "10", "2", "\u00ad", "\u200b", "e\u0301", "\u0436",
                                  "\u0416", "\u03b1", "\u4eac", "z", "Z", "\u017e"};
    // A fixed seed gives the same 400 names on every run.
    std::mt19937 random(2106);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 5);
    // The empty name after two that collate as empty: it still comes first.
    std::vector<std::string> names = {"\u00ad", "\u200b", "", "Dublin", "dublin", "DUBLIN", "Dublin"};
    for (int i = 0; i < 400; ++i) {
        std::string name;
        // length yields 0 to 5 and the loop runs down to 0 inclusive, so each name has 1 to 6
        // pieces.
        for (int k = length(random); k >= 0; --k) name += pieces[piece(random)];
        names.push_back(name);
        // i = 0, 50, …, 350 adds 8 exact repeats right after their originals.
        if (i % 50 == 0) names.push_back(name);  // a repeat: table order decides
    }
    std::vector<Row> rows;
    QStringList expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The latitude carries the row index, so rows with equal names stay distinct and the
        // expected text shows which one comes first.
        const std::string latitude = std::to_string(i) + "N0";
        rows.push_back({T(names[i].c_str()), T("IN"), T(latitude.c_str()), T("77E35"), D(5.5)});
        expected << QString::fromStdString(names[i]) + "#India#" + QString::fromStdString(latitude) + "#77E35#5.5";
    }
    // The expected order comes from an en_US collator that ignores case, applied to the name part
    // only; stable_sort keeps table order for names that compare equal.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a.section('#', 0, 0), b.section('#', 0, 0)) < 0;
    });
    WriteDb({Cities(rows), WorldCountries()});
    EXPECT_EQ(Query("").split('^', Qt::SkipEmptyParts), expected);
    // A lone "%" must give exactly the same rows as the empty search.
    EXPECT_EQ(Query("%").split('^', Qt::SkipEmptyParts), expected);
}

TEST_F(AtlasQuery, JoinMatchesCodesWithoutCaseAndRepeatsForDuplicateCountries) {
    WriteDb({Cities({{T("Agra"), T("in"), T("27N11"), T("78E1"), D(5.5)}}),
             Countries({{T("IN"), T("India")}, {T("In"), T("Hindustan")}})});
    // The lowercase code "in" matches both "IN" and "In", so Agra appears once per matching
    // country, in Countries table order.
    EXPECT_EQ(Query("Agra"), "Agra#India#27N11#78E1#5.5^Agra#Hindustan#27N11#78E1#5.5^");
}

// Numbers always carry a point, whatever the column type and the locale.
TEST_F(AtlasQuery, NumberFormsUnderAGermanLocale) {
    const char *previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    // The machine may have no German locale compiled: build one for this test.
    bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!german) {
        const std::string dir = (m_dir / "locale").string();
        std::filesystem::create_directories(dir);
        // Compiles de_DE into the test's own folder; LOCPATH then makes setlocale look for it
        // there.
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            setenv("LOCPATH", dir.c_str(), 1);
            german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    if (german) {
        char buf[16];
        // Checks that the locale in use really prints a comma, so the cases below test something.
        std::snprintf(buf, sizeof buf, "%.1f", 5.5);
        EXPECT_STREQ(buf, "5,5");  // the locale really has a decimal comma
    }
    // Each case gives the TimeZone column's type and scale and a stored value; whole numbers print
    // without a fraction, as with 0, -5 and 10.
    const struct {
        ColumnType type;
        int scale;
        Value value;
        const char *expected;
    } cases[] = {
        {ColumnType::Double, 0, D(5.5), "5.5"},     {ColumnType::Double, 0, D(-3.5), "-3.5"},
        {ColumnType::Double, 0, D(5.75), "5.75"},   {ColumnType::Double, 0, D(0), "0"},
        {ColumnType::Single, 0, D(5.5), "5.5"},     {ColumnType::Single, 0, D(-9.5), "-9.5"},
        {ColumnType::Decimal, 2, D(5.5), "5.5"},    {ColumnType::Decimal, 4, D(-3.5), "-3.5"},
        {ColumnType::Decimal, 1, D(0), "0"},        {ColumnType::Text, 0, T("5.5"), "5.5"},
        {ColumnType::Long, 0, std::int64_t{-5}, "-5"}, {ColumnType::Int, 0, std::int64_t{10}, "10"},
    };
    for (const auto &c : cases) {
        // Cities takes the column type and scale of the fifth column, which holds c.value.
        WriteDb({Cities({{T("Bangalore"), T("IN"), T("12N59"), T("77E35"), c.value}}, c.type, c.scale),
                 WorldCountries()});
        EXPECT_EQ(Query("Bangalore"), QString("Bangalore#India#12N59#77E35#") + c.expected + "^")
            << static_cast<int>(c.type) << " " << c.expected;
    }
    // The locale and LOCPATH are restored before the skip, so later tests run under the previous
    // locale.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed; checked under the C locale only";
}

TEST_F(AtlasQuery, TextStoredPlainOrCompressedAndOverManyPages) {
    std::vector<Row> rows;
    // 3000 rows spread over many pages; the names run from "Town 10000" to "Town 12999", so "Town"
    // matches all of them.
    for (int i = 0; i < 3000; ++i)
        rows.push_back({T(("Town " + std::to_string(10000 + i)).c_str()), T("IN"), T("1N1"), T("1E1"), D(5.5)});
    rows.push_back({T("Łódź"), T("PL"), T("51N46"), T("19E27"), D(1)});
    // Each of the four writer settings rebuilds the same rows; the counts and the single rows must
    // be identical for every setting.
    for (const bool compress : {true, false})
        for (const bool indirect : {false, true}) {
            WriteDb({Cities(rows), WorldCountries()}, {compress, indirect});
            EXPECT_EQ(Query("Town").count('^'), 3000) << compress << indirect;
            EXPECT_EQ(Query("Town 12999"), "Town 12999#India#1N1#1E1#5.5^");
            // Łódź is added after the 3000 towns and is the only name with a non-ASCII first
            // letter.
            EXPECT_EQ(Query("Ł"), "Łódź#Poland#51N46#19E27#1^");
        }
    EXPECT_TRUE(boxes.isEmpty());
}
