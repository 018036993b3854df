// The LIKE comparison of the location search: "%" any run of characters,
// "_" exactly one character (a Unicode code point, not a UTF-16 unit),
// every other character itself, compared case-insensitively by Unicode
// simple case folding. No escape: a typed "%" or "_" stays a wildcard.
#pragma once

#include <QString>
#include <string>

namespace mdblike {

class Pattern {
public:
    explicit Pattern(const QString &pattern);
    bool Matches(const QString &text) const;

private:
    std::u32string m_pattern;
    mutable std::u32string m_text;  // reused buffer of the folded text
};

// Code points of text, each simply case-folded.
void Fold(const QString &text, std::u32string &out);

}  // namespace mdblike
