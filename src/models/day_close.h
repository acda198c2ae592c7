#pragma once

#include "core/utils/date_time.h"
#include "models/cash_session.h"
#include "models/keyed_amounts.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// The end of one business day: the sum of its closed shifts, written once to "day_closes".
struct DayClose : ShiftFigures {
    QString date;  // "yyyy-MM-dd" of the first shift's opening
    int64_t shiftCount = 0;
    QStringList shiftIds;
    double paidInTotal = 0;
    double paidOutTotal = 0;
    DateTime openedAt;
    DateTime closedAt;
    QString closedBy;
    QString note;

    // Missing times are now; throws MapReadError where a number is expected and something
    // else is stored.
    static DayClose fromMap(const QVariantMap &map);
    // Thirty-four keys; times as cloud timestamps.
    QVariantMap toMap() const;
    static const QStringList &mapKeys();

    // The day summed from its closed shifts, in the order given; closed now.
    static DayClose fromClosedSessions(const std::vector<CashSession> &sessions, const QString &closedBy,
                                       const QString &date, const QString &note = QString());
    // This day close, or, when it carries no till figures, a copy with the till figures
    // summed from `sessions` (when those sums are not all zero).
    DayClose withTillFrom(const std::vector<CashSession> &sessions) const;
    // The whole day as one closed shift, so shift screens and printouts serve the day too.
    CashSession toSyntheticSession() const;

    bool operator==(const DayClose &) const = default;
};

// One line of the top items of a report.
struct ZItemRow {
    QString name;
    int64_t qty = 0;
    double amount = 0;

    bool operator==(const ZItemRow &) const = default;
};

// One shift line of a report.
struct ZShiftRow {
    int64_t shiftNumber = 0;
    QString cashierName;
    DateTime openedAt;
    std::optional<DateTime> closedAt;
    double totalSales = 0;
    double variance = 0;
    double cashSales = 0;
    double tillSpend = 0;
    QString counterTag;  // empty for counter 1

    // "C3·S2 Front" on counter 3, "S2 Front" on counter 1.
    QString shiftLabel() const;

    bool operator==(const ZShiftRow &) const = default;
};

// The computed figures of a shift or day report. Never stored.
struct ZReportData {
    double grossSales = 0;
    double discounts = 0;
    double roundOff = 0;
    double dineInTotal = 0;
    int64_t dineInCount = 0;
    double takeawayTotal = 0;
    int64_t takeawayCount = 0;
    double deliveryTotal = 0;
    int64_t deliveryCount = 0;
    KeyedAmounts<double> partnerTotals;
    KeyedAmounts<int64_t> partnerCounts;
    int64_t invoiceCount = 0;
    QString firstBillNumber = QStringLiteral("-");
    QString lastBillNumber = QStringLiteral("-");
    int64_t cancelledCount = 0;
    double cancelledTotal = 0;
    int64_t discountedCount = 0;
    int64_t loyaltyCount = 0;
    double loyaltyDiscount = 0;
    double averageBill = 0;
    std::vector<ZItemRow> topItems;
    std::vector<ZShiftRow> shiftRows;
    int64_t expenseCount = 0;
    double expenseTotal = 0;
    double expenseCash = 0;
    KeyedAmounts<double> expenseByCategory;
    int64_t purchaseCount = 0;
    double purchaseTotal = 0;
    double purchaseCash = 0;
    double purchaseCredit = 0;
    double purchaseInputVat = 0;
    double netSales = 0;
    bool anyVatInclusive = false;
    bool mixedVatModes = false;
    double zoneCharges = 0;
    double deliveryCharges = 0;

    // Money paid out of the drawer for expenses and purchases.
    double cashSpent() const { return expenseCash + purchaseCash; }
    bool hasMoneyOut() const { return expenseCount > 0 || purchaseCount > 0; }

    bool operator==(const ZReportData &) const = default;
};
