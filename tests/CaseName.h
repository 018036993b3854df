// Names for parameterised test cases that a reader can match to the case
// table: "row", the row's number, then its text with every character outside
// [A-Za-z0-9] as "_" (GoogleTest accepts nothing else), runs folded to one.
// QuotedText prints a case's text for GoogleTest's messages and for the
// names CTest lists, which otherwise show the case's bytes and addresses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline std::string CaseName(std::size_t row, std::string_view text) {
    std::string name = "row" + std::to_string(row) + "_";
    for (const char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (name.back() != '_')
            name += '_';
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

// The text in double quotes, C-escaped where it is not printable ASCII.
inline std::string QuotedText(std::u16string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            quoted += char(c);
        } else {
            quoted += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) quoted += kHex[(c >> shift) & 0xf];
        }
    }
    return quoted + "\"";
}
