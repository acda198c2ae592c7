/*
 * Turns two live streams from the order service into the lists, per-handler rows and report that
 * the delivery screens read. The acceptance list stands on its own, while the other lists, the
 * rows and the report derive from one shared book, so a change to the book reaches them through
 * their watch on it. The day's figures work in two steps: the book picks candidates by time
 * bounds, then a stricter test settles which orders belong to the business day. A failed or still
 * loading stream reads as empty here, except in the recent list, which passes both states on.
 */
#include "features/delivery/delivery_providers.h"
#include "core/state/business_scoped.h"

#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"

namespace features::delivery {

// The result refers into the value passed in, or to a static empty list that lives as long as the
// program, so the caller must keep the value alive while using it. The error check comes first: a
// failed list reads as empty whatever data it may still hold.
const Orders &ordersOf(const state::AsyncValue<Orders> &value) {
    static const Orders none;
    if (value.hasError()) return none;
    const Orders *orders = value.latestOrNull();
    return orders ? *orders : none;
}

const DeliveryBook &bookOf(const state::AsyncValue<DeliveryBookView> &value) {
    static const DeliveryBook none;
    if (value.hasError()) return none;
    const DeliveryBookView *view = value.latestOrNull();
    // A view can arrive without a book, so both pointers are tested before the dereference; either
    // one missing gives the shared empty book.
    return view && view->book ? *view->book : none;
}

namespace {

// The business day as the order service tells it, worked out once per list rather than per order:
// from the last day close while it lies in the past, else the local calendar date of now. The
// bounds pick the book's candidates; the test decides.
struct BusinessDay {
    DateTime from;
    std::optional<DateTime> to;
    std::function<bool(const DateTime &)> contains;
};

BusinessDay businessDay(state::Ref &ref) {
    const DateTime now = DateTime::now();
    const std::optional<DateTime> start = ref.watch(waiter::waiterOrderServiceProvider).businessDay().start();
    // A start that is missing, or not strictly before now, falls through to the calendar day.
    if (start && start->isBefore(now)) {
        const DateTime from = *start;
        // The day has no end yet, and its start is exclusive: after a close at 23:30:00, an order
        // stamped exactly 23:30:00 stays with the closed day.
        return {from, std::nullopt, [from](const DateTime &at) { return at.isAfter(from); }};
    }
    const DateTime from = now.toLocal().startOfDay();
    const DateTime to = from.addDays(1);
    // Here the start is inclusive and the end exclusive, so an order created at midnight counts
    // only in the day that begins then.
    return {from, to, [from, to](const DateTime &at) { return !at.isBefore(from) && at.isBefore(to); }};
}

}  // namespace

const state::StreamProvider<Orders> awaitingDeliveryAcceptanceProvider(
    "awaitingDeliveryAcceptance",
    [](state::Ref &ref) { return ref.watch(waiter::waiterOrderServiceProvider).streamAwaitingDeliveryAcceptance(); });
ZERBANO_BUSINESS_SCOPED(awaitingDeliveryAcceptanceProvider, state::ScopedSlot::awaitingDeliveryAcceptance);

const state::StreamProvider<DeliveryBookView> deliveryBookProvider("deliveryBook", [](state::Ref &ref) {
    return deliveryBookStream(ref.watch(waiter::waiterOrderServiceProvider).streamRecentDeliveryChanges());
});
ZERBANO_BUSINESS_SCOPED(deliveryBookProvider, state::ScopedSlot::recentDeliveries);

const state::Provider<state::AsyncValue<Orders>> recentDeliveriesProvider("recentDeliveries", [](state::Ref &ref) {
    const state::AsyncValue<DeliveryBookView> &book = ref.watch(deliveryBookProvider);
    // Error is tested before loading, because bookOf would turn either state into an empty book
    // and readers could not tell it from a day without orders.
    if (book.hasError()) return state::AsyncValue<Orders>::error(book.error());
    if (!book.latestOrNull()) return state::AsyncValue<Orders>::loading();
    return state::AsyncValue<Orders>::data(bookOf(book).all());
});

namespace {

// The day's orders that are cancelled, or that are not.
Orders todaysOrders(state::Ref &ref, bool cancelled) {
    const DeliveryBook &book = bookOf(ref.watch(deliveryBookProvider));
    ref.watch(dayclose::businessDayStartProvider);  // a day close starts a new day
    const BusinessDay day = businessDay(ref);
    Orders today = book.createdWithin(day.from, day.to);
    std::erase_if(today, [&](const WaiterOrder &order) {
        // An order is dropped when its cancelled state differs from the one asked for: with
        // cancelled false, a cancelled order gives true != false and goes. The day test then
        // removes candidates that the bounds let in but the exact rule does not, such as one
        // created at the very moment of the close.
        return (order.status == OrderStatus::cancelled) != cancelled || !day.contains(order.createdAt);
    });
    return today;
}

}  // namespace

const state::Provider<Orders> todaysDeliveryOrdersProvider("todaysDeliveryOrders",
                                                           [](state::Ref &ref) { return todaysOrders(ref, false); });

const state::Provider<Orders> todaysCancelledDeliveriesProvider("todaysCancelledDeliveries", [](state::Ref &ref) {
    return todaysOrders(ref, true);
});

const state::Provider<std::vector<DeliveryBoyToday>> deliveryBoysTodayProvider(
    "deliveryBoysToday", [](state::Ref &ref) {
        const DeliveryBook &book = bookOf(ref.watch(deliveryBookProvider));
        ref.watch(dayclose::businessDayStartProvider);
        const BusinessDay day = businessDay(ref);
        // The bounds and the test come from the same BusinessDay, so the candidates and the final
        // decision cannot use two different starts.
        return deliveryBoysToday(book.deliveredWithin(day.from, day.to), day.contains);
    });

const state::Provider<ReportDates> deliveryReportDatesProvider("deliveryReportDates", [](state::Ref &) {
    const DateTime today = DateTime::now().toLocal().startOfDay();
    return ReportDates{today, today};
});

const state::Provider<DeliveryReport> reportDeliveryProvider("reportDelivery", [](state::Ref &ref) {
    const DeliveryBook &book = bookOf(ref.watch(deliveryBookProvider));
    const auto settings = ref.watch(settingsProvider);
    const ReportDates dates = ref.watch(deliveryReportDatesProvider);
    // The report's own bounds (whole local days) decide; the book only narrows to them.
    const DateTime from = dates.from.toLocal().startOfDay();
    // The last date is included whole by moving the end to the next midnight: 5 March to 5 March
    // covers 5 March 00:00 up to 6 March 00:00.
    const DateTime to = dates.to.toLocal().startOfDay().addDays(1);
    // The report gets the chosen dates, not the widened end, which would add a day to it.
    return deliveryReport(book.touching(from, to), *settings, dates.from, dates.to);
});

const state::StateProvider<QSet<QString>> deliverySettleInFlightProvider("deliverySettleInFlight",
                                                                         [](state::Ref &) { return QSet<QString>(); });

}  // namespace features::delivery
