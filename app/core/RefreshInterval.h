// The refresh interval in use: TimeOut in whole seconds, read the atoi way and
// held to the Location dialog's choices. Below 1 (unreadable text reads as 0)
// the timer would fire on every idle pass and keep a core busy.
#pragma once

#include <QString>

#include <algorithm>

#include "BoundedAtoi.h"

inline constexpr int kMinRefreshSeconds = 1;
inline constexpr int kMaxRefreshSeconds = 60;

inline int RefreshIntervalSeconds(const QString &timeOut) {
    return std::clamp(BoundedAtoi(timeOut), kMinRefreshSeconds, kMaxRefreshSeconds);
}
