/*
 * Skips C-locale white space and one sign, then builds the digits as a negative long long, whose
 * range reaches INT_MIN, clamping the result at either end of int.
 */
#include "BoundedAtoi.h"

#include <climits>

namespace {
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

int BoundedAtoi(const char *text) {
    if (!text) return 0;
    while (IsCSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    // Accumulate as a negative number: its range holds INT_MIN.
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 - (*text - '0');
        // Holding INT_MIN - 1 stops growth on long digit runs yet stays out of range for both
        // signs: "-99999999999" gives INT_MIN, "2147483648" gives INT_MAX.
        if (value < static_cast<long long>(INT_MIN)) value = static_cast<long long>(INT_MIN) - 1;  // saturate
    }
    if (negative) return value < INT_MIN ? INT_MIN : static_cast<int>(value);
    if (value < -static_cast<long long>(INT_MAX)) return INT_MAX;
    return static_cast<int>(-value);
}

int BoundedAtoi(const QString &text) {
    return BoundedAtoi(text.toLatin1().constData());
}
