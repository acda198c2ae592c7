#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <vector>

namespace features::settings {
class SettingsToggleRow;
}

namespace features::channels {

// One partner's page: take its orders or not, how its prices treat VAT (regions with one
// undivided tax), and its commission and charges. Switches and VAT choices are stored at once.
class ChannelSettingsScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit ChannelSettingsScreen(QString partner, state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;

    QString partner_;
    settings::SettingsToggleRow *take_;
    QWidget *vatCard_ = nullptr;
    std::vector<QRadioButton *> modes_;
    QLabel *footer_;
};

}  // namespace features::channels
