#pragma once

#include "core/printer/esc_pos_builder.h"

#include <QCoroTask>
#include <QString>

// The two blocks at the foot of a paid bill: the UPI payment QR and the loyalty join QR.
// Both continue the ticket's own builder, so their lines follow its style state.

struct UpiQrInput {
    bool regionOffersUpi = false;
    QString upiId;
    QString restaurantName;
    QString billNumber;
    double total = 0;
};

struct LoyaltyQrInput {
    bool loyaltyEnabled = false;
    bool receiptQr = false;
    QString loyaltyPhone;  // set once the bill belongs to a member
    QString joinLink;      // empty for pre-bills and reprints
    bool pointsScheme = false;
    QString currencyShort;  // "Rs", "AED"
    double moneyPerPoint = 0;
    int stampsNeeded = 0;
};

// The payment link of the block, or empty when the bill gets no payment block.
QString upiQrLink(const UpiQrInput &in);

// Rule, "SCAN TO PAY  Rs <whole total>", the QR at 0.78 of the paper, "Pay via any UPI app".
QCoro::Task<> appendUpiQr(EscPosBuilder &builder, UpiQrInput in);

// Rule, the scheme's title, the join link's QR at 0.46 of the paper, the wrapped caption.
QCoro::Task<> appendLoyaltyQr(EscPosBuilder &builder, LoyaltyQrInput in);
