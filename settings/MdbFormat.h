// Layout constants of Jet 4 files shared by the reader's checks and the
// fixture writer, so both agree on one description of the format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mdbformat {

constexpr std::size_t kPageSize = 4096;
constexpr std::uint32_t kCatalogPage = 2;  // MSysObjects' definition page

// Page 0.
constexpr char kSignature[] = "Standard Jet DB";  // at offset 4, after 00 01 00 00
constexpr std::size_t kSignatureOffset = 4;
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::uint8_t kVersionJet4 = 0x01;
constexpr std::size_t kMaskedOffset = 0x18;  // RC4-masked region of the header
constexpr std::size_t kMaskedLength = 128;
constexpr std::uint8_t kHeaderKey[4] = {0xc7, 0xda, 0x39, 0x6b};  // 0x6b39dac7, little-endian
constexpr std::size_t kCodePageOffset = 0x3c;
constexpr std::size_t kDbKeyOffset = 0x3e;  // non-zero: pages are encrypted
constexpr std::size_t kLangIdOffset = 0x6e;
constexpr std::size_t kCreationDateOffset = 0x72;

// Page types (first byte of a page).
constexpr std::uint8_t kPageHeader = 0x00;
constexpr std::uint8_t kPageData = 0x01;
constexpr std::uint8_t kPageTdef = 0x02;
constexpr std::uint8_t kPageUsageMap = 0x05;

// Data pages.
constexpr std::size_t kDataTdefOffset = 4;
// A long-value (memo) page is a data page with this in place of its table.
constexpr char kLongValuePage[4] = {'L', 'V', 'A', 'L'};
constexpr std::size_t kDataRowCountOffset = 12;
constexpr std::size_t kDataRowTableOffset = 14;
constexpr std::uint16_t kRowOffsetMask = 0x1fff;
constexpr std::uint16_t kRowDeleted = 0x8000;
constexpr std::uint16_t kRowLookup = 0x4000;

// Table definition pages.
constexpr std::size_t kTdefLengthOffset = 8;
constexpr std::size_t kTdefRowCountOffset = 16;
constexpr std::size_t kTdefTableTypeOffset = 40;
constexpr std::size_t kTdefMaxColsOffset = 41;
constexpr std::size_t kTdefVarColsOffset = 43;
constexpr std::size_t kTdefColsOffset = 45;
constexpr std::size_t kTdefIndexesOffset = 47;
constexpr std::size_t kTdefRealIndexesOffset = 51;
constexpr std::size_t kTdefUsageMapOffset = 55;
constexpr std::size_t kTdefFreeMapOffset = 59;
constexpr std::size_t kTdefColumnsOffset = 63;
constexpr std::size_t kTdefRealIndexEntrySize = 12;
constexpr std::size_t kColumnEntrySize = 25;
constexpr std::uint8_t kTableUser = 0x4e;
constexpr std::uint8_t kTableSystem = 0x53;

// Offsets inside one 25-byte column entry.
constexpr std::size_t kColType = 0;
constexpr std::size_t kColNumber = 5;
constexpr std::size_t kColVarIndex = 7;
constexpr std::size_t kColRowNumber = 9;
constexpr std::size_t kColMisc = 11;  // text: sort order; decimal: scale, precision
constexpr std::size_t kColFlags = 15;
constexpr std::size_t kColMiscFlags = 16;
constexpr std::size_t kColFixedOffset = 21;
constexpr std::size_t kColLength = 23;
constexpr std::uint8_t kColFlagFixed = 0x01;
constexpr std::uint8_t kColFlagNullable = 0x02;
constexpr std::uint8_t kColMiscCompressed = 0x01;

// The stored size of a fixed column by its type code; 0 for a variable one
// and for a boolean, whose value is its null-mask bit.
inline std::size_t FixedSize(std::uint8_t type) {
    switch (type) {
    case 0x01: return 0;
    case 0x02: return 1;
    case 0x03: return 2;
    case 0x04: case 0x06: return 4;
    case 0x05: case 0x07: case 0x08: return 8;
    case 0x0F: return 16;
    case 0x10: return 17;
    default: return 0;
    }
}

// Usage maps: type 0 holds a start page and a bitmap; type 1 lists pages of
// type 0x05 whose bitmaps (from byte 4) cover kPagesPerMapPage pages each.
constexpr std::uint8_t kMapInline = 0x00;
constexpr std::uint8_t kMapIndirect = 0x01;
constexpr std::size_t kInlineMapBytes = 64;
constexpr std::size_t kIndirectMapPointers = 17;
constexpr std::size_t kMapPageBitmapOffset = 4;
constexpr std::size_t kPagesPerMapPage = (kPageSize - kMapPageBitmapOffset) * 8;

// Memo fields: a 32-bit word of length (low 30 bits) and storage kind, the
// pointer to the first long-value row, four unused bytes, inline data.
constexpr std::size_t kMemoHeader = 12;
constexpr std::uint32_t kMemoInline = 0x80000000u;
constexpr std::uint32_t kMemoOneRow = 0x40000000u;
constexpr std::uint32_t kMemoLengthMask = 0x3FFFFFFFu;

inline std::uint16_t Get16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// RC4 keystream XOR: the header's masking; applying it twice restores the bytes.
void Rc4(const std::uint8_t *key, std::size_t keyLength, std::uint8_t *data, std::size_t length);

}  // namespace mdbformat
