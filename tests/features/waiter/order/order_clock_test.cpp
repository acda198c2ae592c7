// A web order's own times against the server's write times: a few minutes ahead or a couple of
// hours behind stand; further off, the server's time is taken and the line logged.
#include "features/waiter/order/order_clock.h"

#include "core/utils/log.h"

#include <gtest/gtest.h>

using features::waiter::trustServerClock;

namespace {

WaiterOrder webOrderAt(const DateTime &created) {
    WaiterOrder o;
    o.id = QStringLiteral("WEB-1");
    o.waiterId = QStringLiteral("web_customer");
    o.createdAt = created;
    o.updatedAt = created;
    return o;
}

}  // namespace

TEST(OrderClock, AWebOrderTimeFarOffTheServersWriteTimeTakesTheServers) {
    const DateTime server = DateTime::utc(2026, 12, 27, 23, 59);  // 05:29 in India
    const cloud::Timestamp written = cloud::Timestamp::fromDateTime(server);
    struct Case {
        const char *name;
        int64_t offMinutes;  // the order's time minus the server's
        bool replaced;
    } cases[] = {
        {"on time", 0, false},
        {"4 min ahead", 4, false},
        {"6 min ahead", 6, true},
        {"a site ahead by 3 h 30 (Tokyo for India)", 210, true},
        {"119 min behind", -119, false},
        {"121 min behind", -121, true},
        {"UAE time written from UTC", -240, true},
        {"India's time written from UTC", -330, true},
    };
    for (const Case &c : cases) {
        WaiterOrder order = webOrderAt(server.addSeconds(c.offMinutes * 60));
        LogCapture log;
        EXPECT_EQ(trustServerClock(order, written, written), c.replaced) << c.name;
        EXPECT_EQ(order.createdAt.microsecondsSinceEpoch(),
                  c.replaced ? server.microsecondsSinceEpoch()
                             : server.addSeconds(c.offMinutes * 60).microsecondsSinceEpoch())
            << c.name;
        EXPECT_EQ(log.contains(QStringLiteral("using the server's time")), c.replaced) << c.name;
    }

    // The till's own orders are trusted, and a document the server has not written yet too.
    WaiterOrder counter = webOrderAt(server.addSeconds(-330 * 60));
    counter.waiterId = QStringLiteral("cashier");
    EXPECT_FALSE(trustServerClock(counter, written, written));
    WaiterOrder queued = webOrderAt(server.addSeconds(-330 * 60));
    EXPECT_FALSE(trustServerClock(queued, cloud::Timestamp{}, cloud::Timestamp{}));
}
