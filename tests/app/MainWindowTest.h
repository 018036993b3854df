// The main window's tests: a fresh working folder with the ephemeris files, a
// fresh settings object, a recorder of message boxes and a clock pinned at
// kClockMoment.
#pragma once

#include "CGlobalSettings.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "QtTestMain.h"

#include <ctime>
#include <filesystem>
#include <functional>

inline constexpr std::time_t kClockMoment = 1715061600;  // 2024-05-07 06:00:00 UTC

class MainWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::filesystem::create_directory_symlink(ZODREL_TEST_EPHE_DIR, "ephe");
        m_previousClock = SetClockSource([] { return kClockMoment; });
    }
    void TearDown() override {
        SetClockSource(m_previousClock);
        DialogTest::TearDown();
        g_GlobalSettings = CGlobalSettings();
    }

    // Stores settings as a previous run would have left them: the defaults,
    // then change.
    static void StoreSettings(const std::function<void(CGlobalSettings &)> &change) {
        CGlobalSettings settings;
        settings.SetDefaults();
        change(settings);
        SaveSettings(settings);
    }

    ClockSource m_previousClock;
};
