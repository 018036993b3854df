/*
 * Checks that BoundedAtoi reads a leading decimal integer the way atoi does and clamps values past
 * the int range to INT_MAX or INT_MIN instead of overflowing. It skips C-locale white space, takes
 * one optional sign and stops at the first character that is not a digit. Each case runs through
 * the QString form, and also through the narrow char form when its text is plain ASCII. A null
 * narrow pointer reads as 0.
 */
#include "BoundedAtoi.h"

#include "../CaseName.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct AtoiCase {
    const char16_t *text;
    int value;
};
// gtest prints a failing case through this, as its quoted text and the value expected.
void PrintTo(const AtoiCase &c, std::ostream *out) { *out << QuotedText(c.text) << " reads " << c.value; }

class BoundedAtoiCases : public ::testing::TestWithParam<AtoiCase> {};

TEST_P(BoundedAtoiCases, ReadsLikeAtoiAndClamps) {
    const AtoiCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(BoundedAtoi(text), c.value);
    // The narrow form agrees wherever the text is plain ASCII.
    bool ascii = true;
    // A single character at or above 0x80 sends the case to the QString form only.
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        EXPECT_EQ(BoundedAtoi(text.toLatin1().constData()), c.value);
    }
}

// Worked cases: "2147483648" is one past INT_MAX and reads INT_MAX; "1e3" stops at the e and reads
// 1; "0x10" stops at the x and reads 0, because no base prefix is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedAtoiCases,
    ::testing::Values(AtoiCase{u"", 0}, AtoiCase{u"   ", 0}, AtoiCase{u"42", 42}, AtoiCase{u" \t\n\v\f\r42", 42},
                      AtoiCase{u"+7", 7}, AtoiCase{u"-7", -7}, AtoiCase{u"007", 7}, AtoiCase{u"12abc", 12},
                      AtoiCase{u"12.75", 12}, AtoiCase{u"1e3", 1}, AtoiCase{u"0x10", 0}, AtoiCase{u"abc", 0},
                      AtoiCase{u"- 5", 0}, AtoiCase{u"--5", 0}, AtoiCase{u"5 6", 5},
                      AtoiCase{u"2147483647", INT_MAX}, AtoiCase{u"2147483648", INT_MAX},
                      AtoiCase{u"-2147483648", INT_MIN}, AtoiCase{u"-2147483649", INT_MIN},
                      AtoiCase{u"99999999999999999999999999999999", INT_MAX},
                      AtoiCase{u"-99999999999999999999999999999999", INT_MIN},
                      AtoiCase{u"00000000000000000000000000000012", 12},
                      // Outside the C locale's classes: no white space, no digit.
                      AtoiCase{u"\u00a012", 0}, AtoiCase{u"\u0661\u0662", 0}, AtoiCase{u"\uff11", 0},
                      AtoiCase{u"3\u00b0", 3}),
    [](const ::testing::TestParamInfo<AtoiCase> &info) {
        return CaseName(info.index, QString::fromUtf16(info.param.text).toStdString());
    });

TEST(BoundedAtoi, NullTextIsZero) { EXPECT_EQ(BoundedAtoi(static_cast<const char *>(nullptr)), 0); }

}  // namespace
