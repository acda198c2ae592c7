/*
 * Builds the four texts the cashier confirms from the cart and the total handed in, formatting
 * amounts through the region and changing nothing.
 */
#include "features/cashier/billing/flows/bill_confirm_lines.h"

#include "core/printer/ticket_text.h"
#include "core/region/region_config.h"
#include "features/cashier/order/current_order.h"

namespace features::cashier {

BillConfirmLines billConfirmLines(const CurrentOrder &cart, double total, const RegionConfig &region) {
    BillConfirmLines lines;
    lines.total = QStringLiteral("Total: %1").arg(region.money(total));
    const double discount = cart.discountAmountFor(cart.subtotal());
    // A discount type whose amount comes to zero adds no line: `lines.discount` stays empty.
    if (cart.discountType && discount > 0) {
        const bool reward = *cart.discountType == QLatin1String("loyalty");
        QString text = QStringLiteral("%1: -%2").arg(reward ? QStringLiteral("Reward") : QStringLiteral("Discount"),
                                                     region.money(discount));
        // The rate follows the amount for a percentage alone, as in "Discount: -5.00 (10%)" where
        // the region writes five that way; a reward or a fixed discount shows just its amount.
        if (*cart.discountType == QLatin1String("percent"))
            text += QStringLiteral(" (%1%)").arg(ticket_text::trimMoney(cart.discountValue));
        lines.discount = text;
    }
    const QString method = cart.paymentMethod.value_or(QString());
    // A split payment names its cash and card parts; a credit part is not mentioned in this line.
    lines.payment = method == QLatin1String("Split")
                        ? QStringLiteral("Payment: Split — Cash %1 · Card %2")
                              .arg(region.money(cart.splitCash), region.money(cart.splitCard))
                        : QStringLiteral("Payment: %1").arg(method);
    lines.type = QStringLiteral("Type: %1").arg(cart.orderType);
    if (cart.tableNumber) lines.type += QStringLiteral(" - T%1").arg(*cart.tableNumber);
    if (cart.seatNumber) lines.type += QStringLiteral(" S%1").arg(*cart.seatNumber);
    return lines;
}

}  // namespace features::cashier
