// A device whose server was away reaches it again within 2 s of it answering: the wait between
// attempts doubles from a quarter second but never grows past what keeps that promise.
#include "cloud/client/network/network_transport.h"

#include <gtest/gtest.h>

namespace {

TEST(ReconnectWait, DoublesFromAQuarterSecondAndStaysWithinTwoSecondsWithItsSpread) {
    const cloud::NetworkOptions options;
    EXPECT_EQ(cloud::NetworkTransport::reconnectWaitMs(0, options), 250);
    EXPECT_EQ(cloud::NetworkTransport::reconnectWaitMs(1, options), 500);
    EXPECT_EQ(cloud::NetworkTransport::reconnectWaitMs(2, options), 1000);
    for (int failed = 0; failed <= 40; ++failed) {
        const qint64 wait = cloud::NetworkTransport::reconnectWaitMs(failed, options);
        EXPECT_LE(wait + wait / 4, 2000) << "after " << failed << " failed attempts";
    }
}

}  // namespace
