#pragma once

// The printing the counter's flows use, as one value so tests script it: whether this device can
// print now, a kitchen ticket, a receipt or pre-bill. By default the application's printing
// service.

#include "core/printer/printer_service_notifier.h"
#include "core/state/providers.h"
#include "core/utils/result.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::cashier {

struct ReceiptExtras {
    QStringList loyaltyLines;
    std::optional<QString> parcelCustomerName;
    std::optional<QString> parcelToken;
    bool preBill = false;
};

// A flow may drop its copy while a print it started still runs: a task must not need the
// function that made it (no coroutine lambda with captures).
struct CounterPrinter {
    std::function<bool()> canPrint;
    std::function<QCoro::Task<utils::Result<KotPrint>>(WaiterOrder order, RestaurantSettings settings,
                                                       std::optional<QString> zoneName)>
        printKot;
    // A failure when the printer did not take the bill (the printing service logged why).
    std::function<QCoro::Task<utils::Result<>>(Bill bill, RestaurantSettings settings, ReceiptExtras extras)> printBill;
};

extern const state::Provider<CounterPrinter> counterPrinterProvider;

}  // namespace features::cashier
