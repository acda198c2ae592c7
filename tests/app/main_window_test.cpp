// The till's first window size fits the screen it opens on.
#include "app/main_window.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowSize, TheFirstWindowFitsTheScreen) {
    struct Case {
        QSize available;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(1920, 1040), QSize(1280, 800)},  // room to spare
        {QSize(1366, 728), QSize(1280, 696)},   // a 1366x768 till with its task bar
        {QSize(1280, 800), QSize(1280, 768)},   // the title bar still fits
        {QSize(), QSize(1280, 800)},            // no screen known
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindow::defaultSize(c.available, true), c.expected) << c.available.height();
    EXPECT_EQ(MainWindow::defaultSize(QSize(393, 851), false), QSize(393, 851)) << "a phone fills its screen";
}

}  // namespace
