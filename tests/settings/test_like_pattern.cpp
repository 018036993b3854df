// The search's LIKE matcher against an independent dynamic-programming
// matcher, and its work on patterns that make a backtracking matcher slow.
#include "MdbLike.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Full table over (pattern prefix, text prefix): quadratic, but plainly right.
bool Reference(const QString &pattern, const QString &text) {
    std::u32string p, t;
    mdblike::Fold(pattern, p);
    mdblike::Fold(text, t);
    std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(t.size() + 1, 0));
    m[0][0] = 1;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        m[i][0] = p[i - 1] == U'%' && m[i - 1][0];
        for (std::size_t j = 1; j <= t.size(); ++j) {
            if (p[i - 1] == U'%') m[i][j] = m[i - 1][j] || m[i][j - 1];
            else m[i][j] = m[i - 1][j - 1] && (p[i - 1] == U'_' || p[i - 1] == t[j - 1]);
        }
    }
    return m[p.size()][t.size()];
}

QString Repeat(const QString &s, int n) { return s.repeated(n); }

}  // namespace

TEST(LikePattern, AgreesWithTheReferenceOnChosenCases) {
    const QString names[] = {u""_qs, u"a"_qs, u"Abc"_qs, u"São Paulo"_qs, u"SÃO PAULO"_qs, u"aaaa"_qs,
                             u"abcabcabd"_qs, u"x\U0001F600y"_qs, u"%_"_qs, Repeat(u"ab"_qs, 70) + u"c"_qs};
    const QString patterns[] = {u""_qs,     u"%"_qs,        u"%%"_qs,    u"_"_qs,    u"a"_qs,    u"a%"_qs,
                                u"%a"_qs,   u"%a%"_qs,      u"a%c"_qs,   u"abc"_qs,  u"ABC%"_qs, u"s_o%"_qs,
                                u"%abd"_qs, u"%ab_%abd"_qs, u"x_y"_qs,   u"x__y"_qs, u"%%%_"_qs, u"a%a%a%a%a"_qs,
                                u"___%"_qs, u"%b%b%"_qs,    u"%c%c%"_qs, Repeat(u"ab"_qs, 70) + u"%"_qs,
                                u"%"_qs + Repeat(u"a_"_qs, 40) + u"%"_qs, u"%"_qs + Repeat(u"b_"_qs, 69) + u"c"_qs};
    for (const QString &p : patterns) {
        const mdblike::Pattern pattern(p);
        for (const QString &n : names)
            EXPECT_EQ(pattern.Matches(n), Reference(p, n)) << p.toStdString() << " on " << n.toStdString();
    }
}

TEST(LikePattern, AgreesWithTheReferenceOnRandomCases) {
    std::mt19937 random(14);
    const char16_t alphabet[] = u"abA%_";
    auto draw = [&](int maxLength, int symbols) {
        QString s;
        const int n = std::uniform_int_distribution<int>(0, maxLength)(random);
        for (int i = 0; i < n; ++i) s += QChar(alphabet[std::uniform_int_distribution<int>(0, symbols - 1)(random)]);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString p = draw(10, 5), t = draw(12, 3);
        ASSERT_EQ(mdblike::Pattern(p).Matches(t), Reference(p, t)) << p.toStdString() << " on " << t.toStdString();
    }
}

// Patterns a backtracking matcher spends pattern x name steps on. The work
// here stays within four machine words per name character (pieces of up to
// 255 characters) plus the fixed ends of the pattern, however the pieces are
// arranged; the plain scan of the name is its length.
TEST(LikePattern, WorkIsLinearInTheNameForPathologicalPatterns) {
    struct Case {
        QString pattern;
        QString name;
    };
    const QString as = Repeat(u"a"_qs, 255);
    const Case cases[] = {
        {Repeat(u"%"_qs, 50000) + u"q%"_qs, as},
        {Repeat(u"%a"_qs, 120) + u"%b"_qs, as},
        {u"%"_qs + Repeat(u"a"_qs, 200) + u"b%"_qs, as},
        {u"%"_qs + Repeat(u"_"_qs, 250) + u"b%"_qs, as},
        {Repeat(u"_"_qs, 254) + u"%"_qs, as},
        {u"%"_qs + Repeat(u"a"_qs, 64) + u"b"_qs + Repeat(u"a"_qs, 64) + u"%"_qs, as + u"b"_qs + as},
        {Repeat(u"%a_"_qs, 80) + u"%"_qs, as},
    };
    for (const Case &c : cases) {
        const mdblike::Pattern pattern(c.pattern);
        std::u32string folded;
        mdblike::Fold(c.name, folded);
        const std::size_t scan = folded.size();
        EXPECT_EQ(pattern.Matches(c.name), Reference(c.pattern, c.name))
            << c.pattern.left(40).toStdString();
        EXPECT_LE(pattern.LastSteps(), 4 * scan + 2 * 256) << c.pattern.left(40).toStdString();
        EXPECT_GT(pattern.LastSteps(), 0u);
    }
}
