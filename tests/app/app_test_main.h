// main() of the app tests: a QApplication on the offscreen platform, then
// GoogleTest. Pinned to UTC so that the clock path reads a known moment.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#define TEVRIN_APP_TEST_MAIN                                             \
    int main(int argc, char **argv) {                                    \
        setenv("TZ", "UTC", 1);                                          \
        tzset();                                                         \
        if (!std::getenv("QT_QPA_PLATFORM"))                             \
            setenv("QT_QPA_PLATFORM", "offscreen", 1);                   \
        QApplication application(argc, argv);                            \
        ::testing::InitGoogleTest(&argc, argv);                          \
        return RUN_ALL_TESTS();                                          \
    }
