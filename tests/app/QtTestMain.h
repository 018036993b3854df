// The main of the dialog tests: GoogleTest inside a QApplication on the
// offscreen platform (also when the test list is read at build time, where
// no display and no test environment exist), in UTC so that a pinned clock
// reads a known moment.
#pragma once

#include "CGlobalSettings.h"
#include "MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

inline int RunQtTests(int argc, char **argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Saves a picture of a shown widget as <name>.png in the build folder's
// screenshots folder (offscreen rendering); true when written.
inline bool SaveScreenshot(QWidget &widget, const QString &name) {
#ifdef TEVRIN_SCREENSHOT_DIR
    QDir().mkpath(QStringLiteral(TEVRIN_SCREENSHOT_DIR));
    return widget.grab().save(QStringLiteral(TEVRIN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
#else
    (void)widget;
    (void)name;
    return true;
#endif
}

// A dialog test: a fresh current directory (the settings file and the atlas
// live there), a fresh g_GlobalSettings and a recorder of message boxes.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path().toStdString());
        g_GlobalSettings = CGlobalSettings();
        m_oldBox = SetMessageBoxHandler([this](const QString &text) { m_boxes << text; });
    }
    void TearDown() override {
        SetMessageBoxHandler(m_oldBox);
        std::filesystem::current_path(m_oldCwd);
    }

    // The control of a dialog with the given id.
    template <class T>
    static T *Control(const QWidget &dlg, int id) {
        auto *control = dlg.findChild<T *>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    QTemporaryDir m_dir;
    std::filesystem::path m_oldCwd;
    MessageBoxHandler m_oldBox;
    QStringList m_boxes;
};
