// The settings of the core tests: the first-run defaults (Bangalore, Lahiri)
// at the fixed moment 2024-05-07 06:00:00.
#pragma once

#include "CGlobalSettings.h"

inline CGlobalSettings FixedMomentDefaults() {
    CGlobalSettings settings;
    settings.SetDefaults();
    settings.m_strUseUserDateTime = "1";
    settings.m_strUserDate = "2024-05-07";
    settings.m_strUserTime = "06:00:00";
    return settings;
}
