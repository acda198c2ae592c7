#pragma once

#include "models/inventory.h"

#include <QSet>
#include <QString>
#include <QWidget>

class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::inventory {

// "Stock Requests": the kitchen's requests, pending first; Fulfil (takes the stock out once the
// cloud took this device's answer) and Reject; the pending list printed or shared as a PDF.
class InventoryRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryRequestsScreen(QWidget *parent = nullptr);

    void fulfil(const InventoryRequest &request);
    void reject(const InventoryRequest &request);
    void printList();
    void shareList();

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QVBoxLayout *body_;
    QSet<QString> fulfilling_;
};

}  // namespace features::inventory
