/*
 * Prints a seat's pre-bill and closes a seat's orders for a sheet in the tablet's interface. The
 * printer and the order service are reached through SeatBillServices, a set of functions built by
 * the provider, so the actions themselves need no container. readSeatBill() gathers the input for
 * a print; startSeatPreBill() and startSeatClose() then run the matching coroutine in the
 * background. Failures come back as fixed messages, and a result is handed over only while the
 * sheet still exists.
 */
#include "features/waiter_tablet/bills/seat_bill_actions.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/taking/waiter_tablet_log.h"

#include <QPointer>

namespace features::waiter_tablet {

namespace {

// A failed print reads as the sheet's failed print.
QCoro::Task<utils::Result<>> printedOrFailed(QCoro::Task<utils::Result<>> printing) {
    const utils::Result<> printed = co_await std::move(printing);
    // Only the message is replaced; the cause is passed on so that it is not lost.
    if (!printed) co_return utils::Failure{kPrintFailed, printed.failure().cause};
    co_return utils::Result<>();
}

}  // namespace

const state::Provider<SeatBillServices> seatBillServicesProvider(
    QStringLiteral("seatBillServices"), [](state::Ref &ref) {
        SeatBillServices services;
        // The functions below keep this bare pointer, so the container must outlive each copy of
        // the services. The printer's notifier is looked up at each call, not once here.
        state::ProviderContainer *container = &ref.container();
        services.canPrint = [container] { return container->notifier(printerServiceProvider).canPrint(); };
        services.printPreBill = [container](Bill bill, RestaurantSettings settings) {
            return printedOrFailed(container->notifier(printerServiceProvider)
                                       .printBill(std::move(bill), std::move(settings), {}, std::nullopt, std::nullopt,
                                                  true));
        };
        // Watching the order service rebuilds this set when the service changes. The closing
        // function holds its own copy, so a set already handed out goes on with the service it was
        // built with.
        const waiter::WaiterOrderService orderService = ref.watch(waiter::waiterOrderServiceProvider);
        services.closeSeat = [orderService](std::vector<WaiterOrder> orders) {
            return orderService.closeSeatOrders(std::move(orders), QStringLiteral("Pending"), 0, 0);
        };
        return services;
    });

// Reads the providers once and copies the settings and zone into the input, so a change made
// during printing does not alter the bill. Without stored settings the input keeps its defaults,
// and a table below 1 or outside the map gets no zone.
SeatBillInput readSeatBill(state::ProviderContainer &container, std::vector<WaiterOrder> orders, int64_t table,
                           int64_t seat) {
    SeatBillInput input;
    input.orders = std::move(orders);
    input.table = table;
    input.seat = seat;
    if (const auto &settings = container.read(settingsProvider)) input.settings = *settings;
    const auto &zones = container.read(waiter::tableNumberToZoneProvider);
    if (table >= 1 && zones.contains(table)) input.zone = zones.value(table);
    return input;
}

// Ends in one of three messages: no printer, printed, or print failed. Both arguments are taken by
// value because the coroutine may outlive the caller's own copies.
QCoro::Task<QString> printSeatPreBill(SeatBillServices services, SeatBillInput input) {
    // The first test covers a set of services without this function, since calling an empty
    // std::function throws, and this line stands outside the try block.
    if (!services.canPrint || !services.canPrint()) co_return kPrinterMissing;
    try {
        Bill bill = buildPreBill(input.orders, input.table, input.seat, input.zone, input.settings, DateTime::now());
        auto printing = services.printPreBill(std::move(bill), input.settings);
        const auto printed = co_await printing;
        co_return printed ? kPrinted : kPrintFailed;
    } catch (const std::exception &e) {
        // Only an exception is logged here; a print that returns a failure gives the same message
        // without a log line.
        waiterTabletLog(QStringLiteral("seat pre-bill print failed: %1").arg(utils::errorText(e)));
        co_return kPrintFailed;
    }
}

// An exception and a returned failure end the same way: the cause is logged and the caller gets
// kCloseFailed. A success is passed through unchanged.
QCoro::Task<utils::Result<>> closeSeatAtCounter(SeatBillServices services, std::vector<WaiterOrder> orders) {
    utils::Result<> closed;
    try {
        auto closing = services.closeSeat(std::move(orders));
        closed = co_await closing;
    } catch (...) {
        // The exception is turned into a failure here so that the logging below serves both cases.
        closed = utils::failureOf(kCloseFailed);
    }
    if (closed) co_return closed;
    waiterTabletLog(QStringLiteral("seat close failed: %1").arg(closed.failure().cause));
    co_return utils::Failure{kCloseFailed, closed.failure().cause};
}

void startSeatPreBill(QObject *sheet, SeatBillServices services, SeatBillInput input,
                      std::function<void(const QString &message)> done) {
    // The lambda captures nothing and takes everything as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    async::fireAndForget(
        [](QPointer<QObject> sheet, SeatBillServices services, SeatBillInput input,
           std::function<void(const QString &)> done) -> QCoro::Task<> {
            auto printing = printSeatPreBill(std::move(services), std::move(input));
            const QString message = co_await printing;
            // The sheet may be closed while the print runs. The QPointer is then null and the
            // callback, which may refer to the sheet, is not called; the print itself is not
            // cancelled.
            if (sheet) done(message);
        }(sheet, std::move(services), std::move(input), std::move(done)),
        QStringLiteral("Waiter"));
}

// Works like startSeatPreBill(), with parameters in place of captures, but hands over the whole
// result so the sheet can tell success from failure. Closing the sheet drops the callback, not the
// close already under way.
void startSeatClose(QObject *sheet, SeatBillServices services, std::vector<WaiterOrder> orders,
                    std::function<void(const utils::Result<> &closed)> done) {
    async::fireAndForget(
        [](QPointer<QObject> sheet, SeatBillServices services, std::vector<WaiterOrder> orders,
           std::function<void(const utils::Result<> &)> done) -> QCoro::Task<> {
            auto closing = closeSeatAtCounter(std::move(services), std::move(orders));
            const utils::Result<> closed = co_await closing;
            if (sheet) done(closed);
        }(sheet, std::move(services), std::move(orders), std::move(done)),
        QStringLiteral("Waiter"));
}

// Judges a message by its wording, ignoring case: "Printer not connected" counts as an error,
// "Printed" does not. A new failure message has to contain one of these phrases to be recognised.
bool isErrorMessage(const QString &message) {
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("not connected")) ||
           lower.contains(QLatin1String("failed")) || lower.contains(QLatin1String("could not"));
}

}  // namespace features::waiter_tablet
