#pragma once

#include "core/printer/bill_ticket.h"
#include "core/printer/kitchen_ticket.h"

#include <QByteArray>
#include <QCoroTask>

// The byte streams of the customer bill and the kitchen tickets. Holds no state besides the
// process-wide caches (logo, right-to-left strips, printer profile).
class EscPosGenerator {
public:
    // ESC p 0 25 250: opens the cash drawer (pin 2, 50 ms on, 500 ms off).
    static QByteArray drawerPulse() { return QByteArray::fromHex("1b700019fa"); }
    // A bill that is neither a pre-bill nor a reprint and takes some cash.
    static bool shouldKickDrawer(const Bill &bill, bool preBill, bool reprint) {
        return !preBill && !reprint && bill.cashPortion() > 0;
    }

    static bool billPrintsNative(const Bill &bill, const RestaurantSettings &settings,
                                 const std::optional<QString> &parcelCustomerName,
                                 const std::optional<QString> &parcelToken) {
        return bill_ticket::printsNative(bill, settings, parcelCustomerName, parcelToken);
    }
    static QCoro::Task<QByteArray> generateBill(Bill bill, RestaurantSettings settings, BillPrintOptions options) {
        return bill_ticket::generate(std::move(bill), std::move(settings), std::move(options));
    }
    static QCoro::Task<QByteArray> generateBillNative(Bill bill, RestaurantSettings settings,
                                                      BillPrintOptions options) {
        return bill_ticket::generateNative(std::move(bill), std::move(settings), std::move(options));
    }
    // The bill as it goes to the printer: the drawer pulse first when the bill takes cash.
    static QCoro::Task<QByteArray> billForPrint(Bill bill, RestaurantSettings settings, BillPrintOptions options);

    static QCoro::Task<QByteArray> generateKot(WaiterOrder order, RestaurantSettings settings,
                                               std::optional<QString> zoneName) {
        return kitchen_ticket::generateKot(std::move(order), std::move(settings), std::move(zoneName));
    }
    static QCoro::Task<QList<StationSlip>> generateStationKots(WaiterOrder order, RestaurantSettings settings,
                                                               std::optional<QString> zoneName) {
        return kitchen_ticket::generateStationKots(std::move(order), std::move(settings), std::move(zoneName));
    }
};
