// Files written by the Jet 4 writer, read back by mdbtools' own command-line
// tools: an independent reader of the format.
#include "Jet4Writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using jet4::ColumnType;
using jet4::Row;
using jet4::Table;
using jet4::Value;

std::string Shell(const std::string &command) {
    std::string out;
    // LC_ALL=C fixes the tools' number format. 2>&1 puts error text into the output, so a failing
    // tool shows up as a mismatch. A failed popen gives "".
    FILE *p = popen(("LC_ALL=C " + command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// mdb-export's CSV: comma-separated, text in double quotes (doubled inside),
// NULL as nothing. Returns one vector of (text, quoted) per line.
struct Cell {
    std::string text;
    bool quoted = false;
};
// Parsing starts with one row holding one empty cell. A comma opens a new cell and a newline opens
// a new row. Inside quotes, a doubled quote gives one quote character, and commas and newlines are
// kept as text. For example, a,"b""c" followed by a newline yields one row: a, then b"c marked
// quoted.
std::vector<std::vector<Cell>> ParseCsv(const std::string &s) {
    std::vector<std::vector<Cell>> rows(1);
    rows.back().emplace_back();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // The quoted flag tells an empty string (written as "") from NULL, which mdb-export
            // writes as nothing.
            rows.back().back().quoted = true;
            for (++i; i < s.size(); ++i) {
                if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                    rows.back().back().text += '"';
                    ++i;
                } else if (s[i] == '"') {
                    break;
                } else {
                    rows.back().back().text += s[i];
                }
            }
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back();
            rows.back().emplace_back();
        } else {
            rows.back().back().text += c;
        }
    }
    // The final newline leaves a row with one empty unquoted cell, which is dropped. An empty
    // input therefore yields no rows at all.
    if (rows.back().size() == 1 && rows.back()[0].text.empty() && !rows.back()[0].quoted) rows.pop_back();
    return rows;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // A random name keeps repeated runs from colliding. Each test writes its files only inside
        // this folder.
        m_dir = std::filesystem::temp_directory_path() / ("tevrin-jet4-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

// A Jet date (days since 1899-12-30, the fraction the time of day) in the
// form mdb-export is asked for, by the calendar of <chrono>.
std::string DateText(double days) {
    using namespace std::chrono;
    // Rounding to whole seconds avoids floating error in the fraction. For example, 0.5 days is
    // 43200 seconds, which prints as 12:00:00 on the base day.
    const auto seconds = static_cast<std::int64_t>(std::llround(days * 86400.0));
    const sys_seconds t = sys_days{year{1899} / December / 30} + std::chrono::seconds{seconds};
    const auto day = floor<std::chrono::days>(t);
    const year_month_day ymd{day};
    // floor to whole days, then hh_mm_ss splits the rest into the time of day.
    const hh_mm_ss hms{t - day};
    char buf[64];
    // This format matches the -T pattern that ExpectExport passes to mdb-export.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long>(hms.seconds().count()));
    return buf;
}

// Why a cell of mdb-export's output does not show the value written, or "".
std::string CellMismatch(const jet4::Column &column, const Value &v, const Cell &cell) {
    const auto wrong = [&](const std::string &expected) { return "\"" + cell.text + "\", not \"" + expected + "\""; };
    // Bool is checked before the NULL test: a NULL or zero value must read "0" and any other value
    // "1".
    if (column.type == ColumnType::Bool) {
        const bool yes = !std::holds_alternative<std::monostate>(v) &&
                         (std::holds_alternative<double>(v) ? std::get<double>(v) != 0 : std::get<std::int64_t>(v) != 0);
        return cell.text == (yes ? "1" : "0") ? "" : wrong(yes ? "1" : "0");
    }
    // Apart from Bool, NULL must appear as an empty cell without quotes.
    if (std::holds_alternative<std::monostate>(v)) return cell.text.empty() && !cell.quoted ? "" : wrong("(NULL)");
    if (column.type == ColumnType::DateTime) {
        const std::string date = DateText(std::get<double>(v));
        return cell.text == date ? "" : wrong(date);
    }
    if (const auto *s = std::get_if<std::string>(&v)) return cell.text == *s ? "" : wrong(*s);
    const double expected = std::holds_alternative<double>(v) ? std::get<double>(v)
                                                              : static_cast<double>(std::get<std::int64_t>(v));
    // A Single holds only float precision, so it gets a tolerance relative to the value; for
    // example, 3.5 allows 3.5e-6. Every other number must match to within 1e-12.
    const double tolerance = column.type == ColumnType::Single ? 1e-6 * std::fabs(expected) : 1e-12;
    // read starts as NaN, so text that does not parse compares unequal and is reported.
    double read = NAN;
    std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), read);  // not the locale's form
    return std::fabs(read - expected) <= tolerance ? "" : wrong(std::to_string(expected));
}

