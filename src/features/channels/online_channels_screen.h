#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <map>

namespace features::channels {

// "/settings/online-channels": the nine delivery partners, each switched on or off for the
// cashier's channel picker with its commission shown; a row opens the partner's settings and
// "WEEKLY SETTLEMENTS" the settlement screen. Every switch is stored at once.
class OnlineChannelsScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit OnlineChannelsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;

    struct Row {
        QLabel *title;
        QLabel *subtitle;
        QWidget *toggle;
    };
    std::map<QString, Row> rows_;
    QLabel *footer_;
};

// Turns a partner on or off for the cashier (also used by the partner's settings page).
void switchPartner(QWidget *from, state::ProviderContainer &container, const QString &partner, bool on);
// Opens a page built here (a partner's settings, the settlements) over the current one.
void pushChannelsPage(const QString &address, QWidget *page);

// Registers "/settings/online-channels".
void registerChannelsPages();

}  // namespace features::channels
