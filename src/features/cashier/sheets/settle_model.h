#pragma once

// What the settle sheet shows: the methods offered, the card part of a split, the texts.

#include "features/cashier/billing/pending_settle.h"  // cashPartOf
#include "models/bill.h"
#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

namespace features::cashier {

// "Cash", "Card", "UPI" where the region has it, "Split", "Credit" (when a credit customer can
// be asked), then the shop's own methods.
QStringList settleMethods(const RestaurantSettings &settings, bool creditOffered);
// "Card gets <total - cash part>".
QString cardGetsText(double total, const QString &typed);
// "Settle <number> · <total>".
QString settleTitle(const Bill &bill);
// "<name> (<variation>)" and "×<units>" of a bill line.
QString settleLineName(const BillItem &line);
QString settleLineUnits(const BillItem &line);
// "MARK PAID · <method>", or "SAVING…" while busy.
QString markPaidText(const QString &method, bool busy);

namespace settle_texts {
inline constexpr const char *kSettledHere = "Already settled on another screen";
inline constexpr const char *kSettledElsewhere = "Already settled on another device";
inline constexpr const char *kFailed = "Could not finish settling — the bill is still pending. Please try again.";
QString settled(const QString &billNumber, const QString &method);
}  // namespace settle_texts

}  // namespace features::cashier
