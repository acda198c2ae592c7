#pragma once

// The orders and history tabs as plain values: the running orders with the status a waiter
// sees, the filter chips and their counts, the cancel question, and the finished orders with
// their date and search tests.

#include "models/waiter_order.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace features::waiter_tablet {

enum class WaiterOrderStatus { ready, cooking, pending, served };
enum class OrderFilter { all, ready, cooking, pending };

WaiterOrderStatus waiterStatusOf(OrderStatus status);

struct ActiveOrderItem {
    int64_t quantity = 0;
    QString displayName;
    std::optional<QString> note;
    bool operator==(const ActiveOrderItem &) const = default;
};

struct ActiveOrder {
    QString orderId;
    QString orderNumber;
    int64_t tableNumber = 0;
    int64_t seatNumber = 1;  // seat 0 shows as 1
    bool parcel = false;
    std::optional<QString> customerName;
    QString waiterName;
    WaiterOrderStatus status = WaiterOrderStatus::pending;
    DateTime createdAt;
    std::vector<ActiveOrderItem> lines;
    std::optional<QString> voiceUrl;
    std::optional<int64_t> voiceDurationMs;
    std::optional<QString> billNumber;

    bool isBilled() const { return billNumber && !billNumber->trimmed().isEmpty(); }
    bool isVoiceOnly() const { return lines.empty() && voiceUrl && !voiceUrl->isEmpty(); }
    bool operator==(const ActiveOrder &) const = default;
};

ActiveOrder activeOrderOf(const WaiterOrder &order);
std::vector<ActiveOrder> filterOrders(const std::vector<ActiveOrder> &orders, OrderFilter filter);
QMap<OrderFilter, int64_t> orderCounts(const std::vector<ActiveOrder> &orders);

// The card's words.
QString orderCardTitle(const ActiveOrder &order);
QString orderCardLine(const ActiveOrder &order);
QString waiterStatusLabel(WaiterOrderStatus status);
// The later rounds a cancel takes with it: not cancelled, parent = the order.
std::vector<WaiterOrder> laterRoundsOf(const QString &orderId, const std::vector<WaiterOrder> &active);
QString cancelQuestion(const ActiveOrder &order);
std::optional<QString> cancelWarning(std::size_t laterRounds);
// Why CANCEL ORDER no longer applies to the order as the cloud holds it (cancelled, served,
// closed or billed meanwhile: what its card would no longer offer); empty: cancel it.
QString cancelRefusal(const WaiterOrder &stored);

// ---- history ----
enum class HistoryDateFilter { today, yesterday, week, month };

struct HistoryOrder {
    QString orderId;
    int64_t tableNumber = 0;
    int64_t seatNumber = 1;
    DateTime updatedAt;
    double total = 0;
    std::vector<ActiveOrderItem> lines;
    bool operator==(const HistoryOrder &) const = default;
};

HistoryOrder historyOrderOf(const WaiterOrder &order);
// Strict bounds from local midnight of `now`; the search is untrimmed and case-blind.
std::vector<HistoryOrder> filterHistory(const std::vector<HistoryOrder> &orders, HistoryDateFilter filter,
                                        const QString &search, const DateTime &now);

}  // namespace features::waiter_tablet
