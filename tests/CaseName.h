// Names for parameterised test cases that a reader can match to the case
// table. GoogleTest accepts only [A-Za-z0-9_] in a name: every run of other
// characters becomes one "_", and none ends the name.
// QuotedText prints a case's text for GoogleTest's messages and for the
// names CTest lists, which otherwise show the case's bytes and addresses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The description, as a test name ("2024-05-07 06:00, Lahiri" gives
// "2024_05_07_06_00_Lahiri").
inline std::string CaseName(std::string_view description) {
    std::string name;
    for (const char c : description) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// A row of a table whose texts may repeat or be empty: "row", its number,
// then its text ("row9_12_30_05").
inline std::string CaseName(std::size_t row, std::string_view text) {
    const std::string rest = CaseName(text);
    return "row" + std::to_string(row) + (rest.empty() ? "" : "_" + rest);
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
