#pragma once

// What one delivery order row shows and offers, as a pure function of the order and its
// surroundings (settings, the settles in flight here, whether a kitchen screen shows it, now).

#include "core/region/region_config.h"
#include "core/utils/date_time.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QString>
#include <QStringList>

namespace features::delivery {

enum class TimeTone { plain, delivered, due, late };

struct OrderRowView {
    QString number;       // "#<n>"
    bool weDeliver = false;
    bool pickup = false;
    QString status;       // the label in capitals
    bool delivered = false;
    double value = 0;
    QString created;      // h:mm a
    QString timeTail;     // after "  ·  ", or empty
    TimeTone tone = TimeTone::plain;
    QString customer, address, phone;
    QStringList items;
    bool acceptReject = false;
    bool markReady = false;
    bool settle = false;
    bool settling = false;     // "SAVING…", disabled
    QString settleLabel;       // "COLLECT & BILL" or "DELIVERED & BILL"
    bool editItems = false;
    bool editCustomer = false;
    double deliveryCharge = 0;  // shown when above 0
    QString code;               // "Pickup code: 1234" / "Delivery OTP: 1234", or empty
    QString riderLine;          // empty: no line
    bool riderTappable = false;
    // Footer: a delivered order's collection, or the line of any other order.
    QString footer;
    double collected = 0;  // a delivered order's "Collected <amount> · <method>"
    QString method;
    bool verified = false;
};


struct RowContext {
    const RestaurantSettings *settings = nullptr;
    bool inFlight = false;
    bool kitchenShows = false;  // a kitchen display will move it to ready
    DateTime now;
};
OrderRowView orderRowView(const WaiterOrder &order, const RowContext &context);

}  // namespace features::delivery
