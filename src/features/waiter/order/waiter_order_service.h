#pragma once

// WaiterOrderService: the one place through which every device reads and writes the shared
// order documents ("waiter_orders" under the active root). An object over its inputs: the
// device's cloud client, the active root path and the server's delivery judgements; it keeps
// the business day the order lists count in. Copies share the inputs and the business day.
//
// Every operation resolves the root afresh (no root: its neutral result, no I/O), talks to
// the service's cloud client, and catches its failures: nothing raises to the caller; a write
// hands back a utils::Result whose failure says why. An operation keeps its own hold on the
// inputs, so it may outlive the service that began it.
// Checks that two devices could pass at once are decided atomically in the cloud (a transaction, or a write that
// applies only while the document is as it was read).

#include "core/state/stream.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "features/waiter/order/business_day.h"
#include "models/order_status.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cloud {
class Firestore;
}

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

// The order service's bounds, in milliseconds.
namespace order_bounds {
inline constexpr int64_t kFirstRoundWriteMs = 3'000;
inline constexpr int64_t kLaterRoundWriteMs = 8'000;
inline constexpr int64_t kNumberWaitMs = 2'500;
inline constexpr int64_t kFetchMs = 5'000;
inline constexpr int64_t kBatchMs = 8'000;
inline constexpr int64_t kBillTryMs = 8'000;
inline constexpr int64_t kBillRetryPauseMs = 2'000;
inline constexpr int64_t kSelfHandledMs = 8'000;
inline constexpr int64_t kRiderStageMs = 10'000;
inline constexpr int64_t kCheckedWriteMs = 8'000;
}  // namespace order_bounds

// What identifies a line among the lines of its order.
QString lineKey(const WaiterOrderItem &item);

// The running first-round order of a seat among `orders`, by the seat's linked ids: not billed,
// not a later round, created in `day`.
std::optional<WaiterOrder> runningRootFor(const QStringList &linkedIds, const std::vector<WaiterOrder> &orders,
                                          const BusinessDay &day);

// The query bounds of today's lists and of the closed seats, as stored text.
QString ordersDayBound();
QString ordersWeekBound();

// The delivery judgements the server gives (the PIN of a claim, the customer's code at the door).
struct DeliveryJudge {
    // "ok", "wrong_pin", "taken", "locked" or "gone".
    std::function<QCoro::Task<QString>(QString orderId, QString riderName, std::optional<QString> pin)> claim;
    // "ok", "wrong", "locked", "gone" or "unreachable".
    std::function<QCoro::Task<QString>(QString orderId, std::optional<QString> code)> checkCode;
};

namespace detail {
struct OrderDocs;
}

class WaiterOrderService {
public:
    // The active root document ("restaurants/<uid>", or the business's under it), read afresh at
    // every operation; none without a restaurant scope.
    using RootPath = std::function<std::optional<QString>()>;

    WaiterOrderService(const cloud::Firestore &client, RootPath root, DeliveryJudge judge);

    // ---- documents -------------------------------------------------------------------------
    // The number to show for a newly written order, or none when it was not saved.
    QCoro::Task<std::optional<QString>> create(WaiterOrder order) const;
    // The running first-round order of a seat in the service's business day.
    std::optional<WaiterOrder> runningRootFor(const QStringList &linkedIds,
                                              const std::vector<WaiterOrder> &orders) const {
        return waiter::runningRootFor(linkedIds, orders, *day_);
    }
    QCoro::Task<std::optional<WaiterOrder>> fetchOrder(QString orderId) const;
    // One value per change; none while the document does not exist.
    state::Stream<std::optional<WaiterOrder>> streamOrderById(QString orderId) const;
    // Whether the order's document still holds writes of this device the cloud has not taken
    // (queued while offline); one value per change, false without a restaurant scope.
    state::Stream<bool> streamOrderQueued(QString orderId) const;
    QCoro::Task<utils::Result<>> attachVoice(QString orderId, std::optional<int64_t> durationMs, QString url) const;

    // ---- live lists ------------------------------------------------------------------------
    state::Stream<std::vector<WaiterOrder>> streamActive() const;
    // Whether the active list's latest result comes from the device's cache only (the cloud is
    // out of reach); one value per result.
    state::Stream<bool> streamActiveFromCache() const;
    state::Stream<std::vector<WaiterOrder>> streamForTableSeat(int64_t tableNumber, int64_t seatNumber) const;
    state::Stream<std::vector<WaiterOrder>> streamAwaitingPayment() const;
    state::Stream<std::vector<WaiterOrder>> streamAwaitingDeliveryAcceptance() const;
    state::Stream<std::vector<WaiterOrder>> streamHistory() const;
    state::Stream<std::vector<WaiterOrder>> streamRecentVoids() const;
    state::Stream<std::vector<WaiterOrder>> streamTodayOrders() const;
    state::Stream<std::vector<WaiterOrder>> streamTodayCancelled() const;
    state::Stream<std::vector<WaiterOrder>> streamRecentDeliveries() const;
    // The same delivery orders as they change: each value holds only the orders added or changed
    // and the ids that left (or can no longer be read); a value with `reset` holds them all.
    struct OrderChanges {
        bool reset = false;
        std::vector<std::pair<QString, WaiterOrder>> changed;  // (document id, order)
        QStringList removed;                                  // document ids
    };
    state::Stream<OrderChanges> streamRecentDeliveryChanges() const;
    state::Stream<std::vector<WaiterOrder>> streamClosedAwaitingBill() const;

