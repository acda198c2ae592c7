#pragma once

#include "core/printer/esc_pos_builder.h"
#include "core/region/region_config.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What a bill print asks for besides the bill and the settings.
struct BillPrintOptions {
    std::optional<QString> loyaltyJoinLink;  // none for pre-bills and reprints
    QStringList loyaltyLines;
    std::optional<QString> parcelCustomerName;
    std::optional<QString> parcelToken;
    bool preBill = false;
    bool reprint = false;
    // A receipt made from an order that has no bill: neither a reprint nor a sale of its own.
    bool receiptCopy = false;
};

// The customer bill: text form when every text is plain ASCII, one drawn picture otherwise,
// both ending with the QR blocks unless it is a pre-bill.
namespace bill_ticket {

// Printed above the "Powered by" line.
inline const QString kProductWebAddress = QStringLiteral("www.zerbano.com");

bool printsNative(const Bill &bill, const RestaurantSettings &settings,
                  const std::optional<QString> &parcelCustomerName, const std::optional<QString> &parcelToken);

QCoro::Task<QByteArray> generate(Bill bill, RestaurantSettings settings, BillPrintOptions options);
QCoro::Task<QByteArray> generateNative(Bill bill, RestaurantSettings settings, BillPrintOptions options);
// The drawn receipt as ESC * bands (without initialise, logo, QR or cut).
QCoro::Task<QByteArray> renderImage(Bill bill, RestaurantSettings settings, int canvasWidth, BillPrintOptions options);

// The UPI block, then the loyalty block.
QCoro::Task<> appendQrBlocks(EscPosBuilder &builder, Bill bill, RestaurantSettings settings,
                             std::optional<QString> joinLink);

// The receipt logo's bands after a centred style, when the settings name a logo that loads.
QCoro::Task<> appendLogo(EscPosBuilder &builder, RestaurantSettings settings);
// The QR blocks unless it is a pre-bill, then feed 3 and the cut.
QCoro::Task<> finish(EscPosBuilder &builder, Bill bill, RestaurantSettings settings, BillPrintOptions options);

// In front of every amount of a text bill: "Rs." in India, else the currency code and a space.
QString amountPrefix(const RegionConfig &region);

// Texts both forms share.
// "ON CREDIT - UNPAID", "PAY AT COUNTER - UNPAID" or "PART PAID - ON CREDIT"; none when paid.
std::optional<QString> unpaidStatus(const Bill &bill);
QString orderTypeText(const Bill &bill);
// "T-05 / S-02"; empty when the bill has no table.
QString tableText(const Bill &bill);
// "Reward", "Discount" or "Discount (10%)".
QString discountLabel(const Bill &bill);
// The tax rows of a bill that is not VAT-inclusive: CGST and SGST halves, or one row.
std::vector<std::pair<QString, double>> taxRows(const Bill &bill, const RestaurantSettings &settings,
                                                const RegionConfig &region);
QString includesTaxLabel(const RestaurantSettings &settings, const RegionConfig &region);

}  // namespace bill_ticket
