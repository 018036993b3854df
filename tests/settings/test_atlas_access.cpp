// Atlases as Access leaves them after edits: rows moved to overflow pages,
// columns of other types beside the ones searched, names kept as memo text;
// and what a damaged pointer of either kind gives.
#include "test_atlas_fixture.h"

#include "MdbFormat.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace atlastest;
using namespace mdbformat;
using jet4::Column;
using jet4::MemoStorage;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kCities = 300;  // several data pages

const char *const kCodes[] = {"IN", "FR", "BR"};
const char *const kNames[] = {"India", "France", "Brazil"};

std::string CityName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "City %03d", i);
    return buf;
}
std::string Latitude(int i) { return std::to_string(i % 90) + (i % 2 ? "N" : "S") + std::to_string(i % 60); }
double Zone(int i) { return (i % 24) * 0.5 - 5.5; }

// The rows' expected result text, built from the same numbers as the rows
// (names sort as plain ASCII, so their order is the numbers' order).
QString Expected(int from, int to) {
    QString out;
    for (int i = from; i < to; ++i)
        out += QString::fromStdString(CityName(i) + "#" + kNames[i % 3] + "#" + Latitude(i) + "#77E35#") +
               QString::number(Zone(i)) + "^";
    return out;
}

// One extra column of each other Jet type, put before, between and after the
// used ones, and values that make their rows differ.
struct Extras {
    bool on = false;
    MemoStorage notes = MemoStorage::Inline;
};

// Inserts each item at its position, counted in the list as it grows; past
// the end means at the end.
template <class T>
void InsertEach(std::vector<T> &into, const std::vector<std::pair<std::size_t, T>> &add) {
    std::size_t shift = 0;
    for (const auto &[at, item] : add)
        into.insert(into.begin() + static_cast<std::ptrdiff_t>(std::min(at + shift, into.size())), item), ++shift;
}

void AddExtras(std::vector<Column> &columns, std::vector<Row> &rows, const Extras &extras) {
    if (!extras.on) return;
    const std::vector<std::pair<std::size_t, Column>> add = {
        {0, {"Visited", ColumnType::Bool}},
        {0, {"Founded", ColumnType::DateTime}},
        {2, {"Notes", ColumnType::Memo, 255, 0, extras.notes, 300}},
        {3, {"Rank", ColumnType::Byte}},
        {5, {"Budget", ColumnType::Money}},
        {99, {"Photo", ColumnType::Ole}},
        {99, {"Motto", ColumnType::Memo, 255, 0, MemoStorage::Chain, 40}},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::pair<std::size_t, Value>> cells = {
            {0, Value{std::int64_t(r % 2)}},
            {0, Value{20000.0 + static_cast<double>(r)}},
            {2, r % 5 == 0 ? Value{} : Value{std::string(r * 7 % 900, 'n') + "#^"}},
            {3, Value{std::int64_t(r % 200)}},
            {5, Value{static_cast<double>(r) * 1000.25}},
            {99, Value{}},
            {99, Value{"Motto " + std::to_string(r) + std::string(r % 150, '.')}},
        };
        InsertEach(rows[r], cells);
    }
    InsertEach(columns, add);
}

struct World {
    std::vector<std::size_t> movedCities = {}, movedCountries = {};
    Extras extras = {};
    ColumnType nameType = ColumnType::Text;  // City and CountryName
    MemoStorage names = MemoStorage::Inline;
    std::size_t chunk = 0;
};

std::vector<Table> Build(const World &w) {
    std::vector<Column> cityColumns = {{"City", w.nameType, 255, 0, w.names, w.chunk},
                                       {"Country", ColumnType::Text, 10},
                                       {"Latitude", ColumnType::Text, 10},
                                       {"Longitude", ColumnType::Text, 10},
                                       {"TimeZone", ColumnType::Double}};
    std::vector<Row> cityRows;
    // Table order is not name order: the search sorts.
    for (int k = 0; k < kCities; ++k) {
        const int i = (k * 7) % kCities;
        cityRows.push_back({CityName(i), T(kCodes[i % 3]), Latitude(i), T("77E35"), D(Zone(i))});
    }
    AddExtras(cityColumns, cityRows, w.extras);
    std::vector<Column> countryColumns = {{"CountryCode", ColumnType::Text, 10},
                                          {"CountryName", w.nameType, 255, 0, w.names, w.chunk}};
    std::vector<Row> countryRows;
    for (int c = 0; c < 3; ++c) countryRows.push_back({T(kCodes[c]), T(kNames[c])});
    AddExtras(countryColumns, countryRows, w.extras);
    return {Table{"Cities", cityColumns, cityRows, w.movedCities}, Table{"Countries", countryColumns, countryRows, w.movedCountries}};
}

