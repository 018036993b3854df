/*
 * Matches text against a LIKE pattern after both become case-folded code points. The constructor
 * splits the pattern at "%" into fixed-length pieces. Matches anchors the first piece at the start
 * and the last at the end, then places each middle piece leftmost in the gap with a bit-parallel
 * shift-and search. The mutable buffers and step count change inside const calls, so one Pattern
 * must not run Matches from two threads at once.
 */
#include "MdbLike.h"

#include <algorithm>

namespace mdblike {

void Fold(const QString &text, std::u32string &out) {
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // An unpaired surrogate is kept as its own code point.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        out.push_back(QChar::toCaseFolded(c));
    }
}

Pattern::Piece Pattern::MakePiece(std::u32string chars) {
    Piece piece;
    // One 64-bit word per 64 positions, rounded up: a 65-character piece uses 2 words.
    piece.words = (chars.size() + 63) / 64;
    piece.keys.assign(chars.begin(), chars.end());
    // "_" gets no key; its positions go to wild, which accepts any character.
    piece.keys.erase(std::remove(piece.keys.begin(), piece.keys.end(), U'_'), piece.keys.end());
    std::sort(piece.keys.begin(), piece.keys.end());
    piece.keys.erase(std::unique(piece.keys.begin(), piece.keys.end()), piece.keys.end());
    piece.masks.assign(piece.keys.size() * piece.words, 0);
    piece.wild.assign(piece.words, 0);
    // Example "a_a": keys {a}, the mask of a is 0b101 and wild is 0b010.
    for (std::size_t j = 0; j < chars.size(); ++j) {
        const std::uint64_t bit = std::uint64_t{1} << (j % 64);
        if (chars[j] == U'_') {
            piece.wild[j / 64] |= bit;
        } else {
            const auto key = std::lower_bound(piece.keys.begin(), piece.keys.end(), chars[j]) - piece.keys.begin();
            piece.masks[static_cast<std::size_t>(key) * piece.words + j / 64] |= bit;
        }
    }
    piece.chars = std::move(chars);
    return piece;
}

Pattern::Pattern(const QString &pattern) {
    std::u32string folded;
    Fold(pattern, folded);
    // A run of "%" means what one does.
    std::u32string current;
    for (char32_t c : folded) {
        if (c != U'%') {
            current.push_back(c);
        } else if (!m_hasPercent || !current.empty()) {
            m_pieces.push_back(MakePiece(std::exchange(current, {})));
            m_hasPercent = true;
        }
    }
    // The run after the last "%" becomes the last piece, empty when the pattern ends in "%".
    m_pieces.push_back(MakePiece(std::move(current)));
}

bool Pattern::MatchesAt(const Piece &piece, std::size_t at) const {
    const std::size_t k = piece.chars.size();
    m_steps += k;
    for (std::size_t j = 0; j < k; ++j)
        if (piece.chars[j] != U'_' && piece.chars[j] != m_text[at + j]) return false;
    return true;
}

std::size_t Pattern::Find(const Piece &piece, std::size_t from, std::size_t to) const {
    const std::size_t k = piece.chars.size();
    const std::size_t words = piece.words;
    const std::uint64_t found = std::uint64_t{1} << ((k - 1) % 64);
    m_state.assign(words, 0);
    // After reading m_text[i], state bit j set means the first j + 1 characters of the piece end
    // at i.
    for (std::size_t i = from; i < to; ++i) {
        const auto key = std::lower_bound(piece.keys.begin(), piece.keys.end(), m_text[i]);
        const std::uint64_t *mask =
            key != piece.keys.end() && *key == m_text[i]
                ? piece.masks.data() + static_cast<std::size_t>(key - piece.keys.begin()) * words
                : nullptr;
        // Shift the matched prefixes one on, start a new one, keep those the
        // character continues.
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t next = m_state[w] >> 63;
            m_state[w] = ((m_state[w] << 1) | carry) & (piece.wild[w] | (mask ? mask[w] : 0));
            carry = next;
        }
        m_steps += words;
        // One past the match end is where the next piece may start.
        if (m_state[words - 1] & found) return i + 1;
    }
    return std::u32string::npos;
}

bool Pattern::Matches(const QString &text) const {
    Fold(text, m_text);
    m_steps = 0;
    const std::size_t n = m_text.size();
    const Piece &first = m_pieces.front();
    if (!m_hasPercent) return n == first.chars.size() && MatchesAt(first, 0);
    const Piece &last = m_pieces.back();
    // Example "ab%cd" on "abxcd": 2 + 2 fits in 5, "ab" matches at 0 and "cd" at 3.
    if (first.chars.size() + last.chars.size() > n) return false;
    if (!MatchesAt(first, 0) || !MatchesAt(last, n - last.chars.size())) return false;
    // Every piece between has a fixed length, so its leftmost occurrence
    // leaves the most room for those after it: no backtracking is needed.
    std::size_t from = first.chars.size();
    const std::size_t to = n - last.chars.size();
    for (std::size_t p = 1; p + 1 < m_pieces.size(); ++p) {
        // Searching only up to to keeps each middle piece from overlapping the anchored last
        // piece.
        from = Find(m_pieces[p], from, to);
        if (from == std::u32string::npos) return false;
    }
    return true;
}

}  // namespace mdblike
