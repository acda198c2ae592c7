#pragma once

// The figures of a shift and of a day, computed from the device's bills and expenses and from
// the purchase bills and money movements the caller passes. Pure: nothing is written.

#include "core/utils/date_time.h"
#include "models/cash_session.h"
#include "models/day_close.h"
#include "models/keyed_amounts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct PurchaseBill;
struct AccountMovement;

namespace features::dayclose {

// The sales of one shift by payment kind.
struct SessionSales {
    double cashSales = 0;
    double cardSales = 0;
    double upiSales = 0;
    double codSales = 0;
    double creditSales = 0;
    KeyedAmounts<double> aggregatorSales;
    KeyedAmounts<double> customSales;
    double vatCollected = 0;
    double discounts = 0;
    double tips = 0;
    double cardTips = 0;
    int64_t billCount = 0;
    int64_t voidCount = 0;
    int64_t pendingCount = 0;
    double pendingTotal = 0;

    double aggregatorTotal() const;
    double customTotal() const;
    double totalSales() const;
    bool operator==(const SessionSales &) const = default;
};

struct TillSpend {
    int64_t count = 0;
    double creditIn = 0;
    double creditOut = 0;
    double expenses = 0;
    double purchases = 0;
    double spend = 0;
    bool operator==(const TillSpend &) const = default;
};

struct BillTally {
    double amount = 0;
    int64_t count = 0;
    bool operator==(const BillTally &) const = default;
};

struct LiveSales {
    int64_t count = 0;
    double total = 0;
    bool operator==(const LiveSales &) const = default;
};

SessionSales computeSessionSales(const QString &sessionId);
TillSpend tillSpendForSession(const QString &sessionId, const std::vector<PurchaseBill> &purchases,
                              const std::vector<AccountMovement> &movements);
// The cash sales and the money paid out of the till as a change of the session's record.
CashSession::Changes tillChanges(double cashSales, const TillSpend &till);
BillTally billsAfterCount(const QString &sessionId, const DateTime &countedAt);
BillTally unassignedBillsToday(const std::optional<DateTime> &businessDayStart);
LiveSales liveSalesForSessions(const QStringList &sessionIds);
ZReportData computeZReportData(const QStringList &sessionIds, const std::vector<PurchaseBill> &purchases,
                               const std::vector<CashSession> &sessions, std::optional<DateTime> from = std::nullopt,
                               std::optional<DateTime> to = std::nullopt);
// The expenses and purchase bills of the period as a report's money-out figures (the report's
// other figures left empty).
ZReportData moneyOut(const std::optional<DateTime> &from, const std::optional<DateTime> &to,
                     const std::vector<PurchaseBill> &purchases);

}  // namespace features::dayclose
