#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::settings {

class SettingsToggleRow;

// "Kitchen KOT": the four shop-wide kitchen switches ("kotSettings.autoPrint", ".splitKot",
// ".kitchenDisplay", ".parcelPreBill"), "Clear old kitchen orders" for the owner
// ("kotSettings.clearStale") and the way to the counter printers ("kotSettings.counterPrinters").
class KotSettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit KotSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void switchTo(const QString &key, bool on);
    void clearStaleOrders();

    SettingsToggleRow *autoPrint_;
    SettingsToggleRow *splitKot_;
    SettingsToggleRow *kitchenDisplay_;
    SettingsToggleRow *parcelPreBill_;
    QWidget *clearStale_;
};

}  // namespace features::settings
