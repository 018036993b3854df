// Checks of an Access file made before libmdb reads a structure, so that a
// damaged file gives a clear error instead of a crash inside the library
// (libmdb follows usage-map and definition pointers without checking them).
// Every check throws CComError(E_FAIL, <what is wrong>).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mdbcheck {

struct ColumnInfo {
    std::string name;  // as stored (UCS-2 read as Latin-1 for ASCII names)
    std::uint8_t type = 0;
    bool fixed = false;
    std::uint16_t length = 0;
};

struct TableInfo {
    std::uint32_t tdefPage = 0;
    std::vector<ColumnInfo> columns;
    const ColumnInfo *Find(const char *name) const;  // ASCII case-insensitive, as Jet
};

// The row a pointer, (page << 8) | row, names on a data page: its bytes
// [start, end) and the flags of its row-table entry.
struct RowSpan {
    const std::uint8_t *page = nullptr;
    std::size_t start = 0, end = 0;
    std::uint16_t flags = 0;
};

// False when the page is outside the file or no data page, or the row does
// not exist or lies outside its page.
bool FindRow(const std::vector<std::uint8_t> &file, std::uint32_t pointer, RowSpan &span);

// Reads the whole file; a missing file or folder gives "Could not find file".
std::vector<std::uint8_t> ReadFile(const std::filesystem::path &path);

// Signature, version, encryption key and size of the header page and file.
void CheckHeader(const std::vector<std::uint8_t> &file);

// The definition page of a table (and its continuation pages), its columns,
// and both usage maps: each pointer names a row that exists and each map
// names only pages of the file.
TableInfo CheckTable(const std::vector<std::uint8_t> &file, std::uint32_t tdefPage, const std::string &table);

// Each of the named columns exists with a type the reader converts to text
// (numbers, text, memo); other columns of the table may be of any type.
void RequireColumns(const TableInfo &info, const std::string &table, const std::vector<const char *> &names,
                    bool catalog = false);

// "file is damaged: " + what, as a COM error.
[[noreturn]] void Damaged(const std::string &what);

}  // namespace mdbcheck
