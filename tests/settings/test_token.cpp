/*
 * Tests of CToken, which splits a text on a delimiter string and hands the pieces out one at a
 * time. A parameterised table checks, for each input, the token count, every token in order, that
 * the walk then ends with a null string, and how many tokens were handed out. Single tests cover
 * reading past the end without asking, CountTokens on other text leaving the object's state alone,
 * the caller's strings staying unchanged, and an empty delimiter.
 */
#include "CToken.h"

#include "../CaseName.h"

#include <gtest/gtest.h>

namespace {

// One case: the text and delimiter as UTF-16 literals, so Unicode white space can be written
// directly, and the tokens expected in order.
struct SplitCase {
    const char16_t *text;
    const char16_t *delimiter;
    std::vector<QString> tokens;
};
// gtest calls this overload to name a failing case by its quoted text and delimiter instead of
// dumping the struct's bytes.
void PrintTo(const SplitCase &c, std::ostream *out) {
    *out << QuotedText(c.text) << " split on " << QuotedText(c.delimiter);
}

class TokenSplit : public ::testing::TestWithParam<SplitCase> {};

// Walks all tokens and checks the count, each token and that the walk ends.
TEST_P(TokenSplit, YieldsExactlyTheCountedTokens) {
    const SplitCase &c = GetParam();
    CToken token(QString::fromUtf16(c.text), QString::fromUtf16(c.delimiter));
    // The count is asserted first, so a wrong count ends the case before it turns into a run of
    // token mismatches.
    ASSERT_EQ(token.GetTokenCount(), static_cast<int>(c.tokens.size()));
    for (const QString &expected : c.tokens) {
        ASSERT_TRUE(token.HasMoreTokens());
        EXPECT_EQ(token.GetNextToken(), expected);
    }
    EXPECT_FALSE(token.HasMoreTokens());
    // A read past the last token gives a null QString, and the check below shows that such a read
    // is not counted.
    EXPECT_EQ(token.GetNextToken(), QString());
    EXPECT_EQ(token.GetTokensReturned(), static_cast<int>(c.tokens.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenSplit,
    ::testing::Values(
        SplitCase{u"", u"^", {}},
        SplitCase{u" \t \n ", u"^", {}},
        SplitCase{u"^", u"^", {u""_qs}},
        SplitCase{u"a^b", u"^", {u"a"_qs, u"b"_qs}},
        SplitCase{u"a^b^", u"^", {u"a"_qs, u"b"_qs}},
        SplitCase{u"^a", u"^", {u""_qs, u"a"_qs}},
        SplitCase{u"a^^b", u"^", {u"a"_qs, u""_qs, u"b"_qs}},
        SplitCase{u"a^ ^b", u"^", {u"a"_qs, u""_qs, u"b"_qs}},
        // Outer blanks trimmed, blanks after a delimiter dropped, before kept.
        SplitCase{u"  2024 - 05 -7 ", u"-", {u"2024 "_qs, u"05 "_qs, u"7"_qs}},
        SplitCase{u"12:30:05", u":", {u"12"_qs, u"30"_qs, u"05"_qs}},
        // A query row set: rows end with "^", fields split on "#".
        SplitCase{u"Bangalore#India#12.98#77.58#5.5^Bangkok#Thailand#13.75#100.5#7^", u"^",
                  {u"Bangalore#India#12.98#77.58#5.5"_qs, u"Bangkok#Thailand#13.75#100.5#7"_qs}},
        // Unicode white space counts too, whatever the locale.
        SplitCase{u"\u00a0a^\u2003b\u3000", u"^", {u"a"_qs, u"b"_qs}},
        // The delimiter is matched case-sensitively.
        SplitCase{u"aXbxc", u"x", {u"aXb"_qs, u"c"_qs}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) {
        return CaseName(info.index, QString::fromUtf16(info.param.text).toStdString());
    });

// Reads a fixed number of pieces without calling HasMoreTokens. A piece the text lacks reads as a
// null string and is not counted as returned.
TEST(Token, DateUsersReadThreePiecesWithoutAsking) {
    CToken time(u"12:30:05"_qs, u":"_qs);
    EXPECT_EQ(time.GetNextToken(), u"12"_qs);
    EXPECT_EQ(time.GetNextToken(), u"30"_qs);
    EXPECT_EQ(time.GetNextToken(), u"05"_qs);
    EXPECT_EQ(time.GetNextToken(), QString());
    EXPECT_EQ(time.GetTokensReturned(), 3);

    CToken shortDate(u"2024-05"_qs, u"-"_qs);
    EXPECT_EQ(shortDate.GetNextToken(), u"2024"_qs);
    EXPECT_EQ(shortDate.GetNextToken(), u"05"_qs);
    EXPECT_EQ(shortDate.GetNextToken(), QString());  // the missing day reads empty
    EXPECT_EQ(shortDate.GetTokensReturned(), 2);
}

TEST(Token, EmptyTextHandsOutNothing) {
    CToken token(u"   "_qs, u"^"_qs);
    EXPECT_EQ(token.GetNextToken(), QString());
    EXPECT_EQ(token.GetTokensReturned(), 0);
    EXPECT_EQ(token.GetOriginal(), QString());
}

TEST(Token, CountTokensLeavesTheObjectAlone) {
    CToken token(u" a^b^c "_qs, u"^"_qs);
    EXPECT_EQ(token.GetNextToken(), u"a"_qs);
    // "^x^^y^z" gives five pieces: an empty one before the first delimiter, x, an empty one
    // between the doubled delimiters, y, and z. The count is taken on the argument, not on the
    // object's own text.
    EXPECT_EQ(token.CountTokens(u"^x^^y^z"_qs), 5);
    EXPECT_EQ(token.CountTokens(u"no rows"_qs), 1);
    EXPECT_EQ(token.GetTokenCount(), 3);
    EXPECT_EQ(token.GetTokensReturned(), 1);
    // After one token the rest is "b^c", and the original is the trimmed input, so the outer
    // blanks given to the constructor are gone from both.
    EXPECT_EQ(token.GetRemaining(), u"b^c"_qs);
    EXPECT_EQ(token.GetOriginal(), u"a^b^c"_qs);
    EXPECT_EQ(token.GetNextToken(), u"b"_qs);
}

TEST(Token, CountTokensOnUntrimmedQueryText) {
    const CToken token(u"x"_qs, u"^"_qs);
    EXPECT_EQ(token.CountTokens(QString()), 0);
    // Only white space after a delimiter is dropped: untrimmed blanks count.
    EXPECT_EQ(token.CountTokens(u"  "_qs), 1);
    // The blank after the last delimiter is dropped, so that trailing delimiter adds no token and
    // the count stays one.
    EXPECT_EQ(token.CountTokens(u"  a^ "_qs), 1);
}

TEST(Token, CallersStringsAreNotChanged) {
    QString text = u"  a^b  "_qs;
    QString delimiter = u"^"_qs;
    CToken token(text, delimiter);
    token.GetNextToken();
    EXPECT_EQ(text, u"  a^b  "_qs);
    EXPECT_EQ(delimiter, u"^"_qs);
}

TEST(Token, EmptyDelimiterMakesOneToken) {
    // No caller passes one; it must still end and not loop.
    CToken token(u"a^b"_qs, QString());
    // With no delimiter the whole text is one token, and the walk ends after it.
    EXPECT_EQ(token.GetTokenCount(), 1);
    EXPECT_EQ(token.GetNextToken(), u"a^b"_qs);
    EXPECT_FALSE(token.HasMoreTokens());
}

}  // namespace
