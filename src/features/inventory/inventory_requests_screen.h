#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/inventory.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

namespace features::inventory {

// "Stock Requests": the kitchen's requests, pending first; Fulfil (takes the stock out once the
// cloud took this device's answer) and Reject; the pending list printed or shared as a PDF.
class InventoryRequestsScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit InventoryRequestsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~InventoryRequestsScreen() override;

    void fulfil(const InventoryRequest &request);
    void reject(const InventoryRequest &request);
    void printList();
    void shareList();

private:
    // A request with whether its fulfilment is running.
    using ShownRequest = std::pair<InventoryRequest, bool>;

    void refresh() override;
    QWidget *requestCardWidget(const InventoryRequest &request, bool running);

    QVBoxLayout *body_;
    QWidget *spinner_;
    QWidget *inbox_;
    QLabel *note_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownRequest>> cards_;
    QSet<QString> fulfilling_;
};

}  // namespace features::inventory
