/*
 * Cuts trimmed text into delimiter-separated tokens. The constructor counts them once with
 * CountTokens, then each GetNextToken cuts one piece off m_strRemaining. The count and the walk
 * must treat delimiters and white space alike, or HasMoreTokens would disagree with what is left.
 */
#include "CToken.h"

namespace {
// White space is Unicode's (QChar::isSpace), fixed whatever the process
// locale says.
CString TrimLeft(const CString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}

CString TrimRight(const CString &text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    return text.left(n);
}

// An empty needle would match at position 0 every time, so CountTokens would never advance; -1
// makes the whole text one token instead.
qsizetype FindDelimiter(QStringView text, const CString &delimiter) {
    return delimiter.isEmpty() ? -1 : text.indexOf(delimiter, 0, Qt::CaseSensitive);
}

QStringView TrimLeft(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}
}  // namespace

CToken::CToken(CString text, CString delimiter)
    : m_strOriginal(TrimRight(TrimLeft(text))),
      m_strRemaining(m_strOriginal),
      m_strDelimiter(std::move(delimiter)) {
    // Counted in the body because CountTokens reads m_strDelimiter, which is initialized last.
    m_nTokenCount = CountTokens(m_strOriginal);
}

int CToken::CountTokens(const CString &text) const {
    int count = 0;
    QStringView rest = text;
    for (qsizetype hit = FindDelimiter(rest, m_strDelimiter); hit >= 0; hit = FindDelimiter(rest, m_strDelimiter)) {
        ++count;
        // Example with ',': "a, b,c" has hits after a and b and then "c" remains, giving 3. "a,"
        // leaves an empty rest, giving 1.
        rest = TrimLeft(rest.mid(hit + m_strDelimiter.size()));
    }
    if (!rest.isEmpty()) ++count;
    return count;
}

bool CToken::HasMoreTokens() { return m_nTokensReturned < m_nTokenCount; }

CString CToken::GetNextToken() {
    if (!HasMoreTokens()) return CString();
    CString token;
    const qsizetype hit = FindDelimiter(m_strRemaining, m_strDelimiter);
    if (hit >= 0) {
        token = m_strRemaining.left(hit);
        m_strRemaining = TrimLeft(m_strRemaining.mid(hit + m_strDelimiter.size()));
    } else {
        token = m_strRemaining;
    }
    ++m_nTokensReturned;
    return token;
}
