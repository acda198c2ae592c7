#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::waiter_tablet {

class IconCircleButton;

// The bar over the waiter's tabs: LIVE, the zone filter (opens the zone picker), the bell with
// the alerts' count (pulsing while an order is ready) and the profile button.
class TablesHeader : public QWidget {
    Q_OBJECT
public:
    explicit TablesHeader(state::ProviderContainer &container, QWidget *parent = nullptr);
    void openZonePicker();
    void openNotifications();
    void openProfile();

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QPushButton *zone_;
    IconCircleButton *bell_;
};

// "Filter by Zone": All Zones and the offered zones with their table counts.
class ZonePickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit ZonePickerSheet(state::ProviderContainer &container);

private:
    void refresh();
    state::ProviderWatcher *watcher_;
};

// The waiter's alerts by section; a tile opens that seat's order screen.
class NotificationsSheet : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsSheet(state::ProviderContainer &container);

private:
    void refresh();
    state::ProviderWatcher *watcher_;
};

}  // namespace features::waiter_tablet
