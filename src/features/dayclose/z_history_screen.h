#pragma once

#include "core/widgets/keyed_rows.h"
#include "models/purchase_bill.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "models/cash_session.h"
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::dayclose {

class HistoryPage;

// The past closed shifts of every counter; a tap opens that shift's Z report.
class ZHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ZHistoryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~ZHistoryScreen() override;

private:
    void refresh();
    void show(const std::vector<CashSession> &shifts);

    // A row per shift with the width it was drawn for, kept while both stay as they were.
    using ShownRow = std::pair<CashSession, bool>;

    QWidget *row(const CashSession &shift, bool compact);

    HistoryPage *page_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownRow>> rows_;
    std::vector<PurchaseBill> purchases_;
    uint64_t fetch_ = 0;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::dayclose
