#pragma once

// What the delivery desk and the rider's app call outside themselves. The order writes wrap the
// order service (tests and pictures set their own); the desk services come from areas that stand
// on this one (the billing service, the kitchen ticket, the order editors) and are filled by the
// application's wiring: an empty entry hides what needs it.

#include "core/state/providers.h"
#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter/order/waiter_order_service.h"
#include "models/auth_session.h"
#include "models/bill.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace features::delivery {

struct DeliveryOrderCalls {
    std::function<QCoro::Task<utils::Result<>>(QString orderId, int64_t etaMinutes)> accept;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, QString rejectedBy, QString reason)> reject;
    // "ok", "wrong_pin", "taken", "locked" or "gone".
    std::function<QCoro::Task<QString>(QString orderId, QString riderId, QString riderName, std::optional<QString> pin)>
        claim;
    // The customer's code at the door, or none to deliver without it: "ok", "wrong", "locked",
    // "gone" or "unreachable".
    std::function<QCoro::Task<QString>(QString orderId, std::optional<QString> code)> checkDeliveryCode;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, std::optional<QString> riderId, std::optional<QString> riderName)>
        assignRider;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, bool selfHandled)> setSelfHandled;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, OrderStatus status)> updateStatus;
    // "ok", "gone", "not_delivery" or "finished".
    std::function<QCoro::Task<QString>(QString orderId, QString address, QString name, QString phone)> updateCustomer;
    std::function<QCoro::Task<utils::Result<>>(QString orderId)> markPickedUp;
    std::function<QCoro::Task<utils::Result<>>(QString orderId)> markOnTheWay;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, QString method, double collected, double cardPart,
                                    double cashPart, std::optional<QString> boyId, std::optional<QString> boyName)>
        markDelivered;
    std::function<QCoro::Task<utils::Result<>>(QString orderId, bool verified)> setCollectionVerified;
    std::function<QCoro::Task<>(QString orderId, double latitude, double longitude)> updateDriverLocation;
};
extern const state::Provider<DeliveryOrderCalls> deliveryOrderCallsProvider;

// How the billing service is asked for an order's bill.
struct DeliveryBillRequest {
    std::optional<QString> methodOverride{};
    double splitCash = 0;
    std::optional<std::pair<QString, QString>> creditCustomer{};  // (name, phone)
    bool unattended = false;  // finds the shift without asking anyone
};

struct DeliveryDeskServices {
    // Numbers, totals, saves and pushes the order's bill; raises when it cannot.
    std::function<QCoro::Task<Bill>(WaiterOrder order, DeliveryBillRequest request)> billOrder;
    // The only billing counter, or counter "1" of several.
    std::function<bool()> isPrimaryBillingCounter;
    // Prints an accepted order's kitchen ticket under this device's claim, when a printer can.
    std::function<void(WaiterOrder order)> printKitchenTicket;
    // The counter's sheet that edits an order's lines.
    std::function<void(QWidget *from, WaiterOrder order)> editItems;
    // The delivery details dialog with (address, name, phone): the answer, or none.
    std::function<QCoro::Task<std::optional<std::array<QString, 3>>>(QWidget *from, std::array<QString, 3> current)>
        askDeliveryDetails;
};
extern const state::Provider<DeliveryDeskServices> deliveryDeskServicesProvider;

// The signed-in session as the desk's background services read it at each event.
extern const state::Provider<std::optional<AuthSession>> deskSessionProvider;
// "admin", "cashier" and "manager" take payments and see bills.
bool roleShowsBills(const std::optional<AuthSession> &session);

}  // namespace features::delivery
