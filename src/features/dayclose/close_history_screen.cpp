/*
 * Keeps the purchase bills of a history page up to date and has the page's list loaded again on
 * each change. The constructor only builds the page; watching starts with watchList, which the
 * derived screen calls once its list can be reloaded.
 */
#include "features/dayclose/close_history_screen.h"

#include "core/state/provider_watcher.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/dayclose/widgets/history_page.h"
#include "features/settings/region_provider.h"

#include <QVBoxLayout>

namespace features::dayclose {

CloseHistoryScreen::CloseHistoryScreen(state::ProviderContainer &container, const QString &name, const QString &title,
                                       QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new HistoryPage(name, title);
    column->addWidget(page_);
}

CloseHistoryScreen::~CloseHistoryScreen() = default;

void CloseHistoryScreen::watchList(std::function<void()> reload) {
    // Must be set before the rebuild: refresh calls reload_, and calling an empty std::function
    // throws.
    reload_ = std::move(reload);
    watcher_->rebuild();
}

void CloseHistoryScreen::refresh() {
    const auto &purchases = watcher_->watch(purchaseBillsProvider);
    // Watched for its changes alone; the value is not needed here.
    watcher_->watch(regionProvider);
    purchases_ = purchases.latestOrNull() ? *purchases.latestOrNull() : std::vector<PurchaseBill>{};
    reload_();
}

}  // namespace features::dayclose
