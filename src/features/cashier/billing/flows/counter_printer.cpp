/*
 * Connects the counter's three printing functions to the application's printer service,
 * translating a failed receipt into wording for the cashier.
 */
#include "features/cashier/billing/flows/counter_printer.h"

#include "core/printer/printer_providers.h"

namespace features::cashier {

namespace {

// Takes the task by value so the coroutine frame owns it until the print ends. The message is
// replaced, the original cause is kept.
QCoro::Task<utils::Result<>> printResult(QCoro::Task<utils::Result<>> printing) {
    const utils::Result<> printed = co_await std::move(printing);
    if (printed) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("Could not print the bill."), printed.failure().cause};
}

}  // namespace

const state::Provider<CounterPrinter> counterPrinterProvider(QStringLiteral("counterPrinter"), [](state::Ref &ref) {
    state::ProviderContainer *container = &ref.container();
    // The notifier is looked up at each call and no reference to it is stored.
    auto service = [container]() -> PrinterServiceNotifier & { return container->notifier(printerServiceProvider); };
    CounterPrinter printer;
    printer.canPrint = [service] { return service().canPrint(); };
    printer.printKot = [service](WaiterOrder order, RestaurantSettings settings, std::optional<QString> zoneName) {
        return service().printKot(std::move(order), std::move(settings), std::move(zoneName));
    };
    // The captured `service` is used just to start the print; the task returned works on its own
    // arguments, as CounterPrinter demands.
    printer.printBill = [service](Bill bill, RestaurantSettings settings, ReceiptExtras extras) {
        return printResult(service().printBill(std::move(bill), std::move(settings), std::move(extras.loyaltyLines),
                                           std::move(extras.parcelCustomerName), std::move(extras.parcelToken),
                                           extras.preBill));
    };
    return printer;
});

}  // namespace features::cashier
