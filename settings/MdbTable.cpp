/*
 * Reads rows of a Jet 4 table as text, checking the file before and while libmdb touches it.
 * Database loads the whole file, runs the header and catalog checks, then opens libmdb on the
 * in-memory bytes. ScanFiltered checks the chosen table's definition and columns, lets libmdb load
 * each data page and crack each row, and converts requested fields itself through ValueText and
 * MemoBytes, resolving moved rows with MovedRow and FindRow. Scan is the simpler form that stops
 * delivering rows once its callback returns false.
 */
#include "MdbTable.h"

#include "ComError.h"
#include "MdbFormat.h"

#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <set>

namespace mdbtable {
namespace {

using namespace mdbformat;

MdbHandle *H(void *p) { return static_cast<MdbHandle *>(p); }

// Bytes starting FF FE are compressed: a single byte is the character with that code, and each
// zero byte switches between single bytes and 16-bit little-endian units; FF FE 61 62 gives "ab".
QString Jet4Text(const std::uint8_t *b, std::size_t n) {
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        bool narrow = true;
        for (std::size_t i = 2; i < n;) {
            if (b[i] == 0) {
                narrow = !narrow;
                ++i;
            } else if (narrow) {
                out.append(QChar(b[i++]));
            } else if (i + 1 < n) {
                out.append(QChar(static_cast<char16_t>(b[i] | (b[i + 1] << 8))));
                i += 2;
            } else {
                // A wide unit with only one byte left ends the text.
                break;
            }
        }
    } else {
        // Without the marker the bytes are UTF-16LE; an odd last byte is ignored.
        for (std::size_t i = 0; i + 1 < n; i += 2) out.append(QChar(static_cast<char16_t>(b[i] | (b[i + 1] << 8))));
    }
    return out;
}

// Shortest text that reads back as the value at the type's precision, the
// form a variant conversion gives ("5.5", "12.25", "-3.5", "1E+20").
QString FloatText(double v, int digits) {
    char buf[64];
    // digits is 7 for single and 15 for double; general format drops trailing zeros, so 5.5 gives
    // "5.5" and 1e20 gives "1e+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) s[e] = QLatin1Char('E');
    return s;
}

// A scaled integer magnitude as decimal text with the point placed and
// trailing zeros of the fraction dropped.
QString ScaledText(bool negative, unsigned __int128 magnitude, int scale) {
    std::string digits;
    do {
        // Digits are built from the least significant up; the do-while still yields "0" for zero.
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        // Pads with leading zeros so one digit precedes the point: magnitude 5 at scale 4 becomes
        // "00005", then "0.0005".
        if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
        // Then zeros and a bare point are trimmed: 123400 at scale 4 gives "12.3400", then
        // "12.34"; 10000 gives "1." and then "1".
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    // A zero value never gets a sign, so negative zero reads "0".
    if (negative && digits != "0") digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

struct Bound {
    MdbColumn *column;
    int index;  // position in the caller's column list
};

// The bytes of a memo value: inline, in one long-value row, or in a chain of
// rows each starting with the pointer to the next. Every row is checked to
// lie inside a long-value page and none is visited twice.
std::vector<std::uint8_t> MemoBytes(const std::vector<std::uint8_t> &file, const std::uint8_t *field,
                                    std::size_t size, const std::string &table) {
    const std::string what = "a long value of table " + table;
    if (size < kMemoHeader) mdbcheck::Damaged(what + " is cut short");
    const std::uint32_t word = Get32(field);
    // The low 30 bits are the length; the top two bits say whether the value is inline or in one
    // row.
    const std::size_t length = word & kMemoLengthMask;
    if (word & kMemoInline) {
        // Inline data follows the 12-byte header inside the field itself.
        if (length > size - kMemoHeader) mdbcheck::Damaged(what + " is cut short");
        return {field + kMemoHeader, field + kMemoHeader + length};
    }
    // This bound also limits what reserve below allocates.
    if (length > file.size()) mdbcheck::Damaged(what + " is longer than the file");
    std::vector<std::uint8_t> out;
    out.reserve(length);
    std::set<std::uint32_t> seen;
    // Bytes 4 to 7 hold the pointer to the first long-value row.
    std::uint32_t pointer = Get32(field + 4);
    const bool chain = (word & kMemoOneRow) == 0;
    while (out.size() < length) {
        mdbcheck::RowSpan row;
        // Each pointer may be visited once, so a loop in the chain fails instead of running
        // forever.
        if (!seen.insert(pointer).second) mdbcheck::Damaged(what + " runs in a circle");
        if (!mdbcheck::FindRow(file, pointer, row)) mdbcheck::Damaged(what + " points at a row that does not exist");
        // A row of an ordinary data page would be read as text.
        if (std::memcmp(row.page + kDataTdefOffset, kLongValuePage, sizeof kLongValuePage) != 0)
            mdbcheck::Damaged(what + " points at a page that holds no long values");
        const std::uint8_t *data = row.page + row.start;
        std::size_t n = row.end - row.start;
        // In a chain each row begins with the pointer to the next, then data.
        if (chain) {
            if (n < 4) mdbcheck::Damaged(what + " is cut short");
            pointer = Get32(data);
            data += 4;
            n -= 4;
        } else if (n < length) {
            mdbcheck::Damaged(what + " is cut short");
        }
        // Takes only what is still missing, so bytes past the length in the last row are ignored.
        n = std::min(n, length - out.size());
        out.insert(out.end(), data, data + n);
        // A zero next pointer before all bytes are collected means the chain ends early.
        if (chain && out.size() < length && pointer == 0) mdbcheck::Damaged(what + " is cut short");
    }
    return out;
}

// The row that a moved row's slot points at: on a data page of the same
// table, and itself no pointer (Access never chains them).
mdbcheck::RowSpan MovedRow(const std::vector<std::uint8_t> &file, const std::uint8_t *slot, std::size_t size,
                           std::uint32_t tdefPage, const std::string &table) {
    const std::string what = "a moved row of table " + table;
    // The slot holds a 32-bit row pointer.
    if (size < 4) mdbcheck::Damaged(what + " is cut short");
    mdbcheck::RowSpan target;
    if (!mdbcheck::FindRow(file, Get32(slot), target)) mdbcheck::Damaged(what + " points at a row that does not exist");
    // The target page's table field must equal this table's definition page.
    if (Get32(target.page + kDataTdefOffset) != tdefPage) mdbcheck::Damaged(what + " points into another table");
    // A target that is itself a lookup row would need another hop, which is refused.
    if (target.flags & kRowLookup) mdbcheck::Damaged(what + " points at another moved row");
    return target;
}

}  // namespace

// Each case reads as many bytes as its type needs; reaching the end, by too few bytes or by a type
// not handled, throws through Damaged.
QString ValueText(std::uint8_t type, const std::uint8_t *b, std::size_t n, int scale) {
    switch (type) {
    case MDB_TEXT: return Jet4Text(b, n);
    case MDB_BYTE: if (n >= 1) return QString::number(b[0]); break;
    case MDB_INT: if (n >= 2) return QString::number(static_cast<std::int16_t>(Get16(b))); break;
    case MDB_LONGINT: if (n >= 4) return QString::number(static_cast<std::int32_t>(Get32(b))); break;
    case MDB_MONEY:
        if (n >= 8) {
            // Eight little-endian bytes as a signed count of ten-thousandths: 55000 gives "5.5".
            const std::int64_t v = static_cast<std::int64_t>(Get32(b) | (std::uint64_t{Get32(b + 4)} << 32));
            const bool neg = v < 0;
            // Negating in 128 bits also covers the most negative 64-bit value, whose magnitude
            // does not fit int64.
            const unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-(static_cast<__int128>(v))) : static_cast<unsigned __int128>(v);
            return ScaledText(neg, mag, 4);
        }
        break;
    case MDB_FLOAT:
        if (n >= 4) {
            const std::uint32_t bits = Get32(b);
            float f;
            std::memcpy(&f, &bits, 4);
            return FloatText(f, 7);
        }
        break;
    case MDB_DOUBLE:
        if (n >= 8) {
            const std::uint64_t bits = Get32(b) | (std::uint64_t{Get32(b + 4)} << 32);
            double d;
            std::memcpy(&d, &bits, 8);
            return FloatText(d, 15);
        }
        break;
    case MDB_NUMERIC:
        if (n >= 17) {
            unsigned __int128 mag = 0;
            // Byte 0 holds the sign in its top bit; the next 16 bytes are four 32-bit words, most
            // significant word first, each little-endian.
            for (int w = 0; w < 4; ++w) mag = (mag << 32) | Get32(b + 1 + 4 * w);
            // Clamping the scale to 0 through 38 bounds the padding in ScaledText.
            return ScaledText((b[0] & 0x80) != 0, mag, std::clamp(scale, 0, 38));
        }
        break;
    default: break;
    }
    mdbcheck::Damaged("a stored value is cut short");
}

// The checks run before libmdb, so libmdb opens only a file whose header and catalog passed.
Database::Database(const std::filesystem::path &path) : m_file(mdbcheck::ReadFile(path)) {
    mdbcheck::CheckHeader(m_file);
    const mdbcheck::TableInfo catalog = mdbcheck::CheckTable(m_file, kCatalogPage, "MSysObjects");
    // catalog is true so that LvProp may be long binary.
    mdbcheck::RequireColumns(catalog, "MSysObjects", {"Id", "Name", "Type", "Flags", "LvProp"}, true);
    MdbHandle *mdb = mdb_open_buffer(m_file.data(), m_file.size(), MDB_NOFLAGS);
    if (!mdb) throw CComError(E_FAIL, QStringLiteral("not an Access database"));
    m_mdb = mdb;
    // This fills mdb->catalog, which ScanFiltered searches.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) mdbcheck::Damaged("the catalog cannot be read");
}

Database::~Database() {
    if (m_mdb) mdb_close(H(m_mdb));
}

void Database::Scan(const std::string &table, const std::vector<const char *> &columns,
                    const std::function<bool(std::vector<Field> &)> &onRow) {
    // go carries the last onRow result into the filter: once onRow returns false, every later row
    // is refused by wanted, though pages are still read to the end.
    bool go = true;
    ScanFiltered(
        table, columns, [&](const Field &) { return go; },
        [&](std::vector<Field> &row) { go = onRow(row); });
}

void Database::ScanFiltered(const std::string &table, const std::vector<const char *> &columns,
                            const std::function<bool(const Field &first)> &wanted,
                            const std::function<void(std::vector<Field> &)> &onRow) {
    MdbHandle *mdb = H(m_mdb);
    MdbCatalogEntry *entry = nullptr;
    // Table names compare case-insensitively in ASCII; the first match wins.
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && g_ascii_strcasecmp(e->object_name, table.c_str()) == 0) {
            entry = e;
            break;
        }
    }
    if (!entry) mdbcheck::Damaged("table " + table + " is missing");
    // Page numbers above 24 bits are refused before the narrowing cast to uint32_t.
    if (entry->table_pg > 0xFFFFFF) mdbcheck::Damaged("table " + table + " has no definition page");
    // Each table has its own definition page, so it is checked here before libmdb reads it.
    const mdbcheck::TableInfo info = mdbcheck::CheckTable(m_file, static_cast<std::uint32_t>(entry->table_pg), table);
    mdbcheck::RequireColumns(info, table, columns);

    // mdb_free_tabledef releases the definition on every exit, including a throw from a check.
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> def(mdb_read_table(entry), mdb_free_tabledef);
    if (!def || !mdb_read_columns(def.get())) mdbcheck::Damaged("the definition of table " + table + " cannot be read");
    std::vector<Bound> bound;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        MdbColumn *found = nullptr;
        for (guint i = 0; i < def->num_cols; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            // No break: when two libmdb columns match a name, the later one is bound.
            if (g_ascii_strcasecmp(c->name, columns[k]) == 0) found = c;
        }
        if (!found) mdbcheck::Damaged("column " + table + "." + columns[k] + " is missing");
        bound.push_back({found, static_cast<int>(k)});
    }
    // Field positions of the cracked row by column object.
    std::vector<MdbField> fields(def->num_cols + 1);
    // fieldOf[k] is the cracked field index of requested column k, or -1; it is rebuilt for every
    // row.
    std::vector<int> fieldOf(columns.size(), -1);

    std::vector<Field> row(columns.size());
    std::vector<std::uint8_t> memo;
    // Gives nullopt for a null or unmapped field; the bounds test keeps reads inside the row span
    // just cracked.
    auto fieldText = [&](std::size_t k, std::size_t rowStart, std::size_t rowEnd) -> Field {
        const int f = fieldOf[k];
        if (f < 0 || fields[f].is_null) return std::nullopt;
        const MdbField &fd = fields[f];
        if (fd.start < 0 || fd.siz < 0 || static_cast<std::size_t>(fd.start) < rowStart ||
            static_cast<std::size_t>(fd.start) + static_cast<std::size_t>(fd.siz) > rowEnd)
            mdbcheck::Damaged("a row of table " + table + " is malformed");
        const MdbColumn *c = bound[k].column;
        if (c->col_type == MDB_MEMO) {
            // Memo bytes are read from pg_buf, which holds whichever page the row was cracked on,
            // a moved row's target included.
            memo = MemoBytes(m_file, mdb->pg_buf + fd.start, static_cast<std::size_t>(fd.siz), table);
            return ValueText(MDB_TEXT, memo.data(), memo.size(), 0);
        }
        return ValueText(static_cast<std::uint8_t>(c->col_type), mdb->pg_buf + fd.start,
                         static_cast<std::size_t>(fd.siz), c->col_scale);
    };

    // libmdb cracks rows in its page buffer: for a moved row the page that
    // holds it is copied there, and the scanned page put back afterwards.
    std::array<std::uint8_t, kPageSize> scanned;
    static_assert(sizeof mdb->pg_buf >= kPageSize);
    mdb_rewind_table(def.get());
    // mdb_read_next_dpg loads each data page into pg_buf; the copy in scanned keeps it while
    // pg_buf is overwritten for moved rows.
    while (mdb_read_next_dpg(def.get()) > 0) {
        std::memcpy(scanned.data(), mdb->pg_buf, kPageSize);
        const std::uint8_t *p = scanned.data();
        bool away = false;
        const std::size_t rows = Get16(p + kDataRowCountOffset);
        const std::size_t rowTable = kDataRowTableOffset + 2 * rows;
        if (rowTable > kPageSize) mdbcheck::Damaged("a data page of table " + table + " is malformed");
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint16_t raw = Get16(p + kDataRowTableOffset + 2 * r);
            if (raw & kRowDeleted) continue;  // also the moved rows themselves
            std::size_t start = raw & kRowOffsetMask;
            std::size_t end = r == 0 ? kPageSize : (Get16(p + kDataRowTableOffset + 2 * (r - 1)) & kRowOffsetMask);
            if (start < rowTable || start >= end || end > kPageSize)
                mdbcheck::Damaged("a data page of table " + table + " is malformed");
            // A moved row earlier on this page left its target page in pg_buf; it is put back
            // before the next row is cracked.
            if (away) {
                std::memcpy(mdb->pg_buf, scanned.data(), kPageSize);
                away = false;
            }
            if (raw & kRowLookup) {
                // The lookup slot holds only a pointer; the row is cracked from the target page at
                // the target's span.
                const mdbcheck::RowSpan moved = MovedRow(m_file, p + start, end - start, info.tdefPage, table);
                std::memcpy(mdb->pg_buf, moved.page, kPageSize);
                away = true;
                start = moved.start;
                end = moved.end;
            }
            // mdb_crack_row splits the bytes in pg_buf between start and end into fields.
            const int n = mdb_crack_row(def.get(), static_cast<int>(start), end - start, fields.data());
            if (n <= 0) mdbcheck::Damaged("a row of table " + table + " is malformed");
            std::fill(fieldOf.begin(), fieldOf.end(), -1);
            for (int f = 0; f < static_cast<int>(def->num_cols); ++f) {
                const int colnum = fields[f].colnum;
                // Column numbers outside the definition are ignored, leaving that requested column
                // null.
                if (colnum < 0 || colnum >= static_cast<int>(def->num_cols)) continue;
                auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, colnum));
                for (const Bound &b : bound)
                    if (b.column == c) fieldOf[b.index] = f;
            }
            // columns must hold at least one name, since row[0] is always read; it alone decides
            // through wanted whether the other fields are converted.
            row[0] = fieldText(0, start, end);
            if (!wanted(row[0])) continue;
            for (std::size_t k = 1; k < columns.size(); ++k) row[k] = fieldText(k, start, end);
            // The same row vector is reused for every row, so onRow must copy what it keeps.
            onRow(row);
        }
        // Restores pg_buf to the scanned page before libmdb reads the next one.
        if (away) std::memcpy(mdb->pg_buf, scanned.data(), kPageSize);
    }
}

}  // namespace mdbtable