    // The business day the lists and the running round count in (from the last day close).
    BusinessDay &businessDay() const { return *day_; }
    bool inBusinessDay(const DateTime &time) const { return day_->contains(time); }

    // ---- status and field writes -----------------------------------------------------------
    QCoro::Task<utils::Result<>> updateItems(QString orderId, std::vector<WaiterOrderItem> items,
                                             std::optional<QString> note) const;
    // Copies the given lines' done and served flags onto the matching stored lines; the
    // stored lines themselves (which and how many) never change.
    QCoro::Task<utils::Result<>> updateItemFlags(QString orderId, std::vector<WaiterOrderItem> items) const;
    // Sets one line's flag; the line is found by its position and its key (lineKey) and the
    // write is refused (a failure) when that line is gone.
    QCoro::Task<utils::Result<>> setItemFlag(QString orderId, int index, QString lineKey, ItemFlag flag,
                                             bool value) const;
    // Marks every stored line served; a failure (nothing changes) when the cloud cannot be reached.
    QCoro::Task<utils::Result<>> markAllItemsServed(QString orderId) const;

    QCoro::Task<utils::Result<>> updateStatus(QString orderId, OrderStatus status) const;
    QCoro::Task<utils::Result<>> setRush(QString orderId, bool rush) const;
    QCoro::Task<utils::Result<>> markBilled(QString orderId, QString billNumber, double billedTotal) const;
    QCoro::Task<utils::Result<>> markParcelPaid(QString orderId, QString billNumber, double billedTotal,
                                                std::optional<OrderStatus> releaseTo = std::nullopt) const;
    QCoro::Task<utils::Result<>> cancelOrder(QString orderId, QString cancelledBy, QString reason) const;
    // The order and its later rounds cancelled in one batch, each with the same reason and
    // actor, only while the order passes `check` and is as read. The wait is bounded at
    // kCheckedWriteMs; a write still unanswered then counts as queued.
    QCoro::Task<CheckedWrite> cancelWithRounds(QString orderId, QStringList laterRounds, QString cancelledBy,
                                               QString reason, OrderCheck check) const;
    // New lines and note, only while the order passes `check` and is as read; bounded the same way.
    QCoro::Task<CheckedWrite> updateItemsChecked(QString orderId, std::vector<WaiterOrderItem> items,
                                                 std::optional<QString> note, OrderCheck check) const;
    // The status, only while the stored status is one of `from` and the order is as read (a card's
    // SEND or MARK SERVED must not undo what the kitchen, a bill or a cancel did meanwhile);
    // bounded the same way.
    QCoro::Task<CheckedWrite> updateStatusChecked(QString orderId, OrderStatus status,
                                                  std::vector<OrderStatus> from) const;
    // The ids that could not be marked after three tries.
    QCoro::Task<QStringList> markBilledAll(QStringList orderIds, QString billNumber, double billedTotal) const;
    QCoro::Task<utils::Result<>> closeSeatOrders(std::vector<WaiterOrder> orders, QString paymentMethod,
                                                 double cardPart, double cashPart) const;
    QCoro::Task<utils::Result<>> moveOrders(std::vector<WaiterOrder> orders, int64_t targetSeat,
                                            int64_t targetTable) const;
    QCoro::Task<KotClaim> claimKotPrinted(QString orderId, QString deviceId) const;
    // Removes the claim only while it names `deviceId`.
    QCoro::Task<> releaseKotClaim(QString orderId, QString deviceId) const;

    // ---- delivery writes -------------------------------------------------------------------
    QCoro::Task<utils::Result<>> acceptDeliveryOrder(QString orderId, int64_t etaMinutes) const;
    QCoro::Task<utils::Result<>> rejectDeliveryOrder(QString orderId, QString rejectedBy, QString reason) const;
    // "ok", "wrong_pin", "taken", "locked" (too many wrong PINs) or "gone". The server judges the
    // PIN and takes the order for the signed-in rider in one step.
    QCoro::Task<QString> claimDelivery(QString orderId, QString riderId, QString riderName,
                                       std::optional<QString> pin = std::nullopt) const;
    // The customer's code at the door, judged by the server (none: delivered without it):
    // "ok", "wrong", "locked", "gone" or "unreachable".
    QCoro::Task<QString> checkDeliveryCode(QString orderId, std::optional<QString> code) const;
    QCoro::Task<utils::Result<>> assignDeliveryBoy(QString orderId, std::optional<QString> riderId,
                                                   std::optional<QString> riderName) const;
    QCoro::Task<utils::Result<>> setSelfHandled(QString orderId, bool selfHandled) const;
    // "ok", "gone", "not_delivery" or "finished".
    QCoro::Task<QString> updateDeliveryCustomer(QString orderId, QString address, QString customerName,
                                                QString customerPhone) const;
    QCoro::Task<utils::Result<>> markPickedUp(QString orderId) const;
    QCoro::Task<utils::Result<>> markOnTheWay(QString orderId) const;
    QCoro::Task<utils::Result<>> markDelivered(QString orderId, QString paymentMethod, double collectedAmount,
                                               double cardPart, double cashPart,
                                               std::optional<QString> boyId = std::nullopt,
                                               std::optional<QString> boyName = std::nullopt) const;
    QCoro::Task<utils::Result<>> setCollectionVerified(QString orderId, bool verified) const;
    QCoro::Task<> updateDriverLocation(QString orderId, double latitude, double longitude) const;

private:
    std::shared_ptr<const detail::OrderDocs> docs_;
    std::shared_ptr<BusinessDay> day_;
};

}  // namespace features::waiter
