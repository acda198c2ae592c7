#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Where the restaurant's money sits: the cash drawer, a bank or a partner account. Kept in
// the cloud under "money_accounts/<id>"; accounts are deactivated, never deleted.
struct MoneyAccount {
    QString id;
    QString name;
    QString type = QStringLiteral("bank");  // "bank", "cash" or "partner"
    QString bankName;
    QString last4;
    double openingBalance = 0;
    DateTime openingAt;
    QStringList methods;     // payment methods whose takings land here
    QStringList cardBrands;  // offered for card payments by the account that receives "Card"
    bool isActive = true;
    DateTime createdAt;

    // Times: a cloud timestamp, a date-time value or epoch milliseconds; a missing opening
    // time falls back to the stored creation time, then the epoch. Throws MapReadError for a
    // value of the wrong kind.
    static MoneyAccount fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> type{};
        std::optional<QString> bankName{};
        std::optional<QString> last4{};
        std::optional<double> openingBalance{};
        std::optional<DateTime> openingAt{};
        std::optional<QStringList> methods{};
        std::optional<QStringList> cardBrands{};
        std::optional<bool> isActive{};
    };
    MoneyAccount copyWith(const Changes &changes) const;

    // The account that receives "Cash" is the drawer.
    bool isDrawer() const { return methods.contains(QStringLiteral("Cash")); }
    // "Main Drawer · HDFC 1234", or just the name without bank details.
    QString label() const;
    // The bank details, else "Cash in hand", "Partner account" or "Bank account" by type.
    QString subtitle() const;

    bool operator==(const MoneyAccount &) const = default;
};

// A posting in or out of an account made outside the bills (today: the credit book).
struct AccountMovement {
    QString id;
    QString accountId;
    double amount = 0;
    QString direction = QStringLiteral("in");  // "in" or "out"
    QString source = QStringLiteral("credit_book");
    QString refId;          // the originating record
    QString tillSessionId;  // the shift whose drawer the money went through
    QString note;
    DateTime at = DateTime::fromMillisecondsSinceEpoch(0);
    QString byName;
    QString method;  // payment method, such as "Cash"

    static AccountMovement fromMap(const QVariantMap &map);
    // "method" only when not empty.
    QVariantMap toMap() const;

    bool isIn() const { return direction == QLatin1String("in"); }

    bool operator==(const AccountMovement &) const = default;
};

// Money moved between two accounts.
struct FundTransfer {
    QString id;
    QString fromAccountId;
    QString toAccountId;
    double amount = 0;
    QString type = QStringLiteral("Transfer");  // "ATM Withdrawal", "Bank Deposit", "Partner Draw", ...
    QString description;
    DateTime at = DateTime::fromMillisecondsSinceEpoch(0);
    QString byName;
    QString sessionId;  // the shift open at the time
    QString fromLabel;
    QString toLabel;

    static FundTransfer fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const FundTransfer &) const = default;
};
