// Damaged and foreign files give the database error box with a text that
// says what is wrong, and an empty or partial result; never a crash.
#include "test_atlas_fixture.h"

#include "MdbFormat.h"

#include <cstring>
#include <functional>

using namespace atlastest;
using namespace mdbformat;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian at offset at. For example, 456 (0x1C8) becomes the bytes C8 01 00 00. The
// caller must leave room for four bytes.
void Put32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Cities are named "City 100", "City 101" and so on, all with country IN and zone 5.5. A matching
// India row in Countries lets each city join to a country name.
std::vector<Table> SmallWorld(int cityRows = 3) {
    std::vector<Row> rows;
    for (int i = 0; i < cityRows; ++i)
        rows.push_back({T(("City " + std::to_string(100 + i)).c_str()), T("IN"), T("1N1"), T("1E1"), D(5.5)});
    return {Cities(rows), Countries({{T("IN"), T("India")}})};
}

}  // namespace

class AtlasFiles : public AtlasTest {
protected:
    // Uses default options and fills layout with the page numbers that the damage lambdas need.
    Bytes Build(const std::vector<Table> &tables, jet4::Layout &layout) { return jet4::Build(tables, {}, &layout); }
    // Query("C") matches every SmallWorld city name. Exactly one box is required, and clearing
    // boxes lets the next case in a loop start with none.
    void ExpectBox(const QString &message, const QString &result = QString()) {
        EXPECT_EQ(Query("C"), result);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], Box(message));
        boxes.clear();
    }
};

