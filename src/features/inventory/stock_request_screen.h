#pragma once

#include "features/inventory/requests_model.h"

#include <QHash>
#include <QWidget>

class AppButton;
class AppCard;
class QLineEdit;
class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::inventory {

// The kitchen's "Request Stock": every stock item with a quantity field; "Send request (<n>)"
// sends them all in one batch and closes once the batch is written or queued. A batch that
// could not be sent keeps the page open with its quantities and says why.
class StockRequestScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockRequestScreen(QWidget *parent = nullptr);
    void send();
    const EnteredQuantities &entered() const { return entered_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshSendButton();

    state::ProviderWatcher *watcher_;
    QVBoxLayout *rows_;
    QWidget *emptyState_;
    QWidget *hint_;
    AppButton *sendButton_;
    EnteredQuantities entered_;
    QHash<QString, QLineEdit *> fields_;
    QHash<QString, AppCard *> cards_;
    QStringList shownIds_;
    bool sending_ = false;
    bool reloaded_ = false;
};

}  // namespace features::inventory
