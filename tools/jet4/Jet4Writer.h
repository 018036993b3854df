// A small writer of Jet 4 (Access 2000) database files: the header page, the
// MSysObjects catalog, one definition page per table, usage maps and data
// pages. Enough of the format for mdbtools and for our own reader; no indexes,
// no memo pages. Used by the tests for fixtures and by the atlas builder.
#pragma once

#include "MdbFormat.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace jet4 {

using mdbformat::kPageSize;

enum class ColumnType : std::uint8_t {
    Int = 0x03,      // 16-bit integer
    Long = 0x04,     // 32-bit integer
    Single = 0x06,   // 32-bit float
    Double = 0x07,   // 64-bit float
    Text = 0x0A,     // up to 255 characters, UCS-2 or compressed
    Ole = 0x0B,      // long binary; only NULL values are written
    Decimal = 0x10,  // scaled 128-bit integer with a sign byte
};

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    int textChars = 255;  // Text: the declared length in characters
    int scale = 0;        // Decimal: digits after the point (also written as precision)
};

// A cell: NULL, text (UTF-8), or a number. Numbers go to numeric columns;
// a number given for a Text column is an error, and so is text for a number.
using Value = std::variant<std::monostate, std::string, double, std::int64_t>;
using Row = std::vector<Value>;

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<Row> rows;
};

struct Options {
    bool compressText = true;        // compressed Unicode where it is shorter
    bool forceIndirectMaps = false;  // type 1 usage maps even for small tables
};

// Where things landed, for tests that damage a file on purpose.
struct Layout {
    std::uint32_t mapPage = 0;                       // the page holding the usage maps
    std::map<std::string, std::uint32_t> tdefPage;   // table name -> definition page
    std::map<std::string, std::vector<std::uint32_t>> dataPages;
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

}  // namespace jet4
