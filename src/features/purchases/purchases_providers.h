#pragma once

// The purchases area's providers: the bill store, the live list of bills, the last rates, the
// saver, and the month the monthly figures show with those figures.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "features/purchases/purchase_period.h"
#include "features/purchases/purchase_rates.h"
#include "features/purchases/purchase_repository.h"
#include "features/purchases/purchase_saver.h"

#include <memory>
#include <vector>

namespace features::purchases {

inline const auto purchaseRepositoryProvider = state::Provider<PurchaseRepository>(
    "purchaseRepository", [](state::Ref &ref) { return PurchaseRepository(ref.watch(cloudClientProvider)); });

// The newest 200 bills by creation, newest first, live.
inline const auto purchaseBillsProvider = state::StreamProvider<std::vector<PurchaseBill>>(
    "purchaseBills", [](state::Ref &ref) { return ref.watch(purchaseRepositoryProvider).stream(); });
ZERBANO_BUSINESS_SCOPED(purchaseBillsProvider, state::ScopedSlot::purchaseBills);

// Built from an empty list while the bills load or have failed.
inline const auto purchaseItemRatesProvider = state::Provider<PurchaseItemRates>("purchaseItemRates", [](state::Ref &ref) {
    const auto &bills = ref.watch(purchaseBillsProvider);
    const auto *list = bills.valueOrNull();
    return list ? itemRatesOf(*list) : PurchaseItemRates();
});

inline const auto purchaseSaverProvider = state::Provider<std::shared_ptr<PurchaseSaver>>(
    "purchaseSaver", [](state::Ref &ref) { return std::make_shared<PurchaseSaver>(ref.container()); });

// The first day of the month the monthly tab shows; kept for the whole run.
inline const auto purchaseReportMonthProvider =
    state::StateProvider<DateTime>("purchaseReportMonth", [](state::Ref &) { return monthStart(DateTime::now()); });

// Fetched once per change of the month; an empty month when the cloud cannot answer.
inline const auto purchasePeriodProvider = state::FutureProvider<PurchasePeriodData>(
    "purchasePeriod", [](state::Ref &ref) {
        return loadPurchasePeriod(ref.watch(purchaseRepositoryProvider), ref.watch(purchaseReportMonthProvider));
    });
ZERBANO_BUSINESS_SCOPED(purchasePeriodProvider, state::ScopedSlot::purchaseBills);

}  // namespace features::purchases
