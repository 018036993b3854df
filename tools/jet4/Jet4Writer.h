// A small writer of Jet 4 (Access 2000) database files: the header page, the
// MSysObjects catalog, one definition page per table, usage maps, data pages
// and long-value (memo) pages. Enough of the format for mdbtools and for our
// own reader; no indexes. It can also lay rows out the way Access leaves them
// after edits (rows moved to overflow pages). Used by the tests for fixtures
// and by the atlas builder.
#pragma once

#include "MdbFormat.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace jet4 {

using mdbformat::kPageSize;

enum class ColumnType : std::uint8_t {
    Bool = 0x01,     // Yes/No: kept in the null mask, never NULL
    Byte = 0x02,     // 8-bit unsigned integer
    Int = 0x03,      // 16-bit integer
    Long = 0x04,     // 32-bit integer
    Money = 0x05,    // 64-bit integer of ten-thousandths
    Single = 0x06,   // 32-bit float
    Double = 0x07,   // 64-bit float
    DateTime = 0x08, // 64-bit float: days since 1899-12-30
    Text = 0x0A,     // up to 255 characters, UCS-2 or compressed
    Ole = 0x0B,      // long binary; only NULL values are written
    Memo = 0x0C,     // long text, inline in the row or on long-value pages
    Decimal = 0x10,  // scaled 128-bit integer with a sign byte
};

// Where a Memo value goes: inside the row, in one row of a long-value page,
// or split over a chain of long-value rows (each on its own page).
enum class MemoStorage : std::uint8_t { Inline, Page, Chain };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    int textChars = 255;  // Text: the declared length in characters
    int scale = 0;        // Decimal: digits after the point (also written as precision)
    MemoStorage memo = MemoStorage::Inline;
    std::size_t memoChunk = 0;  // Chain: bytes per long-value row (0: as much as a page holds)
};

// A cell: NULL, text (UTF-8), or a number. Numbers go to numeric, Bool and
// DateTime columns (Bool: non-zero is Yes, NULL is No); a number given for a
// Text or Memo column is an error, and so is text for a number.
using Value = std::variant<std::monostate, std::string, double, std::int64_t>;
using Row = std::vector<Value>;

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<Row> rows;
    // Rows that Access moved when they grew: the row's own slot keeps a
    // pointer (lookup flag) to the row, which lies on an overflow page of the
    // table after its other data pages, flagged deleted so scans pass it by.
    std::vector<std::size_t> moved = {};
};

struct Options {
    bool compressText = true;        // compressed Unicode where it is shorter
    bool forceIndirectMaps = false;  // type 1 usage maps even for small tables
};

// Where things landed, for tests that damage a file on purpose.
struct Layout {
    std::uint32_t mapPage = 0;                       // the page holding the usage maps
    std::map<std::string, std::uint32_t> tdefPage;   // table name -> definition page
    std::map<std::string, std::vector<std::uint32_t>> dataPages;  // overflow pages included, last
    std::map<std::string, std::vector<std::uint32_t>> movedSlots;  // (page << 8) | row of each pointer
    std::vector<std::uint32_t> lvalPages;                          // long-value pages
    std::uint32_t pageCount = 0;
};

// Builds the file image. Throws std::invalid_argument on a row that does not
// fit the table (wrong cell count, type mismatch, text too long, row > page).
std::vector<std::uint8_t> Build(const std::vector<Table> &tables, const Options &options = {},
                                Layout *layout = nullptr);

// Builds and writes atomically (temporary file, then rename). Throws
// std::runtime_error when the file cannot be written.
void Write(const std::filesystem::path &path, const std::vector<Table> &tables,
           const Options &options = {}, Layout *layout = nullptr);

// The atlas' two tables as the program reads them: names and coordinates as
// text, the zone as a Double.
inline Table AtlasCities(std::vector<Row> rows = {}) {
    return Table{"Cities",
                 {{"City", ColumnType::Text},
                  {"Country", ColumnType::Text, 10},
                  {"Latitude", ColumnType::Text, 10},
                  {"Longitude", ColumnType::Text, 10},
                  {"TimeZone", ColumnType::Double}},
                 std::move(rows)};
}
inline Table AtlasCountries(std::vector<Row> rows = {}) {
    return Table{"Countries", {{"CountryCode", ColumnType::Text, 10}, {"CountryName", ColumnType::Text}},
                 std::move(rows)};
}

}  // namespace jet4
