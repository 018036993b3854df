/*
 * Converts file-name bytes to QString and back: valid strict UTF-8 becomes UTF-16 characters or
 * surrogate pairs, and each undecodable byte is held as U+DC00 plus the byte, which FileNameBytes
 * reverses.
 */
#include "FileName.h"

#include "Utf8.h"

#include <cstdint>

namespace {
constexpr char16_t kCarriedByte = 0xDC00;  // + the byte, for bytes 0x80..0xFF
}  // namespace

QString FileNameText(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *const end = p + bytes.size();
    while (p < end) {
        std::uint32_t c;
        const std::size_t n = utf8::Decode(p, end, c);
        // Decode fails only on a byte 0x80..0xFF that starts no valid sequence; just that byte is
        // carried (0xE9 alone becomes U+DCE9) and decoding resumes after it.
        if (n == 0) {
            text.append(QChar(static_cast<char16_t>(kCarriedByte + *p++)));
            continue;
        }
        if (c >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
        p += n;
    }
    return text;
}

QByteArray FileNameBytes(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            utf8::Append(bytes, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c >= kCarriedByte + 0x80 && c <= kCarriedByte + 0xFF) {
            bytes += static_cast<char>(c - kCarriedByte);
        } else {
            utf8::Append(bytes, QChar::isSurrogate(c) ? 0xFFFDu : std::uint32_t{c});
        }
    }
    return bytes;
}