std::vector<std::size_t> Every(std::size_t step, std::size_t count, std::size_t first = 0) {
    std::vector<std::size_t> v;
    for (std::size_t i = first; i < count; i += step) v.push_back(i);
    return v;
}

}  // namespace

class AtlasAccess : public AtlasTest {
protected:
    // Every row once, in name order; a prefix; one place; nothing.
    void ExpectFullWorld() {
        EXPECT_EQ(Query(""), Expected(0, kCities));
        EXPECT_EQ(Query("City 1"), Expected(100, 200));
        EXPECT_EQ(Query("City 042"), Expected(42, 43));
        EXPECT_EQ(Query("Town"), "");
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
        boxes.clear();
    }
};

TEST_F(AtlasAccess, MovedRowsAreFoundOnce) {
    const struct {
        const char *name;
        World world;
    } cases[] = {
        {"nothing moved", {}},
        {"first city moved", {{0}, {}}},
        {"last city moved", {{kCities - 1}, {}}},
        {"every third city", {Every(3, kCities), {}}},
        {"every city", {Every(1, kCities), {}}},
        {"a country moved", {{}, {1}}},
        {"all countries and half the cities", {Every(2, kCities, 1), {0, 1, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jet4::Layout layout;
        WriteDb(Build(c.world), {}, &layout);
        ASSERT_EQ(layout.movedSlots.at("Cities").size(), c.world.movedCities.size());
        ExpectFullWorld();
    }
}

TEST_F(AtlasAccess, OtherColumnTypesDoNotDisturbTheSearch) {
    for (MemoStorage notes : {MemoStorage::Inline, MemoStorage::Page, MemoStorage::Chain}) {
        SCOPED_TRACE(static_cast<int>(notes));
        World w;
        w.extras = {true, notes};
        w.movedCities = Every(5, kCities, 2);
        jet4::Layout layout;
        WriteDb(Build(w), {}, &layout);
        EXPECT_FALSE(layout.lvalPages.empty());
        ExpectFullWorld();
    }
}

// City and CountryName kept as memo text, in each of its three places; a
// chunk of 3 bytes spreads one name over many long-value rows.
TEST_F(AtlasAccess, MemoNamesReadAsText) {
    const struct {
        MemoStorage storage;
        std::size_t chunk;
        bool compress;
    } cases[] = {
        {MemoStorage::Inline, 0, true}, {MemoStorage::Page, 0, true}, {MemoStorage::Page, 0, false},
        {MemoStorage::Chain, 0, true},  {MemoStorage::Chain, 3, true}, {MemoStorage::Chain, 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.storage)) + " chunk " + std::to_string(c.chunk) +
                     (c.compress ? " compressed" : " UCS-2"));
        World w;
        w.nameType = ColumnType::Memo;
        w.names = c.storage;
        w.chunk = c.chunk;
        w.movedCities = {7, 8, 9};
        WriteDb(Build(w), {c.compress, false});
        ExpectFullWorld();
    }
    // A memo name longer than a text column allows, over several pages.
    std::string longName = "Llan";
    while (longName.size() < 9000) longName += "fairpwllgwyngyll-ł";
    WriteDb({Table{"Cities",
                   {{"City", ColumnType::Memo, 255, 0, MemoStorage::Chain},
                    {"Country", ColumnType::Text, 10},
                    {"Latitude", ColumnType::Text, 10},
                    {"Longitude", ColumnType::Text, 10},
                    {"TimeZone", ColumnType::Double}},
                   {{longName, T("GB"), T("53N13"), T("4W12"), D(0)}}},
             Countries({{T("GB"), T("United Kingdom")}})});
    EXPECT_EQ(Query("Llanfair"), QString::fromStdString(longName) + "#United Kingdom#53N13#4W12#0^");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AtlasAccess, DamagedPointersAreReported) {
    struct Case {
        const char *name;
        World world;
        std::function<void(Bytes &, const jet4::Layout &)> damage;
        const std::string &prefix;
        const char *message;
    };
    // Where a row's entry in its page's row table lies, and where the row starts.
    const auto rowEntry = [](std::uint32_t page, std::uint32_t row) {
        return std::size_t{page} * kPageSize + kDataRowTableOffset + 2 * row;
    };
    const auto rowStart = [rowEntry](const Bytes &b, std::uint32_t page, std::uint32_t row) {
        return std::size_t{page} * kPageSize + (Get16(&b[rowEntry(page, row)]) & kRowOffsetMask);
    };
    // The page and row of the first moved slot of Cities.
    const auto slotAt = [](const jet4::Layout &l) {
        const std::uint32_t slot = l.movedSlots.at("Cities").at(0);
        return std::make_pair(slot >> 8, slot & 0xffu);
    };
    const auto setPointer = [slotAt, rowStart](Bytes &b, const jet4::Layout &l, std::uint32_t pointer) {
        const auto [page, row] = slotAt(l);
        const std::size_t at = rowStart(b, page, row);
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(pointer >> (8 * i));
    };
    // The 12-byte memo field whose pointer names the given long-value row.
    const auto memoField = [](Bytes &b, const jet4::Layout &l, std::uint32_t pointer) -> std::uint8_t * {
        for (std::uint32_t page : l.dataPages.at("Cities"))
            for (std::size_t at = page * kPageSize + 4; at + 8 <= (page + 1) * kPageSize; ++at)
                if (Get32(&b[at]) == pointer && Get32(&b[at + 4]) == 0 && (Get32(&b[at - 4]) & kMemoLengthMask) != 0)
                    return &b[at - 4];
        return nullptr;
    };
    World moved;
    moved.movedCities = {0, 1};
    World memoPage;
    memoPage.nameType = ColumnType::Memo;
    memoPage.names = MemoStorage::Page;
    World memoChain = memoPage;
    memoChain.names = MemoStorage::Chain;
    memoChain.chunk = 4;
    World memoInline = memoPage;
    memoInline.names = MemoStorage::Inline;
    const std::string movedRow = "file is damaged: a moved row of table Cities ";
    const std::string longValue = "file is damaged: a long value of table Cities ";
    const Case cases[] = {
        {"pointer beyond the file", moved, [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, l.pageCount << 8); },
         movedRow, "points at a row that does not exist"},
        {"pointer to the header page", moved, [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, 0); },
         movedRow, "points at a row that does not exist"},
        {"pointer to a definition page", moved,
         [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, l.tdefPage.at("Cities") << 8); },
         movedRow, "points at a row that does not exist"},
        {"pointer past the rows of its page", moved,
         [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, (l.dataPages.at("Cities").back() << 8) | 0xff); },
         movedRow, "points at a row that does not exist"},
        {"pointer into Countries", moved,
         [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, l.dataPages.at("Countries").at(0) << 8); },
         movedRow, "points into another table"},
        {"pointer to the other moved slot", moved,
         [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, l.movedSlots.at("Cities").at(1)); },
         movedRow, "points at another moved row"},
        {"pointer to itself", moved,
         [&](Bytes &b, const jet4::Layout &l) { setPointer(b, l, l.movedSlots.at("Cities").at(0)); },
         movedRow, "points at another moved row"},
        {"slot of two bytes", moved,
         [&](Bytes &b, const jet4::Layout &l) {
             const auto [page, row] = slotAt(l);
             std::uint8_t *entry = &b[rowEntry(page, row)];
             const std::uint16_t v = static_cast<std::uint16_t>(Get16(entry) + 2);
             entry[0] = static_cast<std::uint8_t>(v);
             entry[1] = static_cast<std::uint8_t>(v >> 8);
         },
         movedRow, "is cut short"},
        {"memo row missing", memoPage,
         [&](Bytes &b, const jet4::Layout &l) {
             std::uint8_t *f = memoField(b, l, l.lvalPages.at(0) << 8);
             ASSERT_NE(f, nullptr);
             f[4] = 0xff;  // row 255 of that page
         },
         longValue, "points at a row that does not exist"},
        {"memo pointer to a Cities data page", memoPage,
         [&](Bytes &b, const jet4::Layout &l) {
             std::uint8_t *f = memoField(b, l, l.lvalPages.at(0) << 8);
             ASSERT_NE(f, nullptr);
             f[4] = 0;  // row 0 of a data page: a long row, but fewer bytes than wanted
             const std::uint32_t page = l.dataPages.at("Cities").at(0);
             f[5] = static_cast<std::uint8_t>(page), f[6] = static_cast<std::uint8_t>(page >> 8), f[7] = 0;
             f[0] = 0xff, f[1] = 0x3f;  // length 16383
         },
         longValue, "points at a page that holds no long values"},
        {"memo pointer to a row of a data page, as long as the row", memoPage,
         [&](Bytes &b, const jet4::Layout &l) {
             // Row 0 of the Countries page, 8 bytes of it: read as a name,
             // its null mask and counts would come out as control characters.
             std::uint8_t *f = memoField(b, l, l.lvalPages.at(0) << 8);
             ASSERT_NE(f, nullptr);
             const std::uint32_t page = l.dataPages.at("Countries").at(0);
             f[4] = 0, f[5] = static_cast<std::uint8_t>(page), f[6] = static_cast<std::uint8_t>(page >> 8), f[7] = 0;
             f[0] = 8, f[1] = 0, f[2] = 0, f[3] = 0x40;  // 8 bytes in one row
         },
         longValue, "points at a page that holds no long values"},
        {"memo longer than the file", memoPage,
         [&](Bytes &b, const jet4::Layout &l) {
             std::uint8_t *f = memoField(b, l, l.lvalPages.at(0) << 8);
             ASSERT_NE(f, nullptr);
             f[0] = 0xff, f[1] = 0xff, f[2] = 0xff, f[3] = 0x7f;
         },
         longValue, "is longer than the file"},
        {"memo chain in a circle", memoChain,
         [&](Bytes &b, const jet4::Layout &l) {
             // "City 000" (10 bytes) lies in three pieces, the last written
             // first: its last piece points back at itself, and the name
             // claims more bytes than the pieces hold.
             const std::uint32_t last = l.lvalPages.at(0);
             const std::size_t at = rowStart(b, last, 0);
             for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>((last << 8) >> (8 * i));
             std::uint8_t *f = memoField(b, l, l.lvalPages.at(2) << 8);
             ASSERT_NE(f, nullptr);
             f[0] = 0x7f;
         },
         longValue, "runs in a circle"},
        {"memo chain ends early", memoChain,
         [&](Bytes &b, const jet4::Layout &l) {
             // The first of the three pieces of "City 000" ends the chain.
             std::memset(&b[rowStart(b, l.lvalPages.at(2), 0)], 0, 4);
         },
         longValue, "is cut short"},
        {"inline memo longer than its field", memoInline,
         [&](Bytes &b, const jet4::Layout &l) {
             const char name[] = "City 000";
             const std::size_t p = l.dataPages.at("Cities").at(0) * kPageSize;
             const auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(p), b.begin() + static_cast<std::ptrdiff_t>(p + kPageSize),
                                         name, name + 8);
             ASSERT_NE(it, b.begin() + static_cast<std::ptrdiff_t>(p + kPageSize));
             *(it - 2 - 12) = 0x7f;  // FF FE before the name; the header before that
         },
         longValue, "is cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jet4::Layout layout;
        Bytes b = jet4::Build(Build(c.world), {}, &layout);
        c.damage(b, layout);
        WriteBytes(b);
        Query("");
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], Box(QString::fromStdString(c.prefix + c.message)));
        boxes.clear();
    }
}
