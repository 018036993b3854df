/*
 * Builds a Jet 4 database image in memory from tables of rows, then writes it to disk. Build plans
 * each table's column layout and encodes every row into record bytes, sending long memo text to
 * long-value pages through LongValueStore. It then fixes every page number in this order: header,
 * usage maps, catalog definition, long-value pages, catalog data, each table's definition and
 * data, and finally indirect bitmap pages. The catalog row for each table names that table's
 * definition page, so the catalog is sized with placeholder numbers first. Definition pages are
 * filled last, once their usage-map rows are placed.
 */
#include "Jet4Writer.h"

#include "MdbFormat.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace jet4 {
namespace {

using namespace mdbformat;
using Bytes = std::vector<std::uint8_t>;

// Both helpers write little-endian. Put16 keeps only the low 16 bits, so 0x12345 is stored as 45
// 23.
void Put16(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Append16(Bytes &b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
std::u16string Utf16(const std::string &s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07;
        }
        if (len > 1) {
            // If the sequence runs past the end or a following byte is not 10xxxxxx, only the lead
            // byte is used up. The next byte is then decoded afresh.
            bool ok = i + len <= s.size();
            for (std::size_t k = 1; ok && k < len; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc & 0xC0) == 0x80;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok) cp = 0xFFFD, len = 1;
        }
        i += len;
        // Code points above U+FFFF become a surrogate pair. For example, U+1F600 gives 0xF600
        // after the subtraction, and so D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Two little-endian bytes per code unit, with no header or terminator.
Bytes Ucs2(const std::u16string &u) {
    Bytes b;
    for (char16_t c : u) Append16(b, c);
    return b;
}

// Jet 4 compressed Unicode: FF FE, then single bytes for characters whose high
// byte is zero, a 00 byte switching to and from two-byte runs. Not possible
// when a code unit has a zero low byte (it would read as a switch).
Bytes EncodeText(const std::string &utf8, bool compress) {
    // An empty value returns the empty plain encoding, since there is nothing to compress.
    const std::u16string u = Utf16(utf8);
    Bytes plain = Ucs2(u);
    if (!compress || u.empty()) return plain;
    for (char16_t c : u)
        if ((c & 0xFF) == 0) return plain;
    Bytes packed = {0xFF, 0xFE};
    bool narrow = true;
    for (char16_t c : u) {
        const bool fits = c < 0x100;
        // A switch byte is emitted only when the width changes. For "aŁb" this gives FF FE 61 00
        // 41 01 00 62, which is 8 bytes against 6 plain.
        if (fits != narrow) {
            packed.push_back(0x00);
            narrow = fits;
        }
        packed.push_back(static_cast<std::uint8_t>(c));
        if (!fits) packed.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The header costs two bytes, so "ab" stays plain (4 against 4) while "abc" packs (5 against
    // 6).
    return packed.size() < plain.size() ? packed : plain;
}

// Text, Ole and Memo live in the variable area of a record. Every other type takes a slot in the
// fixed area.
bool IsFixed(ColumnType t) { return t != ColumnType::Text && t != ColumnType::Ole && t != ColumnType::Memo; }

// Integers are accepted as numbers. A string or NULL throws, naming the table and column.
double Number(const Value &v, const std::string &what) {
    if (const auto *d = std::get_if<double>(&v)) return *d;
    if (const auto *i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    throw std::invalid_argument(what + ": a number is required");
}

std::int64_t Integer(const Value &v, const std::string &what) {
    if (const auto *i = std::get_if<std::int64_t>(&v)) return *i;
    // Doubles round to the nearest integer, halves away from zero, so 2.5 gives 3.
    if (const auto *d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    throw std::invalid_argument(what + ": a number is required");
}

// Decimal: sign byte (0x80 negative), then the 128-bit magnitude as four
// little-endian 32-bit words, most significant word first.
void PutDecimal(std::uint8_t *p, double value, int scale, const std::string &what) {
    // Example: -1.25 at scale 2 scales to 125. The sign byte is 0x80, and the words are 0, 0, 0
    // and 125, the last stored as 7D 00 00 00.
    if (scale < 0 || scale > 28) throw std::invalid_argument(what + ": scale out of range");
    long double scaled = std::fabs(static_cast<long double>(value));
    for (int i = 0; i < scale; ++i) scaled *= 10;
    scaled = std::roundl(scaled);
    // The negated comparison also rejects NaN and infinity. Keeping the magnitude below 1e30 keeps
    // it under 2^100, well inside the 128-bit cast.
    if (!(scaled < 1.0e30L)) throw std::invalid_argument(what + ": decimal out of range");
    unsigned __int128 m = static_cast<unsigned __int128>(scaled);
    p[0] = value < 0 ? 0x80 : 0x00;
    for (int w = 0; w < 4; ++w) {
        const auto word = static_cast<std::uint32_t>(m >> (32 * (3 - w)));
        Put32(p + 1 + 4 * w, word);
    }
}

// fixedOffset is the column's place in the fixed area, which follows the record's two-byte column
// count. varIndex is its place among the variable columns. length is the fixed size or, for text,
// twice the character limit. Memo and Ole keep a length of 0.
struct ColumnPlan {
    Column column;
    bool fixed = false;
    std::uint16_t fixedOffset = 0;
    std::uint16_t varIndex = 0;
    std::uint16_t length = 0;
};

// rows holds encoded records. tdefPage and dataPages are set by Build. table points into the
// caller's vector, or at the local catalog, so that object must outlive the plan.
struct TablePlan {
    const Table *table = nullptr;
    std::vector<ColumnPlan> columns;
    std::size_t fixedBytes = 0;
    std::size_t varCount = 0;
    std::vector<Bytes> rows;
    std::uint32_t tdefPage = 0;
    std::vector<std::uint32_t> dataPages;
    bool system = false;
};

// Fixed columns are laid out in declaration order, each at the sum of the sizes before it. A Text
// column of 40 characters gets length 80.
TablePlan Plan(const Table &t, bool system) {
    TablePlan plan;
    plan.table = &t;
    plan.system = system;
    if (t.columns.empty() || t.columns.size() > 255)
        throw std::invalid_argument(t.name + ": a table needs 1 to 255 columns");
    for (const Column &c : t.columns) {
        ColumnPlan cp;
        cp.column = c;
        cp.fixed = IsFixed(c.type);
        if (cp.fixed) {
            cp.fixedOffset = static_cast<std::uint16_t>(plan.fixedBytes);
            cp.length = static_cast<std::uint16_t>(FixedSize(static_cast<std::uint8_t>(c.type)));
            plan.fixedBytes += cp.length;
        } else {
            cp.varIndex = static_cast<std::uint16_t>(plan.varCount++);
            if (c.type == ColumnType::Text) {
                if (c.textChars < 1 || c.textChars > 255)
                    throw std::invalid_argument(t.name + "." + c.name + ": text length 1..255");
                cp.length = static_cast<std::uint16_t>(2 * c.textChars);
            }
        }
        plan.columns.push_back(cp);
    }
    return plan;
}

using Page = std::array<std::uint8_t, kPageSize>;

// Packs rows from the end of a data page toward its row table.
class DataPage {
public:
    // A blank data page: the type byte, 0x01, and the definition page of the table that owns it.
    explicit DataPage(std::uint32_t tdef) {
        m_page.fill(0);
        m_page[0] = kPageData;
        m_page[1] = 0x01;
        Put32(&m_page[kDataTdefOffset], tdef);
    }
    // A long-value page: "LVAL" where a data page names its table.
    static DataPage LongValues() {
        DataPage p(0);
        std::memcpy(&p.m_page[kDataTdefOffset], kLongValuePage, sizeof kLongValuePage);
        return p;
    }
    // A row number is one byte of a row pointer: at most 255 rows a page.
    bool Fits(std::size_t rowSize) const {
        // The new row, growing down from m_top, must leave room for the row table, growing up,
        // plus one more entry. Checking m_top >= rowSize first keeps the unsigned subtraction from
        // wrapping.
        return m_rows < 255 && m_top >= rowSize && m_top - rowSize >= kDataRowTableOffset + 2 * (m_rows + 1);
    }
    // Adds a row; flags go into its row-table entry. Returns its row number.
    std::uint32_t Add(const Bytes &row, std::uint16_t flags = 0) {
        // Each entry holds the row's offset with the flags ORed into its high bits. Bytes 2-3 of
        // the page track the free gap between the row table and the lowest row.
        m_top -= row.size();
        std::memcpy(&m_page[m_top], row.data(), row.size());
        Put16(&m_page[kDataRowTableOffset + 2 * m_rows], static_cast<std::uint32_t>(m_top | flags));
        ++m_rows;
        Put16(&m_page[kDataRowCountOffset], static_cast<std::uint32_t>(m_rows));
        Put16(&m_page[2], static_cast<std::uint32_t>(m_top - (kDataRowTableOffset + 2 * m_rows)));
        return static_cast<std::uint32_t>(m_rows - 1);
    }
    std::size_t Rows() const { return m_rows; }
    const Page &Image() const { return m_page; }

private:
    Page m_page{};
    std::size_t m_top = kPageSize;
    std::size_t m_rows = 0;
};


// Long-value pages, numbered from a page fixed before any row is encoded.
class LongValueStore {
public:
    // m_first must be the file page number the first long-value page will take. Build passes 3 and
    // appends these pages right after the first three, in order, so the stored pointers stay true.
    explicit LongValueStore(std::uint32_t firstPage) : m_first(firstPage) {}

    // Stores one row and returns its pointer, (page << 8) | row.
    std::uint32_t Add(const Bytes &row, bool ownPage) {
        // ownPage forces a fresh page, so each chained memo piece sits alone as row 0. Example:
        // with m_first 3, row 2 of the third page gives (5 << 8) | 2 = 0x502.
        if (ownPage || m_pages.empty() || !m_pages.back().Fits(row.size()))
            m_pages.push_back(DataPage::LongValues());
        // A row that still does not fit on a fresh page can never be stored.
        if (!m_pages.back().Fits(row.size())) throw std::invalid_argument("long value row larger than a page");
        const std::uint32_t r = m_pages.back().Add(row);
        return ((m_first + static_cast<std::uint32_t>(m_pages.size() - 1)) << 8) | r;
    }
    const std::vector<DataPage> &Pages() const { return m_pages; }

private:
    std::uint32_t m_first;
    std::vector<DataPage> m_pages;
};

// The bytes a long-value row holds at most: a page less its header and one
// row-table entry. A piece of a chain spends four of them on the pointer to
// the next piece.
constexpr std::size_t kLongValueRowMax = kPageSize - kDataRowTableOffset - 2;

// A memo field: length and storage kind in one 32-bit word, the pointer to
// its long-value row, four unused bytes; inline data follows.
Bytes EncodeMemo(const ColumnPlan &c, const std::string &utf8, bool compress, LongValueStore *store,
                 const std::string &what) {
    // Access compresses memo text only up to 1024 characters.
    const Bytes data = EncodeText(utf8, compress && Utf16(utf8).size() <= 1024);
    // The high bits of the same length word carry the storage kind, so the length must fit the
    // mask.
    if (data.size() > kMemoLengthMask) throw std::invalid_argument(what + ": memo too long");
    Bytes out(kMemoHeader, 0);
    const auto length = static_cast<std::uint32_t>(data.size());
    // An empty value has nothing to put on a page.
    if (c.column.memo == MemoStorage::Inline || !store || data.empty()) {
        Put32(out.data(), length | kMemoInline);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    // The whole value goes in one long-value row. The row store throws if it exceeds a page.
    if (c.column.memo == MemoStorage::Page) {
        Put32(out.data(), length | kMemoOneRow);
        Put32(out.data() + 4, store->Add(data, false));
        return out;
    }
    // The chunk is the column's memoChunk, or the largest allowed if that is 0, capped so a piece
    // plus its 4-byte next pointer fits a row. Example: 10 bytes in chunks of 4 give starts 0, 4
    // and 8. The piece at 8 is stored first with next 0, then the piece at 4 pointing to it, then
    // the piece at 0.
    const std::size_t chunk = std::min(c.column.memoChunk == 0 ? kLongValueRowMax - 4 : c.column.memoChunk,
                                       kLongValueRowMax - 4);
    // Last piece first, so that each piece knows where the next one lies.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < data.size(); at += chunk) starts.push_back(at);
    std::uint32_t next = 0;
    for (std::size_t k = starts.size(); k-- > 0;) {
        Bytes piece(4, 0);
        Put32(piece.data(), next);
        const std::size_t end = std::min(data.size(), starts[k] + chunk);
        piece.insert(piece.end(), data.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                     data.begin() + static_cast<std::ptrdiff_t>(end));
        next = store->Add(piece, true);
    }
    // No kind bits in the length word marks a chained value. The pointer is to the first piece.
    Put32(out.data(), length);
    Put32(out.data() + 4, next);
    return out;
}

// Record layout: the column count, the fixed area, the variable data, then (only if there are
// variable columns) the end offset, the column offsets in reverse order and the variable count,
// and last the null mask. In the mask, a set bit means the cell has a value.
Bytes EncodeRow(const TablePlan &plan, const Row &row, bool compress, LongValueStore *store) {
    const Table &t = *plan.table;
    if (row.size() != plan.columns.size())
        throw std::invalid_argument(t.name + ": row has the wrong number of cells");
    const std::size_t n = plan.columns.size();
    Bytes r(2 + plan.fixedBytes, 0);
    Put16(r.data(), static_cast<std::uint32_t>(n));
    std::vector<std::uint8_t> nullMask((n + 7) / 8, 0);
    std::vector<std::uint16_t> varOffsets;
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnPlan &c = plan.columns[i];
        const Value &v = row[i];
        const std::string what = t.name + "." + c.column.name;
        const bool isNull = std::holds_alternative<std::monostate>(v);
        if (c.column.type == ColumnType::Bool) {
            // Bool has no storage: its mask bit is the value, set for any non-zero number. A NULL
            // therefore reads as false.
            if (!isNull && Number(v, what) != 0) nullMask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
            continue;
        }
        if (!isNull) nullMask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        if (c.fixed) {
            if (isNull) continue;
            std::uint8_t *p = r.data() + 2 + c.fixedOffset;
            switch (c.column.type) {
            case ColumnType::Byte: p[0] = static_cast<std::uint8_t>(Integer(v, what)); break;
            case ColumnType::Int: Put16(p, static_cast<std::uint32_t>(Integer(v, what))); break;
            case ColumnType::Long: Put32(p, static_cast<std::uint32_t>(Integer(v, what))); break;
            case ColumnType::Money: {
                // Money is stored as the value times 10000 in a 64-bit integer, so 12.345 becomes
                // 123450. A negative value keeps its two's-complement bits.
                const auto m = static_cast<std::uint64_t>(std::llround(Number(v, what) * 10000.0));
                Put32(p, static_cast<std::uint32_t>(m));
                Put32(p + 4, static_cast<std::uint32_t>(m >> 32));
                break;
            }
            case ColumnType::Single: {
                const float f = static_cast<float>(Number(v, what));
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Put32(p, bits);
                break;
            }
            case ColumnType::Double:
            // A DateTime is stored exactly like a Double. The caller supplies the day number.
            case ColumnType::DateTime: {
                const double d = Number(v, what);
                std::uint64_t bits;
                std::memcpy(&bits, &d, 8);
                Put32(p, static_cast<std::uint32_t>(bits));
                Put32(p + 4, static_cast<std::uint32_t>(bits >> 32));
                break;
            }
            case ColumnType::Decimal: PutDecimal(p, Number(v, what), c.column.scale, what); break;
            default: break;
            }
            continue;
        }
        // Each variable column records its start, even when NULL. A NULL one then starts where the
        // next begins and has zero length.
        varOffsets.push_back(static_cast<std::uint16_t>(r.size()));
        if (isNull) continue;
        if (c.column.type == ColumnType::Ole)
            throw std::invalid_argument(what + ": only NULL is written to long binary columns");
        const auto *text = std::get_if<std::string>(&v);
        if (!text) throw std::invalid_argument(what + ": text is required");
        if (c.column.type == ColumnType::Memo) {
            const Bytes memo = EncodeMemo(c, *text, compress, store, what);
            r.insert(r.end(), memo.begin(), memo.end());
            continue;
        }
        // The limit counts UTF-16 code units, so a character above U+FFFF uses two of them.
        if (Utf16(*text).size() > static_cast<std::size_t>(c.column.textChars))
            throw std::invalid_argument(what + ": text longer than the column");
        const Bytes enc = EncodeText(*text, compress);
        r.insert(r.end(), enc.begin(), enc.end());
    }
    if (plan.varCount > 0) {
        // Example: fixedBytes 4 and one text cell of 5 bytes. The cell starts at 6 and the data
        // ends at 11, so 11, 6 and 1 are appended, then the one mask byte, 18 bytes in all.
        Append16(r, static_cast<std::uint32_t>(r.size()));  // end of the variable data
        for (std::size_t k = varOffsets.size(); k-- > 0;) Append16(r, varOffsets[k]);
        Append16(r, static_cast<std::uint32_t>(plan.varCount));
    }
    r.insert(r.end(), nullMask.begin(), nullMask.end());
    // A record must fit an otherwise empty page with one row-table entry.
    if (r.size() > kPageSize - kDataRowTableOffset - 2)
        throw std::invalid_argument(t.name + ": row larger than a page");
    return r;
}

// Fills the table's header fields, then one fixed-size entry per column, then the column names as
// length-prefixed UTF-16LE. Index counts are written as zero.
Page TdefPage(const TablePlan &plan, std::uint32_t usageMap, std::uint32_t freeMap) {
    Page p{};
    p[0] = kPageTdef;
    p[1] = 0x01;
    const Table &t = *plan.table;
    Put32(&p[kTdefRowCountOffset], static_cast<std::uint32_t>(t.rows.size()));
    p[kTdefTableTypeOffset] = plan.system ? kTableSystem : kTableUser;
    const auto n = static_cast<std::uint32_t>(plan.columns.size());
    Put16(&p[kTdefMaxColsOffset], n);
    Put16(&p[kTdefVarColsOffset], static_cast<std::uint32_t>(plan.varCount));
    Put16(&p[kTdefColsOffset], n);
    Put32(&p[kTdefIndexesOffset], 0);
    Put32(&p[kTdefRealIndexesOffset], 0);
    Put32(&p[kTdefUsageMapOffset], usageMap);
    Put32(&p[kTdefFreeMapOffset], freeMap);
    std::size_t pos = kTdefColumnsOffset;
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        const ColumnPlan &c = plan.columns[i];
        std::uint8_t *e = &p[pos];
        e[kColType] = static_cast<std::uint8_t>(c.column.type);
        Put16(e + kColNumber, static_cast<std::uint32_t>(i));
        Put16(e + kColVarIndex, c.varIndex);
        // No column is ever dropped, so the column number and the row position both equal the
        // index.
        Put16(e + kColRowNumber, static_cast<std::uint32_t>(i));
        if (c.column.type == ColumnType::Text || c.column.type == ColumnType::Memo) {
            Put16(e + kColMisc, 0x409);  // General sort order
            e[kColMiscFlags] = kColMiscCompressed;
        } else if (c.column.type == ColumnType::Decimal) {
            // Readers disagree which of the two bytes is the scale.
            e[kColMisc] = static_cast<std::uint8_t>(c.column.scale);
            e[kColMisc + 1] = static_cast<std::uint8_t>(c.column.scale);
        }
        // Bool columns cannot be NULL, matching how EncodeRow stores their value in the mask.
        const bool nullable = c.column.type != ColumnType::Bool;
        e[kColFlags] = static_cast<std::uint8_t>((c.fixed ? kColFlagFixed : 0) | (nullable ? kColFlagNullable : 0));
        Put16(e + kColFixedOffset, c.fixedOffset);
        Put16(e + kColLength, c.length);
        pos += kColumnEntrySize;
    }
    for (const ColumnPlan &c : plan.columns) {
        const Bytes name = Ucs2(Utf16(c.column.name));
        if (pos + 2 + name.size() > kPageSize)
            throw std::invalid_argument(t.name + ": table definition larger than a page");
        Put16(&p[pos], static_cast<std::uint32_t>(name.size()));
        std::memcpy(&p[pos + 2], name.data(), name.size());
        pos += 2 + name.size();
    }
    Put32(&p[kTdefLengthOffset], static_cast<std::uint32_t>(pos - kTdefLengthOffset));
    Put16(&p[2], static_cast<std::uint32_t>(kPageSize - pos - 8));
    return p;
}

// Fills the header fields in the clear, then masks kMaskedLength bytes in place with RC4 under
// kHeaderKey. Any field in that range must therefore be set before the call.
Page HeaderPage() {
    Page p{};
    p[0] = kPageHeader;
    p[1] = 0x01;
    std::memcpy(&p[kSignatureOffset], kSignature, sizeof kSignature);
    p[kVersionOffset] = kVersionJet4;
    Put16(&p[kCodePageOffset], 1252);
    Put32(&p[kDbKeyOffset], 0);
    Put16(&p[kLangIdOffset], 0x409);
    const double created = 45000.0;  // a fixed date keeps builds reproducible
    std::memcpy(&p[kCreationDateOffset], &created, 8);
    Rc4(kHeaderKey, sizeof kHeaderKey, &p[kMaskedOffset], kMaskedLength);
    return p;
}

// The catalog has one row for itself, with Id kCatalogPage, and one per table whose Id is that
// table's definition page. The rows follow the order of tables, so tdefPages[i] must belong to
// tables[i].
Table CatalogTable(const std::vector<Table> &tables, const std::vector<std::uint32_t> &tdefPages) {
    Table cat;
    cat.name = "MSysObjects";
    cat.columns = {{"Id", ColumnType::Long},     {"ParentId", ColumnType::Long},
                   {"Name", ColumnType::Text},   {"Type", ColumnType::Int},
                   {"Flags", ColumnType::Long},  {"LvProp", ColumnType::Ole}};
    const std::int64_t tablesFolder = 0x0F000001;
    // The cast gives a negative 32-bit value. Put32 later stores the same bits, 0x80000002.
    const std::int64_t systemFlags = static_cast<std::int32_t>(0x80000002u);
    cat.rows.push_back({std::int64_t{kCatalogPage}, tablesFolder, std::string("MSysObjects"),
                        std::int64_t{1}, systemFlags, std::monostate{}});
    for (std::size_t i = 0; i < tables.size(); ++i)
        cat.rows.push_back({std::int64_t{tdefPages[i]}, tablesFolder, tables[i].name, std::int64_t{1},
                            std::int64_t{0}, std::monostate{}});
    return cat;
}


// A table's rows packed into data pages numbered from firstPage: the pages in
// table order, then the overflow pages holding its moved rows. slots gets the
// pointer of each moved row's own slot.
std::vector<Page> PackRows(const TablePlan &plan, std::uint32_t firstPage, std::vector<std::uint32_t> *slots) {
    // An index listed twice just sets the same flag again. An index past the rows throws.
    std::vector<bool> moved(plan.rows.size(), false);
    for (std::size_t i : plan.table->moved) {
        if (i >= plan.rows.size()) throw std::invalid_argument(plan.table->name + ": moved row out of range");
        moved[i] = true;
    }
    // The overflow pages come after the others; their number is known once
    // the slots are packed (a pointer is always 4 bytes).
    auto pack = [&](std::uint32_t overflowFirst, std::vector<std::uint32_t> *slotOut) {
        std::vector<Page> out;
        std::vector<DataPage> overflow;
        std::optional<DataPage> current;
        auto flush = [&] {
            if (current && current->Rows() > 0) out.push_back(current->Image());
        };
        for (std::size_t i = 0; i < plan.rows.size(); ++i) {
            Bytes slot = plan.rows[i];
            std::uint16_t flags = 0;
            if (moved[i]) {
                // A moved row's full record goes to an overflow page, marked deleted. In the
                // normal order, the row keeps a 4-byte slot flagged as a lookup that points there.
                if (overflow.empty() || !overflow.back().Fits(plan.rows[i].size())) overflow.emplace_back(plan.tdefPage);
                const std::uint32_t r = overflow.back().Add(plan.rows[i], kRowDeleted);
                const std::uint32_t target = ((overflowFirst + static_cast<std::uint32_t>(overflow.size() - 1)) << 8) | r;
                slot.assign(4, 0);
                Put32(slot.data(), target);
                flags = kRowLookup;
            }
            if (!current || !current->Fits(slot.size())) {
                flush();
                current.emplace(plan.tdefPage);
            }
            const std::uint32_t r = current->Add(slot, flags);
            // out holds only pages already full, so its size is the index of the page being
            // filled.
            if (moved[i] && slotOut) slotOut->push_back(((firstPage + static_cast<std::uint32_t>(out.size())) << 8) | r);
        }
        flush();
        for (const DataPage &o : overflow) out.push_back(o.Image());
        return std::make_pair(out, overflow.size());
    };
    // Slots are always 4 bytes, so the page count does not depend on the overflow start. A first
    // pass at 0 counts the table's own pages. Example: 3 own pages from page 20 put the overflow
    // at 23.
    const auto probe = pack(0, nullptr);
    const auto own = static_cast<std::uint32_t>(probe.first.size() - probe.second);
    return pack(firstPage + own, slots).first;
}

}  // namespace

std::vector<std::uint8_t> Build(const std::vector<Table> &tables, const Options &options,
                                Layout *layout) {
    // Pages: 0 header, 1 usage maps, 2 catalog definition, then the long-value
    // pages, then the catalog's data, then each table's definition followed by
    // its data, then the bitmap pages of indirect maps.
    std::vector<Page> pages(3);
    pages[0] = HeaderPage();
    const std::uint32_t mapPage = 1;

    // Every user row is encoded before any later page is placed, so long-value pointers are fixed
    // first. Their pages are then appended right after page 2, as the store assumes.
    LongValueStore longValues(static_cast<std::uint32_t>(pages.size()));
    std::vector<TablePlan> plans;
    plans.reserve(tables.size() + 1);
    for (const Table &t : tables) {
        if (t.name.empty() || t.name.size() > 64) throw std::invalid_argument("table name length");
        plans.push_back(Plan(t, false));
        for (const Row &row : t.rows)
            plans.back().rows.push_back(EncodeRow(plans.back(), row, options.compressText, &longValues));
    }
    std::vector<std::uint32_t> lvalPages;
    for (const DataPage &p : longValues.Pages()) {
        lvalPages.push_back(static_cast<std::uint32_t>(pages.size()));
        pages.push_back(p.Image());
    }

    std::map<std::string, std::vector<std::uint32_t>> movedSlots;
    // Appends the packed pages at the current end and records their numbers. A table with no rows
    // gets no data pages, since empty pages are not flushed.
    auto placeRows = [&](TablePlan &plan) {
        const auto first = static_cast<std::uint32_t>(pages.size());
        const std::vector<Page> packed = PackRows(plan, first, &movedSlots[plan.table->name]);
        for (const Page &p : packed) {
            plan.dataPages.push_back(static_cast<std::uint32_t>(pages.size()));
            pages.push_back(p);
        }
    };

    // User tables' definition pages come after the catalog's data, whose size
    // depends on nothing but the names: encode the catalog with placeholder
    // page numbers first, then with the real ones (same sizes).
    std::vector<std::uint32_t> tdefPages(tables.size(), 0);
    Table catalog = CatalogTable(tables, tdefPages);
    TablePlan catPlan = Plan(catalog, true);
    catPlan.tdefPage = kCatalogPage;
    for (const Row &row : catalog.rows) catPlan.rows.push_back(EncodeRow(catPlan, row, options.compressText, nullptr));
    {
        // The next table's definition page follows the catalog data, and each table then takes one
        // definition page plus its data pages. Example: 5 pages so far and 1 catalog page put the
        // first table at page 6. If it has 2 data pages, the next table is at 9.
        auto next = static_cast<std::uint32_t>(pages.size() + PackRows(catPlan, 0, nullptr).size());
        for (std::size_t i = 0; i < plans.size(); ++i) {
            plans[i].tdefPage = next;
            tdefPages[i] = next;
            next += static_cast<std::uint32_t>(1 + PackRows(plans[i], 0, nullptr).size());
        }
    }
    catalog = CatalogTable(tables, tdefPages);
    catPlan.rows.clear();
    for (const Row &row : catalog.rows) catPlan.rows.push_back(EncodeRow(catPlan, row, options.compressText, nullptr));
    placeRows(catPlan);
    for (TablePlan &plan : plans) {
        // This checks that the actual placement matched the page numbers predicted above.
        if (pages.size() != plan.tdefPage) throw std::logic_error("page plan out of step");
        pages.emplace_back();  // definition, filled in below
        placeRows(plan);
    }

    // Usage maps: two rows per table (pages owned, pages with free space).
    std::vector<TablePlan *> all = {&catPlan};
    for (TablePlan &p : plans) all.push_back(&p);
    DataPage maps(0);
    std::vector<Bytes> mapRows;
    for (TablePlan *plan : all) {
        Bytes used;
        const auto &dp = plan->dataPages;
        // The map range starts at the first data page, or at the definition page for a table
        // without data.
        const std::uint32_t first = dp.empty() ? plan->tdefPage : dp.front();
        const bool inlineFits = dp.empty() || dp.back() - first < kInlineMapBytes * 8;
        if (inlineFits && !options.forceIndirectMaps) {
            used.assign(5 + kInlineMapBytes, 0);
            used[0] = kMapInline;
            Put32(&used[1], first);
            // Example: first 10 with pages 10, 11 and 13 sets bits 0, 1 and 3, so used[5] is 0x0B.
            for (std::uint32_t pg : dp) used[5 + (pg - first) / 8] |= static_cast<std::uint8_t>(1u << ((pg - first) % 8));
        } else {
            // An indirect map points to bitmap pages, each covering kPagesPerMapPage pages counted
            // from page 0. The number needed follows from the last data page. These bitmap pages
            // are appended after all tables.
            used.assign(1 + 4 * kIndirectMapPointers, 0);
            used[0] = kMapIndirect;
            const std::uint32_t last = dp.empty() ? 0 : dp.back();
            const std::size_t needed = last / kPagesPerMapPage + 1;
            if (needed > kIndirectMapPointers) throw std::invalid_argument("database too large");
            for (std::size_t k = 0; k < needed; ++k) {
                Page bitmap{};
                bitmap[0] = kPageUsageMap;
                bitmap[1] = 0x01;
                for (std::uint32_t pg : dp) {
                    if (pg / kPagesPerMapPage != k) continue;
                    const std::size_t bit = pg % kPagesPerMapPage;
                    bitmap[kMapPageBitmapOffset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
                }
                Put32(&used[1 + 4 * k], static_cast<std::uint32_t>(pages.size()));
                pages.push_back(bitmap);
            }
        }
        // The free-space map marks no page as free, only its start.
        Bytes freeMap(5 + kInlineMapBytes, 0);
        Put32(&freeMap[1], first);
        // The used row is added first, so the free row is always usedRow + 1 on the same map page.
        const auto usedRow = static_cast<std::uint32_t>(maps.Rows());
        if (!maps.Fits(used.size())) throw std::invalid_argument("too many tables");
        maps.Add(used);
        if (!maps.Fits(freeMap.size())) throw std::invalid_argument("too many tables");
        maps.Add(freeMap);
        // Definition pages are built last because they carry their map rows' pointers, page 1
        // shifted left by 8 with the row ORed in.
        const Page tdef = TdefPage(*plan, (mapPage << 8) | usedRow, (mapPage << 8) | (usedRow + 1));
        pages[plan->tdefPage] = tdef;
    }
    pages[mapPage] = maps.Image();

    // layout is optional and reports the final page numbers of every table, including the catalog
    // under its own name.
    if (layout) {
        layout->mapPage = mapPage;
        layout->tdefPage.clear();
        layout->dataPages.clear();
        for (TablePlan *plan : all) {
            layout->tdefPage[plan->table->name] = plan->tdefPage;
            layout->dataPages[plan->table->name] = plan->dataPages;
        }
        layout->movedSlots = movedSlots;
        layout->lvalPages = lvalPages;
        layout->pageCount = static_cast<std::uint32_t>(pages.size());
    }
    std::vector<std::uint8_t> out(pages.size() * kPageSize);
    for (std::size_t i = 0; i < pages.size(); ++i) std::memcpy(&out[i * kPageSize], pages[i].data(), kPageSize);
    return out;
}

void Write(const std::filesystem::path &path, const std::vector<Table> &tables, const Options &options,
           Layout *layout) {
    // The whole image is built before the disk is touched, so an error in Build leaves an existing
    // file as it was.
    const std::vector<std::uint8_t> image = Build(tables, options, layout);
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
        // The stream is closed before it is tested, so a failed final flush also counts as a write
        // error.
        f.close();
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::error_code ec;
    // The image goes to path.tmp and is then renamed over the target. If the rename fails, the
    // temporary file is removed before throwing.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("cannot replace " + path.string());
    }
}

}  // namespace jet4
