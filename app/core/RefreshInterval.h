// The refresh interval in use: TimeOut in whole seconds, read the atoi way.
// Below 1 (unreadable text reads as 0) the timer would fire on every idle
// pass and keep a core busy; above kMaxTimerSeconds the interval in
// milliseconds would overflow. Anything between is kept as stored, also
// above the 1 to 60 seconds the Location dialog offers.
#pragma once

#include <QString>

#include <algorithm>
#include <limits>

#include "BoundedAtoi.h"

inline constexpr int kMinRefreshSeconds = 1;
inline constexpr int kMaxRefreshSeconds = 60;  // the dialog's last choice
inline constexpr int kMaxTimerSeconds = std::numeric_limits<int>::max() / 1000;

inline int RefreshIntervalSeconds(const QString &timeOut) {
    return std::clamp(BoundedAtoi(timeOut), kMinRefreshSeconds, kMaxTimerSeconds);
}
