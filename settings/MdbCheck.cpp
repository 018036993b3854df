/*
 * Validates a Jet 4 file held whole in memory before libmdb is allowed to walk it. ReadFile loads
 * the bytes and CheckHeader confirms signature, version, masking and page alignment. CheckTable
 * follows a table definition across its continuation pages and through both usage maps, and
 * RequireColumns matches the columns a caller reads against the types the reader converts. FindRow
 * resolves a (page << 8) | row pointer to bytes, for these checks and for the memo and moved-row
 * reads of the table reader. Every failure leaves through Fail or Damaged as a CComError, so
 * callers never get a partial result.
 */
#include "MdbCheck.h"

#include "ComError.h"
#include "MdbFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

namespace mdbcheck {
namespace {

using namespace mdbformat;
using Bytes = std::vector<std::uint8_t>;

// Every failure becomes one exception type with E_FAIL, which is why none of the checks below
// returns an error code.
[[noreturn]] void Fail(const std::string &text) { throw CComError(E_FAIL, QString::fromStdString(text)); }

// Integer division leaves trailing bytes short of a whole page uncounted; CheckHeader rejects such
// files, so after it the count is exact.
std::size_t PageCount(const Bytes &file) { return file.size() / kPageSize; }

// No bounds check here: each caller compares page against PageCount first.
const std::uint8_t *Page(const Bytes &file, std::uint32_t page) { return file.data() + std::size_t{page} * kPageSize; }

// Column type codes outside 0x01 through 0x10 make CheckTable treat the column as malformed.
bool KnownType(std::uint8_t t) { return t >= 0x01 && t <= 0x10; }

// Resolves a usage-map pointer to its row and requires every set bit to name a page inside the
// file, so libmdb, which reads these maps, meets only pages of the buffer.
void CheckUsageMap(const Bytes &file, std::uint32_t pointer, const std::string &what) {
    RowSpan row{};
    if (!FindRow(file, pointer, row)) Damaged("the " + what + " points at a row that does not exist");
    // FindRow guarantees start < end, so the type byte m[0] always exists.
    const std::uint8_t *m = row.page + row.start;
    const std::size_t size = row.end - row.start;
    const std::size_t pages = PageCount(file);
    if (m[0] == kMapInline) {
        if (size < 5) Damaged("the " + what + " is cut short");
        // Inline layout: type byte, 32-bit first page, then a bitmap where bit i stands for page
        // first + i; first is widened to 64 bits so first + i cannot wrap.
        const std::uint64_t first = Get32(m + 1);
        // Example: a 9-byte map carries 4 bitmap bytes, so i runs over 32 bits; with first 10 and
        // bit 3 set, page 13 must lie below the page count.
        for (std::size_t i = 0; i < (size - 5) * 8; ++i)
            if ((m[5 + i / 8] >> (i % 8)) & 1)
                if (first + i >= pages) Damaged("the " + what + " names pages beyond the end of the file");
    } else if (m[0] == kMapIndirect) {
        // Indirect layout: after the type byte, 32-bit page numbers, the k-th a map page whose
        // bitmap covers kPagesPerMapPage pages starting at k * kPagesPerMapPage.
        const std::size_t pointers = (size - 1) / 4;
        for (std::size_t k = 0; k < pointers; ++k) {
            const std::uint32_t mp = Get32(m + 1 + 4 * k);
            // A zero pointer means no map page for that range and is skipped.
            if (mp == 0) continue;
            if (mp >= pages || Page(file, mp)[0] != kPageUsageMap)
                Damaged("the " + what + " points at a page that is no usage map");
            // The bitmap runs from byte 4 of the map page to its end, which is exactly
            // kPagesPerMapPage bits.
            const std::uint8_t *bits = Page(file, mp) + kMapPageBitmapOffset;
            for (std::size_t i = 0; i < kPagesPerMapPage; ++i)
                if ((bits[i / 8] >> (i % 8)) & 1)
                    if (k * kPagesPerMapPage + i >= pages)
                        Damaged("the " + what + " names pages beyond the end of the file");
        }
    } else {
        // Only the two known map types are accepted.
        Damaged("the " + what + " has an unknown type");
    }
}

// A definition read the way libmdb reads it: the first page whole, then from
// byte 8 of each continuation page.
Bytes DefinitionStream(const Bytes &file, std::uint32_t first, const std::string &table) {
    Bytes def;
    std::set<std::uint32_t> seen;
    std::uint32_t page = first;
    while (page != 0) {
        // The set stops a pointer loop, and the size test caps the stream at 16 pages.
        if (page >= PageCount(file) || !seen.insert(page).second || seen.size() > 16)
            Damaged("the definition of table " + table + " continues on a bad page");
        const std::uint8_t *p = Page(file, page);
        if (p[0] != kPageTdef) Damaged("page " + std::to_string(page) + " of table " + table + " is no table definition");
        // Copying the first page whole lets header offsets such as kTdefColsOffset index the
        // stream directly.
        def.insert(def.end(), p + (def.empty() ? 0 : 8), p + kPageSize);
        // The next definition page is the 32-bit number at byte 4; zero ends the chain.
        page = Get32(p + 4);
    }
    return def;
}

}  // namespace

// A pointer splits into a 24-bit page and an 8-bit row, e.g. 0x305 is row 5 of page 3; page 0 is
// the header and is refused.
bool FindRow(const Bytes &file, std::uint32_t pointer, RowSpan &span) {
    const std::uint32_t page = pointer >> 8, row = pointer & 0xff;
    if (page == 0 || page >= PageCount(file)) return false;
    const std::uint8_t *p = Page(file, page);
    if (p[0] != kPageData) return false;
    const std::size_t rows = Get16(p + kDataRowCountOffset);
    // One 16-bit entry per row follows the count; table is where that row table ends and where row
    // data may begin.
    const std::size_t table = kDataRowTableOffset + 2 * rows;
    if (row >= rows || table > kPageSize) return false;
    const std::uint16_t entry = Get16(p + kDataRowTableOffset + 2 * row);
    const std::size_t start = entry & kRowOffsetMask;
    // Rows are stored from the page end downward, so row 0 ends at the page end and row r ends
    // where row r - 1 starts.
    const std::size_t end = row == 0 ? kPageSize : (Get16(p + kDataRowTableOffset + 2 * (row - 1)) & kRowOffsetMask);
    if (start < table || start >= end || end > kPageSize) return false;
    // The bits above kRowOffsetMask are kept as flags, e.g. entry 0x8F00 gives start 0x0F00 and
    // flags 0x8000, kRowDeleted.
    span = {p, start, end, static_cast<std::uint16_t>(entry & ~kRowOffsetMask)};
    return true;
}

void Damaged(const std::string &what) { Fail("file is damaged: " + what); }

// Lengths are compared first so a prefix never matches; letters are then folded through
// std::tolower on unsigned char.
const ColumnInfo *TableInfo::Find(const char *name) const {
    for (const ColumnInfo &c : columns)
        if (c.name.size() == std::strlen(name) &&
            std::equal(c.name.begin(), c.name.end(), name, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &c;
    return nullptr;
}

// Existence and file type are tested first so each of those cases gets its own message.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path &path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) Fail("Could not find file '" + path.string() + "'.");
    if (!std::filesystem::is_regular_file(status)) Fail("'" + path.string() + "' is not a file.");
    // The file is read whole; an atlas is a few megabytes, a Jet 4 file at most 2 GB.
    constexpr std::uintmax_t kLargest = 512u << 20;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // When file_size fails, ec is set and the size limit is skipped; the read below still runs.
    if (!ec && size > kLargest) Fail("the database is larger than 512 MB");
    std::ifstream f(path, std::ios::binary);
    if (!f) Fail("Cannot open '" + path.string() + "': " + std::strerror(errno));
    Bytes data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Only badbit fails here; reaching end of file normally sets eof and failbit, not badbit.
    if (f.bad()) Fail("Cannot read '" + path.string() + "'.");
    return data;
}

// The size test comes before any header offset is read.
void CheckHeader(const Bytes &file) {
    static const std::uint8_t kStart[4] = {0x00, 0x01, 0x00, 0x00};
    if (file.size() < kMaskedOffset + kMaskedLength || std::memcmp(file.data(), kStart, 4) != 0 ||
        std::memcmp(file.data() + kSignatureOffset, kSignature, sizeof kSignature) != 0)
        Fail("not an Access database");
    // The version byte is tested alone and as a 32-bit word, so the three bytes after it must be
    // zero.
    if (file[kVersionOffset] != kVersionJet4 || Get32(file.data() + kVersionOffset) != kVersionJet4)
        Fail("not an Access 2000 (Jet 4) database");
    std::uint8_t masked[kMaskedLength];
    std::memcpy(masked, file.data() + kMaskedOffset, kMaskedLength);
    // RC4 with the fixed header key unmasks a copy; the file bytes stay as they are.
    Rc4(kHeaderKey, sizeof kHeaderKey, masked, kMaskedLength);
    // kDbKeyOffset lies inside the masked region, so it is read from the copy at its offset
    // relative to kMaskedOffset.
    if (Get32(masked + (kDbKeyOffset - kMaskedOffset)) != 0) Fail("the database is encrypted");
    // After these two checks other code may assume whole pages and that pages 0 to 3 exist.
    if (file.size() % kPageSize != 0) Damaged("its size is not a whole number of pages");
    if (PageCount(file) < 4) Damaged("it has too few pages");
}

// Returns the columns in entry order with their names; tdefPage is kept for the reader's
// same-table test on moved rows.
TableInfo CheckTable(const Bytes &file, std::uint32_t tdefPage, const std::string &table) {
    if (tdefPage == 0 || tdefPage >= PageCount(file)) Damaged("table " + table + " has no definition page");
    // The stream is at least one page long, so the fixed header offsets read next need no size
    // check.
    const Bytes def = DefinitionStream(file, tdefPage, table);
    const std::uint8_t *d = def.data();
    const std::size_t cols = Get16(d + kTdefColsOffset);
    const std::size_t varCols = Get16(d + kTdefVarColsOffset);
    const std::uint32_t realIdx = Get32(d + kTdefRealIndexesOffset);
    // These bounds keep the arithmetic below small: at most 255 entries of 25 bytes after at most
    // 64 index entries of 12 bytes.
    if (cols == 0 || cols > 255 || varCols > cols || realIdx > 64)
        Damaged("the definition of table " + table + " has impossible counts");
    CheckUsageMap(file, Get32(d + kTdefUsageMapOffset), "usage map of table " + table);
    CheckUsageMap(file, Get32(d + kTdefFreeMapOffset), "free-space map of table " + table);

    TableInfo info;
    info.tdefPage = tdefPage;
    // Column entries follow the real-index entries; with 2 real indexes they begin at 63 + 24 =
    // 87.
    std::size_t pos = kTdefColumnsOffset + realIdx * kTdefRealIndexEntrySize;
    if (pos + cols * kColumnEntrySize > def.size()) Damaged("the definition of table " + table + " is cut short");
    std::set<std::uint16_t> numbers, varIndexes;
    for (std::size_t i = 0; i < cols; ++i, pos += kColumnEntrySize) {
        const std::uint8_t *e = d + pos;
        ColumnInfo c;
        c.type = e[kColType];
        c.fixed = (e[kColFlags] & kColFlagFixed) != 0;
        c.length = Get16(e + kColLength);
        const std::uint16_t number = Get16(e + kColNumber);
        // Column numbers must be known types, below 256 and unique.
        if (!KnownType(c.type) || number >= 256 || !numbers.insert(number).second)
            Damaged("a column of table " + table + " is malformed");
        if (c.fixed) {
            // A fixed column must fit in one page from its fixed offset; types whose FixedSize is
            // 0 have no stored bytes to place.
            if (FixedSize(c.type) != 0 && Get16(e + kColFixedOffset) + FixedSize(c.type) > kPageSize)
                Damaged("a column of table " + table + " lies outside its rows");
        } else {
            const std::uint16_t v = Get16(e + kColVarIndex);
            // Each variable column needs its own slot below varCols.
            if (v >= varCols || !varIndexes.insert(v).second)
                Damaged("a column of table " + table + " is malformed");
        }
        info.columns.push_back(c);
    }
    // Names follow all entries in the same order, each as a 16-bit byte length and then UCS-2
    // text.
    for (ColumnInfo &c : info.columns) {
        if (pos + 2 > def.size()) Damaged("the definition of table " + table + " is cut short");
        const std::size_t len = Get16(d + pos);
        pos += 2;
        // The byte length must be even and at most 128, i.e. at most 64 characters.
        if (len % 2 != 0 || len > 128 || pos + len > def.size())
            Damaged("a column name of table " + table + " is malformed");
        for (std::size_t k = 0; k < len; k += 2) {
            const std::uint16_t ch = Get16(d + pos + k);
            // Only units below 0x80 keep their value: bytes 49 00 64 00 give "Id", and any other
            // unit becomes '?'.
            c.name.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        }
        pos += len;
    }
    return info;
}

// catalog only adds type 0x0B to the accepted types; the size rules apply to every named column.
void RequireColumns(const TableInfo &info, const std::string &table, const std::vector<const char *> &names,
                    bool catalog) {
    for (const char *name : names) {
        const ColumnInfo *c = info.Find(name);
        // Find folds case, so "name" finds a column stored as "Name".
        if (!c) Damaged("column " + table + "." + name + " is missing");
        // What the reader turns into text: numbers, short text and memo; the
        // catalog also needs its long-binary property column.
        const bool readable = c->type == 0x02 || c->type == 0x03 || c->type == 0x04 || c->type == 0x05 ||
                              c->type == 0x06 || c->type == 0x07 || c->type == 0x0A || c->type == 0x0C ||
                              c->type == 0x10 || (catalog && c->type == 0x0B);
        if (!readable) Damaged("column " + table + "." + name + " has an unsupported type");
        // The fixed flag must agree with FixedSize: a type with a stored size must be fixed with
        // exactly that length, any other type variable.
        if (c->fixed != (FixedSize(c->type) != 0) || (c->fixed && c->length != FixedSize(c->type)))
            Damaged("column " + table + "." + name + " has a wrong size");
    }
}

}  // namespace mdbcheck
