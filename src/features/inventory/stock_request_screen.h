#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/inventory/requests_model.h"
#include "features/settings/watched_widget.h"
#include "models/inventory.h"

#include <QHash>
#include <QWidget>

#include <memory>

namespace features::inventory {

// The kitchen's "Request Stock": every stock item with a quantity field; "Send request (<n>)"
// sends them all in one batch and closes once the batch is written or queued. A batch that
// could not be sent keeps the page open with its quantities and says why.
class StockRequestScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit StockRequestScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~StockRequestScreen() override;
    void send();
    const EnteredQuantities &entered() const { return entered_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *itemRow(const InventoryItem &item);
    void setItemTexts(QWidget *row, const InventoryItem &item);
    void refresh() override;
    void refreshSendButton();

    QVBoxLayout *rows_;
    QWidget *emptyState_;
    QWidget *hint_;
    AppButton *sendButton_;
    EnteredQuantities entered_;
    std::unique_ptr<widgets::KeyedRows<QString, InventoryItem>> itemRows_;
    bool sending_ = false;
    bool reloaded_ = false;
};

}  // namespace features::inventory
