/*
 * Puts the cash drawer pulse in front of a finished bill when the drawer should open.
 */
#include "core/printer/esc_pos_generator.h"

QCoro::Task<QByteArray> EscPosGenerator::billForPrint(Bill bill, RestaurantSettings settings,
                                                      BillPrintOptions options) {
    // Decided before the bill and options are moved away below; a receipt copy never kicks the
    // drawer.
    const bool kick = !options.receiptCopy && shouldKickDrawer(bill, options.preBill, options.reprint);
    auto building = generateBill(std::move(bill), std::move(settings), std::move(options));
    QByteArray bytes = co_await std::move(building);
    if (kick) bytes.prepend(drawerPulse());
    co_return bytes;
}
