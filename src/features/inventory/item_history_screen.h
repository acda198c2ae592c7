#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace features::settings {
class SettingsPage;
}

namespace features::inventory {

// One item's valuation and every movement of its stock, newest first; "Edit item" closes the
// page and hands the edit back to the inventory screen. It follows the stock list.
class InventoryItemHistoryScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    InventoryItemHistoryScreen(QString itemId, std::function<void()> edit, state::ProviderContainer &container,
                               QWidget *parent = nullptr);
    ~InventoryItemHistoryScreen() override;

private:
    void refresh() override;
    // A part of the page from its texts: the kind first ("figures", "caption", "movement", ...).
    QWidget *part(const QStringList &shows);

    QString itemId_;
    std::function<void()> edit_;
    settings::SettingsPage *page_;
    IconButton *editButton_;
    QVBoxLayout *body_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> parts_;
};

}  // namespace features::inventory