// Compares mdb-export's view of a table with what was written. Moved rows
// belong in their slots; Debian's mdbtools 1.0 swaps the deleted and lookup
// flags of the row table (mdbtools issue 462), so it passes the slots by and
// lists the moved rows where they lie, after the others. Either order is a
// faithful reading; any other is a fault of the file.
void ExpectExport(const std::filesystem::path &file, const Table &t) {
    SCOPED_TRACE(t.name);
    // Asks for dates in the form DateText produces, so DateTime cells compare as text.
    const auto csv = ParseCsv(Shell("mdb-export -T '%Y-%m-%d %H:%M:%S' '" + file.string() + "' " + t.name));
    // One header line plus one line per row; a row count mismatch stops the comparison here.
    ASSERT_EQ(csv.size(), t.rows.size() + 1);
    ASSERT_EQ(csv[0].size(), t.columns.size());
    for (std::size_t c = 0; c < t.columns.size(); ++c) EXPECT_EQ(csv[0][c].text, t.columns[c].name);
    // slotOrder is the rows as written; pageOrder lists the unmoved rows first and then the moved
    // ones. For example, with 12 rows and moved {0, 5, 11}, pageOrder is 1, 2, 3, 4, 6, 7, 8, 9,
    // 10, 0, 5, 11.
    std::vector<std::size_t> slotOrder, pageOrder;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        slotOrder.push_back(r);
        if (std::find(t.moved.begin(), t.moved.end(), r) == t.moved.end()) pageOrder.push_back(r);
    }
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        if (std::find(t.moved.begin(), t.moved.end(), r) != t.moved.end()) pageOrder.push_back(r);
    auto matches = [&](const std::vector<std::size_t> &order) {
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::size_t c = 0; c < t.columns.size(); ++c)
                if (csv[i + 1].size() != t.columns.size() || !CellMismatch(t.columns[c], t.rows[order[i]][c], csv[i + 1][c]).empty())
                    return false;
        return true;
    };
    // pageOrder is used only when some row moved and every cell matches in that order. Otherwise
    // slot order is checked cell by cell, so a failure reports exactly which values differ.
    const std::vector<std::size_t> &order = !t.moved.empty() && matches(pageOrder) ? pageOrder : slotOrder;
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(csv[i + 1].size(), t.columns.size()) << "line " << i;
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            EXPECT_EQ(CellMismatch(t.columns[c], t.rows[order[i]][c], csv[i + 1][c]), "")
                << "row " << order[i] << " col " << t.columns[c].name;
    }
}

Table Mixed(int rows) {
    Table t{"Mixed",
            {{"Name", ColumnType::Text},
             {"Code", ColumnType::Text, 4},
             {"Whole", ColumnType::Long},
             {"Small", ColumnType::Int},
             {"Ratio", ColumnType::Double},
             {"Approx", ColumnType::Single},
             {"Exact", ColumnType::Decimal, 255, 3}},
            {}};
    // The names cover multibyte UTF-8, embedded quotes, a comma and the empty string, which
    // exercises both text storage and CSV quoting. From row 8 on, a number is appended so that
    // names differ.
    const char *names[] = {"Bangalore", "Łódź", "São Paulo", "Αθήνα", "Xi'an \"quoted\"", "東京", "", "a,b"};
    for (int i = 0; i < rows; ++i) {
        // Code is NULL every fifth row and Ratio every seventh row. Small is negative on every
        // third row. Approx goes through float, so the double written is exactly what a Single
        // column holds. Exact steps by 0.125, which fits scale 3 exactly.
        Row r = {std::string(names[i % 8]) + (i >= 8 ? " " + std::to_string(i) : ""),
                 i % 5 == 0 ? Value{} : Value{std::string("C") + std::to_string(i % 100)},
                 std::int64_t{i * 1000 - 7},
                 std::int64_t{i % 3 == 0 ? -i : i},
                 i % 7 == 0 ? Value{} : Value{i / 4.0 - 3.5},
                 Value{static_cast<double>(static_cast<float>(i * 0.5f))},
                 Value{i * 0.125 - 10}};
        t.rows.push_back(r);
    }
    return t;
}

}  // namespace

