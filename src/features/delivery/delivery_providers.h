#pragma once

// The delivery desk's data layer: the two live lists of delivery orders and what the desk, the
// rider's app, the bill syncs and the reports derive from them.

#include "core/state/providers.h"
#include "features/delivery/delivery_book.h"
#include "features/delivery/delivery_figures.h"

#include <QSet>
#include <QString>

namespace features::delivery {

// Orders waiting for the counter to accept them, oldest first.
extern const state::StreamProvider<Orders> awaitingDeliveryAcceptanceProvider;
// Every delivery order whatever its status and age, kept by id from the live list's changes.
extern const state::StreamProvider<DeliveryBookView> deliveryBookProvider;
// The book's orders as one list, newest first (the rider's lists); loading and errors as the book's.
extern const state::Provider<state::AsyncValue<Orders>> recentDeliveriesProvider;

// The business day's delivery and pickup orders that are not cancelled, newest first.
extern const state::Provider<Orders> todaysDeliveryOrdersProvider;
// The business day's delivery and pickup orders that were cancelled, newest first: the desk
// keeps them findable under "All orders".
extern const state::Provider<Orders> todaysCancelledDeliveriesProvider;
// One row per handler of the business day's delivered orders, most collected first.
extern const state::Provider<std::vector<DeliveryBoyToday>> deliveryBoysTodayProvider;

// The report's chosen dates (local midnights of the first and last day). Today until the
// application points it at the reports' range.
struct ReportDates {
    DateTime from;
    DateTime to;
    bool operator==(const ReportDates &) const = default;
};
extern const state::Provider<ReportDates> deliveryReportDatesProvider;
extern const state::Provider<DeliveryReport> reportDeliveryProvider;

// The orders whose settle runs on this device now; every change stores a new set.
extern const state::StateProvider<QSet<QString>> deliverySettleInFlightProvider;

// What a live list gives its readers: its data, or an empty list while loading or failed.
const Orders &ordersOf(const state::AsyncValue<Orders> &value);
const DeliveryBook &bookOf(const state::AsyncValue<DeliveryBookView> &value);

}  // namespace features::delivery
