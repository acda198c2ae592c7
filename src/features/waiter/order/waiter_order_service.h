#pragma once

// WaiterOrderService: the one place through which every device reads and writes the shared
// order documents ("waiter_orders" under the active root). Static operations only; the
// business-day start is its one piece of state.
//
// Every operation resolves the root afresh (no root: its neutral result, no I/O), talks to
// the application's cloud client (FirebaseService::database()), and catches its failures:
// nothing raises to the caller; a write hands back a utils::Result whose failure says why.
// Checks that two devices could pass at once are decided atomically in the cloud (a transaction, or a write that applies only while the document is
// as it was read).

#include "core/state/stream.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "models/order_status.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace features::waiter {

// The answer of a kitchen-ticket claim.
enum class KotClaim {
    held,     // the cloud confirmed: this device prints the order's tickets
    refused,  // another device holds the claim (or there is nothing to claim)
    assumed,  // the cloud could not be reached: the claim is queued and taken as ours
};

// Which flag of an order line a kitchen tap sets.
enum class ItemFlag { done, served };

// The answer of a write that first checks the order as it is stored now.
struct CheckedWrite {
    bool ok = false;        // written, or queued while the cloud could not be reached in time
    QString refusal;        // the check's words when it refused (nothing was written)
    bool changed = false;   // the order changed between the check and the write (nothing written)
};
// Looks at the stored order: an empty text lets the write through, any other text refuses it.
using OrderCheck = std::function<QString(const WaiterOrder &stored)>;

class WaiterOrderService {
public:
    WaiterOrderService() = delete;

    // Bounds, in milliseconds.
    static constexpr int64_t kFirstRoundWriteMs = 3'000;
    static constexpr int64_t kLaterRoundWriteMs = 8'000;
    static constexpr int64_t kNumberWaitMs = 2'500;
    static constexpr int64_t kFetchMs = 5'000;
    static constexpr int64_t kBatchMs = 8'000;
    static constexpr int64_t kBillTryMs = 8'000;
    static constexpr int64_t kBillRetryPauseMs = 2'000;
    static constexpr int64_t kSelfHandledMs = 8'000;
    static constexpr int64_t kRiderStageMs = 10'000;
    static constexpr int64_t kCheckedWriteMs = 8'000;

    // ---- documents -------------------------------------------------------------------------
    // The number to show for a newly written order, or none when it was not saved.
    static QCoro::Task<std::optional<QString>> create(WaiterOrder order);
    // The running first-round order of a seat among `orders`, by the seat's linked ids.
    static std::optional<WaiterOrder> runningRootFor(const QStringList &linkedIds,
                                                     const std::vector<WaiterOrder> &orders);
    static QCoro::Task<std::optional<WaiterOrder>> fetchOrder(QString orderId);
    // One value per change; none while the document does not exist.
    static state::Stream<std::optional<WaiterOrder>> streamOrderById(QString orderId);
    // Whether the order's document still holds writes of this device the cloud has not taken
    // (queued while offline); one value per change, false without a restaurant scope.
    static state::Stream<bool> streamOrderQueued(QString orderId);
    static QCoro::Task<utils::Result<>> attachVoice(QString orderId, std::optional<int64_t> durationMs, QString url);

    // ---- live lists ------------------------------------------------------------------------
    static state::Stream<std::vector<WaiterOrder>> streamActive();
    // Whether the active list's latest result comes from the device's cache only (the cloud is
    // out of reach); one value per result.
    static state::Stream<bool> streamActiveFromCache();
    static state::Stream<std::vector<WaiterOrder>> streamForTableSeat(int64_t tableNumber, int64_t seatNumber);
    static state::Stream<std::vector<WaiterOrder>> streamAwaitingPayment();
    static state::Stream<std::vector<WaiterOrder>> streamAwaitingDeliveryAcceptance();
    static state::Stream<std::vector<WaiterOrder>> streamHistory();
    static state::Stream<std::vector<WaiterOrder>> streamRecentVoids();
    static state::Stream<std::vector<WaiterOrder>> streamTodayOrders();
    static state::Stream<std::vector<WaiterOrder>> streamTodayCancelled();
    static state::Stream<std::vector<WaiterOrder>> streamRecentDeliveries();
    // The same delivery orders as they change: each value holds only the orders added or changed
    // and the ids that left (or can no longer be read); a value with `reset` holds them all.
    struct OrderChanges {
        bool reset = false;
        std::vector<std::pair<QString, WaiterOrder>> changed;  // (document id, order)
        QStringList removed;                                  // document ids
    };
    static state::Stream<OrderChanges> streamRecentDeliveryChanges();
    static state::Stream<std::vector<WaiterOrder>> streamClosedAwaitingBill();

    // The last day close (local), or none; the business day runs from it.
    static std::optional<DateTime> businessDayStart;
    static bool inBusinessDay(const DateTime &time);
    // The query bounds of today's lists and of the closed seats, as stored text.
    static QString dayBound();
    static QString weekBound();

