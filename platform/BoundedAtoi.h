// Reading a number "the atoi way" without its undefined behaviour: leading
// white space (C locale), an optional sign, then decimal digits up to the
// first other character; no digits give 0. A value beyond the int range is
// clamped to INT_MIN or INT_MAX instead of overflowing. Independent of the
// process locale.
#pragma once

#include <QString>

// Narrow text; null gives 0.
int BoundedAtoi(const char *text);
// Wide text, narrowed through Latin-1 first: a character outside Latin-1
// ends the number like any other non-digit.
int BoundedAtoi(const QString &text);
