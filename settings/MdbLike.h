// The LIKE comparison of the location search: "%" any run of characters,
// "_" exactly one character (a Unicode code point, not a UTF-16 unit),
// every other character itself, compared case-insensitively by Unicode
// simple case folding. No escape: a typed "%" or "_" stays a wildcard.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mdblike {

class Pattern {
public:
    explicit Pattern(const QString &pattern);
    bool Matches(const QString &text) const;

    // Work of the last Matches, in machine-word steps over the text's code
    // points: never more than (words of the longest piece) x (its length)
    // plus the pattern's length, whatever the pattern.
    std::size_t LastSteps() const { return m_steps; }

private:
    // A run of the pattern between two "%": fixed length, "_" anywhere.
    // Searched by bit-parallel shift-and, one bit per pattern position.
    struct Piece {
        std::u32string chars;
        std::size_t words = 0;
        std::vector<char32_t> keys;      // distinct characters, sorted
        std::vector<std::uint64_t> masks;  // words per key: where that character stands
        std::vector<std::uint64_t> wild;   // where "_" stands
    };
    static Piece MakePiece(std::u32string chars);
    bool MatchesAt(const Piece &piece, std::size_t at) const;
    // End of the leftmost occurrence of piece in m_text[from, to), or npos.
    std::size_t Find(const Piece &piece, std::size_t from, std::size_t to) const;

    // pieces.front() must begin the text and pieces.back() end it; with no
    // "%" at all there is one piece that must be the whole text.
    std::vector<Piece> m_pieces;
    bool m_hasPercent = false;
    mutable std::u32string m_text;  // reused buffer of the folded text
    mutable std::vector<std::uint64_t> m_state;
    mutable std::size_t m_steps = 0;
};

// Code points of text, each simply case-folded.
void Fold(const QString &text, std::u32string &out);

}  // namespace mdblike
