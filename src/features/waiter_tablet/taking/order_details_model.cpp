/*
 * Prepares the texts and colours of the order details screen, so that the widget only has to show
 * them. The order may not have arrived yet: until it does, the inputs given to the screen stand in
 * for its status, count and total, and the current time for its creation time. Once there is an
 * order, its own values take over, apart from the table and seat. The tax and grand total are
 * worked out from the subtotal with the restaurant's settings in both cases.
 */
#include "features/waiter_tablet/taking/order_details_model.h"

#include "core/billing/bill_totals.h"
#include "core/theme/app_colors.h"
#include "core/utils/number_format.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "models/restaurant_settings.h"

#include <QRegularExpression>

namespace features::waiter_tablet {

// The default gathers the statuses before preparing, and would also take one added later.
QString detailsStatusLabel(OrderStatus status) {
    switch (status) {
    case OrderStatus::preparing: return QStringLiteral("Preparing");
    case OrderStatus::ready: return QStringLiteral("Ready to Serve");
    case OrderStatus::served: return QStringLiteral("Served");
    case OrderStatus::outForDelivery: return QStringLiteral("Out for delivery");
    case OrderStatus::delivered: return QStringLiteral("Delivered");
    case OrderStatus::billed: return QStringLiteral("Billed");
    case OrderStatus::completed: return QStringLiteral("Completed");
    case OrderStatus::cancelled: return QStringLiteral("Cancelled");
    default: return QStringLiteral("Order Received");
    }
}

// The default gives green to ready as well as to the statuses before preparing, so these differ by
// label and not by colour.
QColor detailsStatusColour(OrderStatus status) {
    switch (status) {
    case OrderStatus::preparing: return AppColors::orange();
    case OrderStatus::served:
    case OrderStatus::delivered: return AppColors::violet();
    case OrderStatus::outForDelivery: return AppColors::teal();
    case OrderStatus::billed:
    case OrderStatus::completed:
    case OrderStatus::cancelled: return AppColors::textMuted();
    default: return AppColors::neonGreen();
    }
}

// Brackets become blanks before the split, so a bracketed word can be the first name: "(HEAD)
// waiter" turns into "HEAD  waiter" after trimming and gives "Head". Missing, blank or
// brackets-only names give the dash.
QString waiterFirstName(const std::optional<QString> &waiterName) {
    if (!waiterName) return QStringLiteral("—");
    QString name = *waiterName;
    name.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    // Trimming comes before the split, because a leading blank would make the first piece empty.
    name = name.trimmed();
    if (name.isEmpty()) return QStringLiteral("—");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString first = name.split(blanks).first();
    return first.left(1).toUpper() + first.mid(1).toLower();
}

// Safe to call again whenever the order changes: the view is built afresh from the arguments and
// nothing is remembered.
DetailsView detailsView(const DetailsInputs &inputs, const std::optional<WaiterOrder> &order,
                        const RestaurantSettings &settings, const RegionConfig &symbolRegion, const DateTime &now) {
    DetailsView view;
    view.header = order ? QStringLiteral("Order #") + order->displayOrderNumber() : QStringLiteral("Order …");
    const OrderStatus status = order ? order->status : inputs.status;
    view.statusLabel = detailsStatusLabel(status);
    view.statusColour = detailsStatusColour(status);
    view.time = clockTime(order ? order->createdAt : now, true);
    const int64_t lines = order ? int64_t(order->items.size()) : inputs.count;
    // Only exactly 1 drops the s, so 0 reads "0 items".
    view.countBadge = QStringLiteral("%1 item%2").arg(lines).arg(lines == 1 ? QString() : QStringLiteral("s"));
    const double subtotal = order ? order->subtotal() : inputs.total;
    // Only the subtotal is filled in; the other fields of the bill's input keep their defaults.
    const BillTotals totals = billing::billTotalsFor(settings, {.subtotal = subtotal});
    view.subtotal = wholeAmount(symbolRegion, subtotal);
    // The rate is shown without decimals: 5 with prices that include tax reads "Incl. Tax (5%)".
    view.taxLabel = (totals.vatInclusive ? QStringLiteral("Incl. ") : QString()) +
                    QStringLiteral("Tax (%1%)").arg(fmt::fixed(settings.gstPercentage, 0));
    // The two halves are added before formatting, so the line shows one formatted sum: 2.5 and 2.5
    // go in as 5.
    view.tax = wholeAmount(symbolRegion, totals.cgst + totals.sgst);
    view.grandTotal = wholeAmount(symbolRegion, totals.total);
    view.table = paddedTable(inputs.table);
    view.seat = QStringLiteral("%1").arg(inputs.seat);
    // The optional is spelled out because a plain QString and nullopt have no common type in a
    // conditional. Without an order the name becomes the dash.
    view.waiter = waiterFirstName(order ? std::optional<QString>(order->waiterName) : std::nullopt);
    return view;
}

}  // namespace features::waiter_tablet
