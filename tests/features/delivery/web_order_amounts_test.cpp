// The ordering site says which number of an order it cannot send.
#include "tools/customer_site/web_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using customer_site::WebOrder;

// A valid order to begin with. Each case spoils a fresh copy, so the problem reported can only
// come from the number that case changed.
WebOrder order() {
    WebOrder o;
    o.customerPhone = QStringLiteral("9845012345");
    o.address = QStringLiteral("12 Lake Road");
    o.lines = {{QStringLiteral("Biryani"), 180, 2, {}, {}}};
    return o;
}

TEST(WebOrderAmounts, EachWrongNumberIsNamed) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        std::function<void(WebOrder &)> spoil;
        const char *problem;
    } cases[] = {
        {"nan price", [&](WebOrder &o) { o.lines[0].price = nan; }, "\"Biryani\": the price is not a number"},
        {"inf price", [&](WebOrder &o) { o.lines[0].price = inf; }, "\"Biryani\": the price is not a number"},
        {"huge price", [](WebOrder &o) { o.lines[0].price = 1e308; }, "\"Biryani\": the price must be from 0 to 10000000"},
        {"huge quantity", [](WebOrder &o) { o.lines[0].quantity = std::numeric_limits<int64_t>::max(); },
         "\"Biryani\": the quantity must be from 1 to 9999"},
        {"nan charge", [&](WebOrder &o) { o.deliveryCharge = nan; }, "the delivery charge is not a number"},
        {"nan latitude",
         [&](WebOrder &o) {
             // Both coordinates are set, and the longitude is a good one, so the message has to
             // name the latitude.
             o.latitude = nan;
             o.longitude = 77.6;
         },
         "the latitude is not a number"},
        {"longitude off the globe",
         [](WebOrder &o) {
             o.latitude = 12.9;
             o.longitude = 181;
         },
         "the longitude must be from -180 to 180"},
    };
    for (const auto &c : cases) {
        WebOrder o = order();
        c.spoil(o);
        // The whole message is compared, including the name of the line at fault.
        EXPECT_EQ(customer_site::problemWith(o), std::optional<QString>(QString::fromUtf8(c.problem))) << c.what;
    }
    WebOrder fine = order();
    // Both limits are inclusive: a price of exactly 10000000 and a quantity of exactly 9999 give
    // no problem.
    fine.lines[0].price = 10'000'000;
    fine.lines[0].quantity = 9'999;
    EXPECT_EQ(customer_site::problemWith(fine), std::nullopt);
}

}  // namespace