    // ---- status and field writes -----------------------------------------------------------
    static QCoro::Task<utils::Result<>> updateItems(QString orderId, std::vector<WaiterOrderItem> items,
                                         std::optional<QString> note);
    // Copies the given lines' done and served flags onto the matching stored lines; the
    // stored lines themselves (which and how many) never change.
    static QCoro::Task<utils::Result<>> updateItemFlags(QString orderId, std::vector<WaiterOrderItem> items);
    // Sets one line's flag; the line is found by its position and its key (lineKey) and the
    // write is refused (a failure) when that line is gone.
    static QCoro::Task<utils::Result<>> setItemFlag(QString orderId, int index, QString lineKey, ItemFlag flag, bool value);
    // Marks every stored line served; a failure (nothing changes) when the cloud cannot be reached.
    static QCoro::Task<utils::Result<>> markAllItemsServed(QString orderId);
    // What identifies a line among the lines of its order.
    static QString lineKey(const WaiterOrderItem &item);

    static QCoro::Task<utils::Result<>> updateStatus(QString orderId, OrderStatus status);
    static QCoro::Task<utils::Result<>> setRush(QString orderId, bool rush);
    static QCoro::Task<utils::Result<>> markBilled(QString orderId, QString billNumber, double billedTotal);
    static QCoro::Task<utils::Result<>> markParcelPaid(QString orderId, QString billNumber, double billedTotal,
                                            std::optional<OrderStatus> releaseTo = std::nullopt);
    static QCoro::Task<utils::Result<>> cancelOrder(QString orderId, QString cancelledBy, QString reason);
    // The order and its later rounds cancelled in one batch, each with the same reason and
    // actor, only while the order passes `check` and is as read. The wait is bounded at
    // kCheckedWriteMs; a write still unanswered then counts as queued.
    static QCoro::Task<CheckedWrite> cancelWithRounds(QString orderId, QStringList laterRounds, QString cancelledBy,
                                                      QString reason, OrderCheck check);
    // New lines and note, only while the order passes `check` and is as read; bounded the same way.
    static QCoro::Task<CheckedWrite> updateItemsChecked(QString orderId, std::vector<WaiterOrderItem> items,
                                                        std::optional<QString> note, OrderCheck check);
    // The status, only while the stored status is one of `from` and the order is as read (a card's
    // SEND or MARK SERVED must not undo what the kitchen, a bill or a cancel did meanwhile);
    // bounded the same way.
    static QCoro::Task<CheckedWrite> updateStatusChecked(QString orderId, OrderStatus status,
                                                         std::vector<OrderStatus> from);
    // The ids that could not be marked after three tries.
    static QCoro::Task<QStringList> markBilledAll(QStringList orderIds, QString billNumber, double billedTotal);
    static QCoro::Task<utils::Result<>> closeSeatOrders(std::vector<WaiterOrder> orders, QString paymentMethod, double cardPart,
                                             double cashPart);
    static QCoro::Task<utils::Result<>> moveOrders(std::vector<WaiterOrder> orders, int64_t targetSeat, int64_t targetTable);
    static QCoro::Task<KotClaim> claimKotPrinted(QString orderId, QString deviceId);
    // Removes the claim only while it names `deviceId`.
    static QCoro::Task<> releaseKotClaim(QString orderId, QString deviceId);

    // ---- delivery writes -------------------------------------------------------------------
    static QCoro::Task<utils::Result<>> acceptDeliveryOrder(QString orderId, int64_t etaMinutes);
    static QCoro::Task<utils::Result<>> rejectDeliveryOrder(QString orderId, QString rejectedBy, QString reason);
    // "ok", "wrong_pin", "taken", "locked" (too many wrong PINs) or "gone". The server judges the
    // PIN and takes the order for the signed-in rider in one step.
    static QCoro::Task<QString> claimDelivery(QString orderId, QString riderId, QString riderName,
                                              std::optional<QString> pin = std::nullopt);
    // The customer's code at the door, judged by the server (none: delivered without it):
    // "ok", "wrong", "locked", "gone" or "unreachable".
    static QCoro::Task<QString> checkDeliveryCode(QString orderId, std::optional<QString> code);
    static QCoro::Task<utils::Result<>> assignDeliveryBoy(QString orderId, std::optional<QString> riderId,
                                               std::optional<QString> riderName);
    static QCoro::Task<utils::Result<>> setSelfHandled(QString orderId, bool selfHandled);
    // "ok", "gone", "not_delivery" or "finished".
    static QCoro::Task<QString> updateDeliveryCustomer(QString orderId, QString address, QString customerName,
                                                       QString customerPhone);
    static QCoro::Task<utils::Result<>> markPickedUp(QString orderId);
    static QCoro::Task<utils::Result<>> markOnTheWay(QString orderId);
    static QCoro::Task<utils::Result<>> markDelivered(QString orderId, QString paymentMethod, double collectedAmount,
                                           double cardPart, double cashPart, std::optional<QString> boyId = std::nullopt,
                                           std::optional<QString> boyName = std::nullopt);
    static QCoro::Task<utils::Result<>> setCollectionVerified(QString orderId, bool verified);
    static QCoro::Task<> updateDriverLocation(QString orderId, double latitude, double longitude);
};

}  // namespace features::waiter
