#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Every test runs headless, in one fixed time zone (India, no daylight saving), with a
// Qt application object so widgets, timers and event loops work.
int main(int argc, char **argv) {
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
