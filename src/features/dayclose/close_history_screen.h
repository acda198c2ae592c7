#pragma once

#include "core/state/state_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/purchase_bill.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace features::dayclose {

class HistoryPage;

// A page of past closes: its list is loaded again whenever the purchase bills or the region
// change. The screen built on it adds the list with `watchList` and draws the rows.
class CloseHistoryScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    ~CloseHistoryScreen() override;

protected:
    CloseHistoryScreen(state::ProviderContainer &container, const QString &name, const QString &title, QWidget *parent);

    HistoryPage *page() const { return page_; }
    // The purchase bills as last watched, for the Z reports a row opens.
    const std::vector<PurchaseBill> &purchases() const { return purchases_; }
    // Starts watching; each change calls `reload` (the list's own reload).
    void watchList(std::function<void()> reload);

private:
    void refresh() override;

    HistoryPage *page_;
    std::function<void()> reload_;
    std::vector<PurchaseBill> purchases_;
};

}  // namespace features::dayclose
