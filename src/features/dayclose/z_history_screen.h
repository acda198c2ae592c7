#pragma once

#include "models/purchase_bill.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "models/cash_session.h"
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::dayclose {

template <typename Record>
class HistoryFeed;

// The past closed shifts of every counter; a tap opens that shift's Z report.
class ZHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ZHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~ZHistoryScreen() override;

private:
    void refresh();

    QWidget *row(const CashSession &shift, bool compact);

    std::unique_ptr<HistoryFeed<CashSession>> feed_;
    std::vector<PurchaseBill> purchases_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose
