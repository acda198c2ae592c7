#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One line of a supplier's bill.
struct PurchaseItem {
    std::optional<QString> inventoryItemId;  // the stock item it restocks
    QString name;
    QString unit = QStringLiteral("pcs");
    double qty = 0;
    double unitCost = 0;
    double discount = 0;
    double vatAmount = 0;
    double total = 0;
    std::optional<double> taxRate;  // percent
    std::optional<QString> category;

    // Throws MapReadError for a value of the wrong kind.
    static PurchaseItem fromMap(const QVariantMap &map);
    // "taxRate" and "category" only when set.
    QVariantMap toMap() const;

    bool operator==(const PurchaseItem &) const = default;
};

// A supplier's bill as the restaurant enters it, kept in the cloud under "purchase_bills/<id>".
struct PurchaseBill {
    QString id;
    QString number;  // "PI-..."
    DateTime date;
    std::optional<QString> supplierPartyId;
    QString supplierName;
    QString supplierInvoiceNo;
    QString paymentType = QStringLiteral("Cash");  // "Cash" or "Credit"
    int64_t creditDays = 0;
    bool vatInclusive = false;
    std::vector<PurchaseItem> items;
    double subtotal = 0;
    double billDiscount = 0;
    double vatTotal = 0;
    double roundOff = 0;
    double grandTotal = 0;
    QString remarks;
    QString tillSessionId;  // the shift whose drawer paid it; empty for credit purchases
    DateTime createdAt;
    std::optional<DateTime> editedAt;
    std::optional<QString> ledgerEntryId;  // the credit-book entry of a credit purchase

    // Dates that are missing or do not parse are now; throws MapReadError for a value of the
    // wrong kind.
    static PurchaseBill fromMap(const QVariantMap &map);
    // "editedAt" and "ledgerEntryId" only when set; "supplierPartyId" always (null when none).
    QVariantMap toMap() const;

    // `date` plus `creditDays` whole days of 24 hours.
    DateTime dueDate() const { return date.addSeconds(creditDays * 24 * 3600); }

    bool operator==(const PurchaseBill &) const = default;
};
