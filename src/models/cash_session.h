#pragma once

#include "core/utils/date_time.h"
#include "models/keyed_amounts.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// Cash put into or taken out of the drawer during a shift.
struct CashMovement {
    double amount = 0;
    QString reason;
    DateTime at = DateTime::fromMillisecondsSinceEpoch(0);

    // "amount", "reason", "at" (a cloud timestamp; also a date-time or epoch milliseconds).
    static CashMovement fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const CashMovement &) const = default;
};

// One printable line of the till spend: an amount (never negative) and its signed label.
struct DrawerLine {
    double amount = 0;
    QString label;

    bool operator==(const DrawerLine &) const = default;
};

// The money figures a shift takes and a day sums from its shifts, kept under the same keys in
// both documents.
struct ShiftFigures {
    double openingFloat = 0;
    double cashSales = 0;
    double cardSales = 0;
    double upiSales = 0;
    double codSales = 0;
    double creditSales = 0;
    KeyedAmounts<double> aggregatorSales;  // by partner channel id
    KeyedAmounts<double> customSales;      // by custom payment method
    double discounts = 0;
    double cashRefunds = 0;
    double totalSales = 0;
    double vatCollected = 0;
    int64_t billCount = 0;
    int64_t voidCount = 0;
    double tips = 0;
    double cardTips = 0;
    double expectedCash = 0;
    double countedCash = 0;
    double variance = 0;
    double closingFloat = 0;
    // Net cash that left the drawer for back-office payments:
    // tillExpenses + tillPurchases + tillCreditOut - tillCreditIn.
    double tillSpend = 0;
    double tillExpenses = 0;
    double tillPurchases = 0;
    double tillCreditIn = 0;
    double tillCreditOut = 0;

    // Adds each figure of `other` to this one; amounts by key keep the order their keys were
    // first met.
    void add(const ShiftFigures &other);

    bool operator==(const ShiftFigures &) const = default;
};

// One cash shift of one billing counter, kept in the cloud under "cash_sessions/<sessionId>".
struct CashSession : ShiftFigures {
    QString sessionId;
    QString status = QStringLiteral("open");  // "open" or "closed"
    QString cashierId;
    QString cashierName;
    QString openedBy;
    DateTime openedAt;
    int64_t shiftNumber = 0;
    QString counterId;  // "1".."9"; blank means counter 1
    QString appVersion;
    QString cashierRole;
    std::vector<CashMovement> paidIn;
    std::vector<CashMovement> paidOut;
    std::optional<DateTime> closedAt;
    QString closedBy;
    QString note;
    std::optional<DateTime> countedAt;
    double tillSpendAtCount = 0;

    // Missing keys take their defaults (a missing opening time is now); throws MapReadError
    // where a number is expected and something else is stored.
    static CashSession fromMap(const QVariantMap &map);
    // Forty-two keys; times as cloud timestamps, a missing close or count time as null.
    QVariantMap toMap() const;
    // Key order of toMap.
    static const QStringList &mapKeys();

    // The close figures; everything else carries over.
    struct Changes {
        std::optional<QString> status{};
        std::optional<double> cashSales{};
        std::optional<double> cardSales{};
        std::optional<double> upiSales{};
        std::optional<double> codSales{};
        std::optional<double> creditSales{};
        std::optional<KeyedAmounts<double>> aggregatorSales{};
        std::optional<KeyedAmounts<double>> customSales{};
        std::optional<double> discounts{};
        std::optional<double> totalSales{};
        std::optional<double> vatCollected{};
        std::optional<int64_t> billCount{};
        std::optional<int64_t> voidCount{};
        std::optional<double> tips{};
        std::optional<double> cardTips{};
        std::optional<double> expectedCash{};
        std::optional<double> countedCash{};
        std::optional<double> variance{};
        std::optional<double> closingFloat{};
        std::optional<DateTime> closedAt{};
        std::optional<QString> closedBy{};
        std::optional<QString> note{};
        std::optional<double> tillSpend{};
        std::optional<double> tillExpenses{};
        std::optional<double> tillPurchases{};
        std::optional<double> tillCreditIn{};
        std::optional<double> tillCreditOut{};
    };
    CashSession copyWith(const Changes &changes) const;

    // The counter without blanks; "1" when blank.
    QString effectiveCounterId() const;
    double totalPaidIn() const;
    double totalPaidOut() const;
    // Opening float + cash sales + paid in - paid out - refunds - till spend, with the cash
    // sales and till spend given by the caller from the live bills and records.
    double expectedCashNow(double liveCashSales, double liveTillSpend) const;
    // The till spend broken into its parts, then whatever the stored total holds beyond them.
    std::vector<DrawerLine> tillDrawerLines() const;

    bool operator==(const CashSession &) const = default;
};
