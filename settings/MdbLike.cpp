#include "MdbLike.h"

namespace mdblike {
namespace {

bool Match(const std::u32string &t, const std::u32string &p) {
    std::size_t ti = 0, pi = 0;
    std::size_t starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == U'_' || p[pi] == t[ti])) {
            ++ti, ++pi;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%') ++pi;
    return pi == p.size();
}

}  // namespace

void Fold(const QString &text, std::u32string &out) {
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        out.push_back(QChar::toCaseFolded(c));
    }
}

Pattern::Pattern(const QString &pattern) { Fold(pattern, m_pattern); }

bool Pattern::Matches(const QString &text) const {
    Fold(text, m_text);
    return Match(m_text, m_pattern);
}

}  // namespace mdblike
