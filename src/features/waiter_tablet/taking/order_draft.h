#pragma once

// The cart review's order: what it shows (titles, voice banner) and the order document it
// writes from the cart, the order being taken and the seat's open orders. Plain functions.

#include "features/menu/menu_notifiers.h"
#include "features/waiter/order/business_day.h"
#include "features/waiter_tablet/taking/cart.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::waiter_tablet {

// Everything the review reads at CONFIRM ORDER.
struct OrderDraft {
    int64_t table = 1;
    int64_t seat = 1;
    Cart cart;
    OrderType orderType = OrderType::dining;
    std::optional<QString> parcelCustomerName;
    std::optional<StaffMember> waiter;
    std::optional<QString> sessionName;  // the signed-in session's name, when no waiter
    menu::MenuItems menu;
    menu::Categories categories;
    std::vector<WaiterOrder> activeOrders;  // empty while the live list loads or failed
    waiter::BusinessDay businessDay;        // the day a running round's first round must lie in
    std::optional<QString> voicePath;
    std::optional<int64_t> voiceDurationMs;
};

bool hasVoiceNote(const std::optional<QString> &voicePath);

// The review's header and banner texts.
struct ReviewTexts {
    bool voiceOnly = false;
    bool nothingToSend = false;
    QString title;
    QString subtitle;
    QString bannerTitle;  // empty without a voice note
    QString bannerLine;
};
ReviewTexts reviewTexts(bool cartEmpty, const std::optional<QString> &voicePath,
                        const std::optional<int64_t> &voiceDurationMs);
// "1:05" from milliseconds: whole minutes unpadded, seconds padded.
QString minutesSeconds(int64_t ms);

// The seat's orders still open (not billed, completed or cancelled).
std::vector<WaiterOrder> openOrdersOfSeat(const std::vector<WaiterOrder> &orders, int64_t table, int64_t seat);

// The document CONFIRM ORDER writes, made at `now` for the owner `restaurantUid`.
WaiterOrder buildWaiterOrder(const OrderDraft &draft, const QString &restaurantUid, const DateTime &now);

// "/waiter/order/success?table=…&seat=…&id=…&count=…&total=…" (the total without decimals).
QString orderSentAddress(int64_t table, int64_t seat, const QString &orderId, int64_t count, double total);
// "/waiter/order?table=…&seat=…".
QString orderScreenAddress(int64_t table, int64_t seat);

}  // namespace features::waiter_tablet
