#pragma once

// What the bill view sheet shows of one stored bill, as the receipt tells it; read-only.

#include "models/bill.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::dashboard {

// The sheet's accent: Dining blue, Delivery teal, anything else (Parcel) orange.
enum class BillAccent { dining, delivery, parcel };
BillAccent billAccentOf(const QString &orderType);

struct BillLineView {
    QString quantity;  // "<final qty>×"
    QString name;      // "<name> - <variation>"
    QString addOns;    // "+ <name> <price>   + ..." or empty
    QString combo;     // BillItem.comboComponentsLine or empty
    QString unit;      // "@ <unit>"
    QString total;
};

struct AmountRow {
    QString label;
    QString amount;
    bool big = false;
};

// The payment badge's tone: amber for credit, orange for unpaid, green for paid.
enum class BadgeTone { credit, unpaid, paid };

struct BillView {
    BillAccent accent = BillAccent::parcel;
    QString number;
    QString chip;                         // "<order type> · T<table> · S<seat>"
    QString orderLine;                    // "Order: <id>" or empty
    QString dateLine;                     // "dd MMM yyyy · hh:mm a"
    std::optional<QString> voidedBanner;  // "VOIDED" and " · <reason>"
    std::vector<BillLineView> lines;
    std::vector<AmountRow> amounts;  // subtotal down to the grand total
    QString billTo;                  // "Bill To: <name> · TRN <trn>" or empty
    std::vector<AmountRow> paymentRows;
    QString badge;
    BadgeTone badgeTone = BadgeTone::paid;
    QString otp;        // "OTP <code>" or empty
    QString deliverTo;  // "Deliver to: <address>" or empty
    QString phone;      // "Phone: <phone>" or empty
    bool canReprint = true;
};

// `money` formats an amount in the region's money form (PriceText.format on screen).
BillView billViewOf(const Bill &bill, const RegionConfig &region, const std::function<QString(double)> &money);

// The reprint's messages.
inline const QString kConnectPrinterFirst = QStringLiteral("Connect a printer first — Settings → Printer.");
inline const QString kPrintFailed = QStringLiteral("Print failed — check the printer.");
QString reprintedMessage(const QString &billNumber);

}  // namespace features::dashboard
