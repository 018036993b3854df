// Splits one text on a delimiter and hands the pieces out in order. The
// constructor trims the text; white space right after a delimiter never
// reaches a token, white space before one stays in it. A delimiter at the end
// closes the last token; one at the start or two in a row give empty tokens.
#pragma once

#include "WideString.h"

class CToken {
public:
    // delimiter is one character in every use; a longer one is consumed
    // whole, an empty one never matches (the text is then one token).
    CToken(CString text, CString delimiter);
    virtual ~CToken() = default;

    // The next token, or an empty text once all are handed out.
    virtual CString GetNextToken();
    virtual bool HasMoreTokens();

    // Number of tokens text holds for this delimiter; changes nothing.
    int CountTokens(const CString &text) const;

    int GetTokenCount() const { return m_nTokenCount; }
    int GetTokensReturned() const { return m_nTokensReturned; }
    CString GetOriginal() const { return m_strOriginal; }
    CString GetRemaining() const { return m_strRemaining; }

private:
    int m_nTokenCount = 0;
    int m_nTokensReturned = 0;
    CString m_strOriginal;
    CString m_strRemaining;
    CString m_strDelimiter;
};