TEST_F(AtlasFiles, DamageTable) {
    struct Case {
        const char *name;
        std::function<void(Bytes &, const jet4::Layout &)> damage;
        const char *message;
    };
    // In the slot encoding that Layout uses, the bits above the low byte hold the page and the low
    // byte holds the row. This value is page 1, row 200, which no page holds; 9999u << 8 below is
    // row 0 of a page past the file end.
    const std::uint32_t kMissingRow = (1u << 8) | 200u;
    const Case cases[] = {
        {"empty file", [](Bytes &b, const jet4::Layout &) { b.clear(); }, "not an Access database"},
        {"text file", [](Bytes &b, const jet4::Layout &) { b.assign(5000, 'x'); }, "not an Access database"},
        {"signature", [](Bytes &b, const jet4::Layout &) { b[6] = 'X'; }, "not an Access database"},
        {"Jet 3", [](Bytes &b, const jet4::Layout &) { b[kVersionOffset] = 0; }, "not an Access 2000 (Jet 4) database"},
        {"ACE", [](Bytes &b, const jet4::Layout &) { b[kVersionOffset] = 2; }, "not an Access 2000 (Jet 4) database"},
        {"encrypted",
         [](Bytes &b, const jet4::Layout &) {
             // The masked header area is RC4-encoded with kHeaderKey. Applying RC4 once decodes
             // it, the key byte is changed, and applying RC4 again re-encodes it. Only the
             // database key changes, and the reader takes that to mean encryption.
             Rc4(kHeaderKey, 4, &b[kMaskedOffset], kMaskedLength);
             b[kDbKeyOffset] ^= 0x5a;
             Rc4(kHeaderKey, 4, &b[kMaskedOffset], kMaskedLength);
         },
         "the database is encrypted"},
        {"size", [](Bytes &b, const jet4::Layout &) { b.resize(b.size() + 100); },
         "file is damaged: its size is not a whole number of pages"},
        {"too short", [](Bytes &b, const jet4::Layout &) { b.resize(3 * kPageSize); }, "file is damaged: it has too few pages"},
        {"catalog page type", [](Bytes &b, const jet4::Layout &) { b[kCatalogPage * kPageSize] = kPageData; },
         "file is damaged: page 2 of table MSysObjects is no table definition"},
        {"catalog usage map row",
         [&](Bytes &b, const jet4::Layout &) { Put32(b, kCatalogPage * kPageSize + kTdefUsageMapOffset, kMissingRow); },
         "file is damaged: the usage map of table MSysObjects points at a row that does not exist"},
        {"catalog usage map page",
         [](Bytes &b, const jet4::Layout &) { Put32(b, kCatalogPage * kPageSize + kTdefUsageMapOffset, 9999u << 8); },
         "file is damaged: the usage map of table MSysObjects points at a row that does not exist"},
        {"Cities usage map row",
         [&](Bytes &b, const jet4::Layout &l) { Put32(b, l.tdefPage.at("Cities") * kPageSize + kTdefUsageMapOffset, kMissingRow); },
         "file is damaged: the usage map of table Cities points at a row that does not exist"},
        {"Countries free map row",
         [&](Bytes &b, const jet4::Layout &l) { Put32(b, l.tdefPage.at("Countries") * kPageSize + kTdefFreeMapOffset, kMissingRow); },
         "file is damaged: the free-space map of table Countries points at a row that does not exist"},
        {"usage map beyond the file",
         [](Bytes &b, const jet4::Layout &l) { b[l.mapPage * kPageSize + kPageSize - 1] = 0x80; },
         "file is damaged: the usage map of table MSysObjects names pages beyond the end of the file"},
        {"usage map type",
         [](Bytes &b, const jet4::Layout &l) {
             // The first entry of the map page's row table gives the offset of the usage-map row.
             // The row's first byte is its map type, and 7 is one the reader does not know.
             const std::size_t p = l.mapPage * kPageSize;
             b[p + Get16(&b[p + kDataRowTableOffset])] = 7;
         },
         "file is damaged: the usage map of table MSysObjects has an unknown type"},
        {"Cities definition page",
         [](Bytes &b, const jet4::Layout &l) { b[l.tdefPage.at("Cities") * kPageSize] = kPageData; },
         "file is damaged: page 4 of table Cities is no table definition"},
        {"Cities column count",
         [](Bytes &b, const jet4::Layout &l) { b[l.tdefPage.at("Cities") * kPageSize + kTdefColsOffset + 1] = 0x40; },
         "file is damaged: the definition of table Cities has impossible counts"},
        {"Cities definition continues",
         [](Bytes &b, const jet4::Layout &l) { Put32(b, l.tdefPage.at("Cities") * kPageSize + 4, 7777); },
         "file is damaged: the definition of table Cities continues on a bad page"},
        {"Cities column name length",
         [](Bytes &b, const jet4::Layout &l) {
             // Column names follow the fixed entries of the five Cities columns. Each name starts
             // with a two-byte little-endian length, which becomes 0x0FFF here.
             const std::size_t names = l.tdefPage.at("Cities") * kPageSize + kTdefColumnsOffset + 5 * kColumnEntrySize;
             b[names] = 0xFF;
             b[names + 1] = 0x0F;
         },
         "file is damaged: a column name of table Cities is malformed"},
        {"Cities column renamed",
         [](Bytes &b, const jet4::Layout &l) {
             const std::size_t names = l.tdefPage.at("Cities") * kPageSize + kTdefColumnsOffset + 5 * kColumnEntrySize;
             // This changes the first byte after the length of the first name. That renames the
             // column enough that City is no longer found.
             b[names + 2] = 'K';  // "City" -> "Kity"
         },
         "file is damaged: column Cities.City is missing"},
        {"Cities zone type",
         [](Bytes &b, const jet4::Layout &l) {
             // Column entry 4 is the fifth column, TimeZone, and its first byte is the type.
             b[l.tdefPage.at("Cities") * kPageSize + kTdefColumnsOffset + 4 * kColumnEntrySize] = 0x08;  // Date
         },
         "file is damaged: column Cities.TimeZone has an unsupported type"},
        {"Cities data row table",
         [](Bytes &b, const jet4::Layout &l) {
             const std::size_t p = l.dataPages.at("Cities").at(0) * kPageSize;
             // The first row-table entry gives the offset of the first row. An offset of 5 falls
             // within the page's own header and table, so the page is rejected.
             b[p + kDataRowTableOffset] = 0x05;  // first row starts inside the row table
             b[p + kDataRowTableOffset + 1] = 0x00;
         },
         "file is damaged: a data page of table Cities is malformed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jet4::Layout layout;
        // Each case damages its own fresh image, so the faults never add up. WriteBytes is used
        // because the bytes no longer come from the writer.
        Bytes b = Build(SmallWorld(), layout);
        // Two messages above name page 4 for Cities and page 2 for MSysObjects. The layout must
        // match those numbers for the texts to be right.
        ASSERT_EQ(layout.tdefPage.at("Cities"), 4u);
        c.damage(b, layout);
        WriteBytes(b);
        ExpectBox(c.message);
    }
}

TEST_F(AtlasFiles, MissingTablesAndColumns) {
    const struct {
        std::vector<Table> tables;
        const char *message;
    } cases[] = {
        {{Countries({{T("IN"), T("India")}})}, "file is damaged: table Cities is missing"},
        {{Cities({})}, "file is damaged: table Countries is missing"},
    };
    // WriteDb writes the default options from correct table values, so only the missing table
    // differs from a good file.
    for (const auto &c : cases) {
        WriteDb(c.tables);
        ExpectBox(c.message);
    }
    const char *cityColumns[] = {"City", "Country", "Latitude", "Longitude", "TimeZone"};
    for (int drop = 0; drop < 5; ++drop) {
        std::vector<Table> t = SmallWorld();
        // The cell is removed from every row along with the column, because the writer refuses
        // rows whose value count differs from the column count.
        t[0].columns.erase(t[0].columns.begin() + drop);
        for (Row &r : t[0].rows) r.erase(r.begin() + drop);
        WriteDb(t);
        ExpectBox(QString("file is damaged: column Cities.") + cityColumns[drop] + " is missing");
    }
    // Here the name or code column is dropped from the table, and the first value is removed from
    // each row to keep the value count right.
    for (const char *name : {"CountryCode", "CountryName"}) {
        std::vector<Table> t = SmallWorld();
        t[1].columns.erase(t[1].columns.begin() + (QString(name) == "CountryCode" ? 0 : 1));
        for (Row &r : t[1].rows) r.erase(r.begin());
        WriteDb(t);
        ExpectBox(QString("file is damaged: column Countries.") + name + " is missing");
    }
}

TEST_F(AtlasFiles, DatabaseThatIsAFolder) {
    // A folder at the database path exists but is no file. The box quotes the full path.
    std::filesystem::create_directories(DbPath());
    ExpectBox("'" + QString::fromStdString(DbPath().string()) + "' is not a file.");
}

// A fault on a later page keeps the rows read before it.
TEST_F(AtlasFiles, DamageAfterSomeRowsGivesThoseRows) {
    jet4::Layout layout;
    // 400 cities need at least two data pages, so damaging the last page leaves earlier pages
    // readable.
    Bytes b = Build(SmallWorld(400), layout);
    const auto &pages = layout.dataPages.at("Cities");
    ASSERT_GE(pages.size(), 2u);
    const std::size_t last = pages.back() * kPageSize;
    // Same damage as the "Cities data row table" case, but applied only to the last page.
    b[last + kDataRowTableOffset] = 0x05;
    b[last + kDataRowTableOffset + 1] = 0x00;
    WriteBytes(b);
    const QString result = Query("City");
    ASSERT_EQ(boxes, QStringList{Box("file is damaged: a data page of table Cities is malformed")});
    // Each returned row ends in one '^', so this counts rows read before the bad page.
    const int rows = static_cast<int>(result.count('^'));
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 400);
    // The rows kept are in writing order and fully joined, starting with the first city.
    EXPECT_TRUE(result.startsWith("City 100#India#1N1#1E1#5.5^City 101#"));
    EXPECT_TRUE(result.endsWith("^"));
}
