/*
 * Works out the settle sheet's payment methods and texts from plain values, with no widgets or
 * stored state.
 */
#include "features/cashier/sheets/settle_model.h"

#include "core/region/region_config.h"
#include "core/widgets/price_text.h"

#include <algorithm>

namespace features::cashier {

// Cash is in the list whatever the settings, and the sheet relies on that as its fallback.
QStringList settleMethods(const RestaurantSettings &settings, bool creditOffered) {
    QStringList methods{QStringLiteral("Cash"), QStringLiteral("Card")};
    if (RegionConfig::fromCountry(settings.country).upiEnabled) methods << QStringLiteral("UPI");
    methods << QStringLiteral("Split");
    if (creditOffered) methods << QStringLiteral("Credit");
    // An own method that matches one already listed is skipped, and case counts: "Cash" is
    // dropped, "cash" is kept.
    for (const QString &own : settings.customPaymentMethods)
        if (!methods.contains(own)) methods << own;
    return methods;
}

QString cardGetsText(double total, const QString &typed) {
    // With a total of 500 and a cash part of 100 the card gets 400; the result never drops below
    // zero.
    return QStringLiteral("Card gets ") + PriceText::format(std::max(0.0, total - cashPartOf(typed, total)));
}

QString settleTitle(const Bill &bill) {
    return QStringLiteral("Settle %1 · %2").arg(bill.billNumber, PriceText::format(bill.total));
}

QString settleLineName(const BillItem &line) {
    // A missing variation and an empty one both give the bare name.
    const QString variation = line.variationName.value_or(QString());
    return variation.isEmpty() ? line.name : QStringLiteral("%1 (%2)").arg(line.name, variation);
}

QString settleLineUnits(const BillItem &line) {
    // Quantity 2 with parcelQty 3 shows ×6.
    return QStringLiteral("×%1").arg(line.quantity * line.parcelQty);
}

QString markPaidText(const QString &method, bool busy) {
    return busy ? QStringLiteral("SAVING…") : QStringLiteral("MARK PAID · %1").arg(method);
}

namespace settle_texts {
QString settled(const QString &billNumber, const QString &method) {
    return QStringLiteral("%1 settled · %2").arg(billNumber, method);
}
}  // namespace settle_texts

}  // namespace features::cashier
