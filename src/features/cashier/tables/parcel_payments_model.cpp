/*
 * Turns a waiting parcel into the texts of its row and decides what a tap on it does. The row's
 * amount and the release amount without a bill share parcelLinesTotal, so they start from the same
 * sum.
 */
#include "features/cashier/tables/parcel_payments_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "features/cashier/billing/table_services.h"

namespace features::cashier {

QString waitingText(std::size_t count) {
    return QStringLiteral("%1 waiting").arg(count);
}

double parcelLinesTotal(const WaiterOrder &order) {
    double total = 0;
    for (const WaiterOrderItem &line : order.items) total += line.price * double(line.quantity);
    return total;
}

ParcelPaymentRow parcelPaymentRow(const WaiterOrder &order, const RegionConfig &region) {
    ParcelPaymentRow row;
    row.orderId = order.id;
    row.badge = QStringLiteral("#") + order.displayOrderNumber();
    const QString name = order.customerName.value_or(QString()).trimmed();
    row.customer = name.isEmpty() ? QStringLiteral("Parcel") : name;
    // Counts units, not lines: quantities 2 and 3 read "5 items", and an order without lines reads
    // "0 items".
    int64_t quantity = 0;
    for (const WaiterOrderItem &line : order.items) quantity += line.quantity;
    row.items = quantity == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(quantity);
    row.amount = region.wholeMoney(parcelLinesTotal(order));
    // The duration is copied only along with a usable link, so a row never carries a length
    // without a recording.
    if (order.voiceRecordingUrl && !order.voiceRecordingUrl->isEmpty()) {
        row.voiceUrl = order.voiceRecordingUrl;
        row.voiceDurationMs = order.voiceRecordingDurationMs;
    }
    return row;
}

ParcelTap parcelTapFor(const WaiterOrder &order, const TableServices &services) {
    const QString number = order.billNumber.value_or(QString());
    std::optional<LocalBill> bill = services.billOfKitchenOrder(order.id);
    // A bill that names the order already paid it, even when the release never reached the
    // order: it goes to the kitchen, never into a second bill.
    if (number.isEmpty() && !bill) return ParcelTap{};
    if (!bill && !number.isEmpty()) bill = services.billByNumber(number);
    ParcelTap tap;
    tap.kind = ParcelTap::Kind::release;
    // The order's own number comes first. When it is empty the bill is present, because the early
    // return took the case where both are missing.
    tap.billNumber = number.isEmpty() ? bill->billNumber : number;
    // A number whose bill is not found still releases, with the lines' sum: 80 x 2 + 45 x 3 gives
    // 295.
    tap.amount = bill ? bill->total : parcelLinesTotal(order);
    return tap;
}

}  // namespace features::cashier
