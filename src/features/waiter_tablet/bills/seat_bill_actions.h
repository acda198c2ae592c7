#pragma once

// PRINT BILL and PAY AT COUNTER of a seat without the sheets: the printer and the close go
// through seatBillServicesProvider, so tests set their own.

#include "core/state/providers.h"
#include "core/utils/result.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace features::waiter_tablet {

struct SeatBillServices {
    std::function<bool()> canPrint;
    // Prints as a pre-bill: no drawer pulse, no join QR, nothing stored.
    std::function<QCoro::Task<utils::Result<>>(Bill, RestaurantSettings)> printPreBill;
    // Closes the seat's rounds as completed with "Pending" in one checked batch.
    std::function<QCoro::Task<utils::Result<>>(std::vector<WaiterOrder>)> closeSeat;
};
extern const state::Provider<SeatBillServices> seatBillServicesProvider;

inline const QString kPrinterMissing = QStringLiteral("Printer not connected. Open the profile menu to connect.");
inline const QString kPrinted = QStringLiteral("Bill printed successfully.");
inline const QString kPrintFailed = QStringLiteral("Print failed. Try again.");
inline const QString kCloseFailed = QStringLiteral("Could not close bill. Try again or close from cashier.");

// The settings, zone and orders a bill action reads at its moment.
struct SeatBillInput {
    std::vector<WaiterOrder> orders;
    int64_t table = 0;
    int64_t seat = 0;
    RestaurantSettings settings;
    std::optional<Zone> zone;
};
SeatBillInput readSeatBill(state::ProviderContainer &container, std::vector<WaiterOrder> orders, int64_t table,
                           int64_t seat);

// The message after a print; none when no printer was there is not possible (kPrinterMissing).
QCoro::Task<QString> printSeatPreBill(SeatBillServices services, SeatBillInput input);
// Done when the seat is closed (or the close is queued offline); the failure reads kCloseFailed.
QCoro::Task<utils::Result<>> closeSeatAtCounter(SeatBillServices services, std::vector<WaiterOrder> orders);
// The two as the application's own work, so a print or close lands even when the sheet that
// started it is gone; `done` runs only while `sheet` lives.
void startSeatPreBill(QObject *sheet, SeatBillServices services, SeatBillInput input,
                      std::function<void(const QString &message)> done);
void startSeatClose(QObject *sheet, SeatBillServices services, std::vector<WaiterOrder> orders,
                    std::function<void(const utils::Result<> &closed)> done);
// Whether a message shows in the error style.
bool isErrorMessage(const QString &message);

}  // namespace features::waiter_tablet
