#include "features/waiter_tablet/bills/seat_bill_actions.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/order/waiter_order_service.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/bills/pre_bill.h"

namespace features::waiter_tablet {

const state::Provider<SeatBillServices> seatBillServicesProvider(
    QStringLiteral("seatBillServices"), [](state::Ref &ref) {
        SeatBillServices services;
        state::ProviderContainer *container = &ref.container();
        services.canPrint = [container] { return container->notifier(printerServiceProvider).canPrint(); };
        services.printPreBill = [container](Bill bill, RestaurantSettings settings) {
            return container->notifier(printerServiceProvider)
                .printBill(std::move(bill), std::move(settings), {}, std::nullopt, std::nullopt, true);
        };
        services.closeSeat = [](std::vector<WaiterOrder> orders) {
            return waiter::WaiterOrderService::closeSeatOrders(std::move(orders), QStringLiteral("Pending"), 0, 0);
        };
        return services;
    });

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

QCoro::Task<QString> printSeatPreBill(SeatBillServices services, SeatBillInput input) {
    if (!services.canPrint || !services.canPrint()) co_return kPrinterMissing;
    try {
        Bill bill = buildPreBill(input.orders, input.table, input.seat, input.zone, input.settings, DateTime::now());
        auto printing = services.printPreBill(std::move(bill), input.settings);
        const bool printed = co_await printing;
        co_return printed ? kPrinted : kPrintFailed;
    } catch (const std::exception &e) {
        co_return QStringLiteral("Print error: ") + QString::fromUtf8(e.what()).remove(QStringLiteral("Exception: "));
    }
}

QCoro::Task<bool> closeSeatAtCounter(SeatBillServices services, std::vector<WaiterOrder> orders) {
    try {
        auto closing = services.closeSeat(std::move(orders));
        co_return co_await closing;
    } catch (...) {
        co_return false;
    }
}

bool isErrorMessage(const QString &message) {
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("not connected")) ||
           lower.contains(QLatin1String("failed")) || lower.contains(QLatin1String("could not"));
}

}  // namespace features::waiter_tablet