TEST_F(WriterTest, MdbToolsReadWhatWasWritten) {
    const struct {
        int rows;
        jet4::Options options;
    } cases[] = {
        {12, {true, false}},
        {12, {false, false}},
        {2500, {true, false}},   // many data pages
        {2500, {true, true}},    // indirect usage maps
        {0, {true, false}},      // empty table
    };
    // The Options fields are compressText and forceIndirectMaps, as the trace text shows.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + (c.options.compressText ? " compressed" : " UCS-2") +
                     (c.options.forceIndirectMaps ? " indirect" : ""));
        const auto file = m_dir / "t.mdb";
        const Table mixed = Mixed(c.rows);
        const Table other{"Other", {{"Id", ColumnType::Long}, {"Label", ColumnType::Text, 20}},
                          {{std::int64_t{1}, std::string("one")}, {std::int64_t{2}, Value{}}}};
        jet4::Layout layout;
        jet4::Write(file, {mixed, other}, c.options, &layout);
        // 2500 rows must spread over more than 20 data pages, so page-chaining code is exercised.
        if (c.rows == 2500) {
            EXPECT_GT(layout.dataPages.at("Mixed").size(), 20u);
        }
        EXPECT_EQ(Shell("mdb-ver '" + file.string() + "'"), "JET4\n");
        // -1 prints one table name per line; only the two written tables may appear.
        EXPECT_EQ(Shell("mdb-tables -1 '" + file.string() + "'"), "Mixed\nOther\n");
        ExpectExport(file, mixed);
        ExpectExport(file, other);
    }
}

// Compression only where it is shorter and possible; both forms read back.
TEST_F(WriterTest, CompressedTextIsSmallerForLatinNames) {
    std::vector<Row> rows;
    // Latin-only names are where compression can shorten the text.
    for (int i = 0; i < 500; ++i) rows.push_back({std::string("Latin name number ") + std::to_string(i)});
    const Table t{"Names", {{"Name", ColumnType::Text}}, rows};
    const auto packed = jet4::Build({t}, {true, false});
    const auto plain = jet4::Build({t}, {false, false});
    EXPECT_LT(packed.size(), plain.size());
}

TEST_F(WriterTest, RowsThatDoNotFitAreRefused) {
    // Each table breaks one rule: text longer than the column's maximum of 3, two values for one
    // column, text in a Double column, and a number in a Text column.
    const Table tooLong{"T", {{"Name", ColumnType::Text, 3}}, {{std::string("abcd")}}};
    EXPECT_THROW(jet4::Build({tooLong}), std::invalid_argument);
    const Table wrongCount{"T", {{"Name", ColumnType::Text}}, {{std::string("a"), std::string("b")}}};
    EXPECT_THROW(jet4::Build({wrongCount}), std::invalid_argument);
    const Table wrongType{"T", {{"N", ColumnType::Double}}, {{std::string("a")}}};
    EXPECT_THROW(jet4::Build({wrongType}), std::invalid_argument);
    const Table textForNumber{"T", {{"Name", ColumnType::Text}}, {{1.5}}};
    EXPECT_THROW(jet4::Build({textForNumber}), std::invalid_argument);
}

