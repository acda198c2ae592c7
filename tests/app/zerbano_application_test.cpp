/*
 * Shows that an exception thrown during an event's delivery becomes a false result and one log
 * entry, and that the next delivery returns its own result.
 */
#include "app/zerbano_application.h"
#include "core/utils/log.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>

#include <stdexcept>

namespace {

TEST(ZerbanoApplicationTest, AnErrorEscapingADeliveryIsLoggedAndTheLoopGoesOn) {
    LogCapture log;
    QTimer receiver;
    // The log entry names the receiver by class and object name, hence the name.
    receiver.setObjectName(QStringLiteral("heartbeat"));
    QEvent event(QEvent::Timer);
    EXPECT_FALSE(
        ZerbanoApplication::deliverGuarded(&receiver, &event, []() -> bool { throw std::runtime_error("boom"); }));
    EXPECT_EQ(log.lines(), QStringList{"UNCAUGHT: boom\n  while delivering Timer to QTimer \"heartbeat\""});
    EXPECT_TRUE(ZerbanoApplication::deliverGuarded(&receiver, &event, [] { return true; }));
    EXPECT_EQ(log.lines().size(), 1);
}

}  // namespace