// Tables as Access leaves them after edits: rows moved to overflow pages, and
// columns of the other Jet types, memo values in each of their three places.
Table Edited(int rows, jet4::MemoStorage notes, std::vector<std::size_t> moved) {
    // The Memo column carries its storage place and the chunk size 700. Moved lists the row
    // indexes to place on overflow pages.
    Table t{"Edited",
            {{"Flag", ColumnType::Bool},
             {"Name", ColumnType::Text},
             {"Notes", ColumnType::Memo, 255, 0, notes, 700},
             {"Tiny", ColumnType::Byte},
             {"Price", ColumnType::Money},
             {"When", ColumnType::DateTime},
             {"Blob", ColumnType::Ole},
             {"Ratio", ColumnType::Double}},
            {},
            std::move(moved)};
    for (int i = 0; i < rows; ++i) {
        // Long notes span several chained rows (chunks of 700 bytes); some
        // hold characters outside Latin-1, so they are stored as UCS-2.
        std::string notes;
        // Notes repeat a word (i % 5) * 60 times, so they range from empty to 1440 bytes. Odd rows
        // use a non-Latin-1 word.
        for (int k = 0; k < (i % 5) * 60; ++k) notes += i % 2 ? "Łódź " : "notes ";
        // Flag is NULL on every third row. Notes are NULL on every fourth row and empty when i % 5
        // is 0 but i % 4 is not. Blob is always NULL. Price steps by 1.25 and Ratio by 1/8, both
        // exact in binary.
        t.rows.push_back({i % 3 == 0 ? Value{} : Value{std::int64_t{i % 2}},
                          std::string("Row ") + std::to_string(i),
                          i % 4 == 0 ? Value{} : Value{notes},
                          std::int64_t{i % 256},
                          i * 1.25 - 40,
                          45000.0 + i + (i % 24) / 24.0,  // whole hours: exact in binary
                          Value{},
                          i / 8.0});
    }
    return t;
}

TEST_F(WriterTest, MdbToolsReadMovedRowsAndOtherColumnTypes) {
    using jet4::MemoStorage;
    const struct {
        const char *name;
        int rows;
        MemoStorage notes;
        std::vector<std::size_t> moved;
        bool compress;
    } cases[] = {
        {"inline memo, no row moved", 12, MemoStorage::Inline, {}, true},
        {"memo on a page, some rows moved", 12, MemoStorage::Page, {0, 5, 11}, true},
        {"chained memo, every row moved", 12, MemoStorage::Chain, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {"UCS-2, moved rows over many pages", 600, MemoStorage::Page, {3, 250, 251, 599}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = m_dir / "edited.mdb";
        const Table edited = Edited(c.rows, c.notes, c.moved);
        jet4::Layout layout;
        const auto image = jet4::Build({edited}, {c.compress, false}, &layout);
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        // The layout must report one slot per moved row.
        ASSERT_EQ(layout.movedSlots.at("Edited").size(), c.moved.size());
        for (std::uint32_t slot : layout.movedSlots.at("Edited")) {
            // The slot is a 4-byte pointer with the lookup flag, and what it
            // points at is a deleted-flagged row on a page of the same table.
            const std::uint8_t *page = image.data() + std::size_t{slot >> 8} * jet4::kPageSize;
            // A slot's high bits give the page and its low byte the row. For example, slot 0x0305
            // is row 5 of page 3, whose two-byte entry sits 10 bytes into the row table. The top
            // three bits of an entry are flags, and the rest is the row's offset.
            const std::uint16_t entry = mdbformat::Get16(page + mdbformat::kDataRowTableOffset + 2 * (slot & 0xff));
            EXPECT_EQ(entry & 0xE000, mdbformat::kRowLookup);
            const std::uint32_t target = mdbformat::Get32(page + (entry & mdbformat::kRowOffsetMask));
            const std::uint8_t *tpage = image.data() + std::size_t{target >> 8} * jet4::kPageSize;
            // Both pages carry the same table-definition pointer, so the moved row stays within
            // its table.
            EXPECT_EQ(mdbformat::Get32(tpage + mdbformat::kDataTdefOffset), mdbformat::Get32(page + mdbformat::kDataTdefOffset));
            EXPECT_EQ(mdbformat::Get16(tpage + mdbformat::kDataRowTableOffset + 2 * (target & 0xff)) & 0xE000,
                      mdbformat::kRowDeleted);
        }
        // Memos stored on a page or in a chain need long-value pages; inline memos may need none.
        if (c.notes != MemoStorage::Inline) {
            EXPECT_FALSE(layout.lvalPages.empty());
        }
        EXPECT_EQ(Shell("mdb-tables -1 '" + file.string() + "'"), "Edited\n");
        ExpectExport(file, edited);
    }
}
