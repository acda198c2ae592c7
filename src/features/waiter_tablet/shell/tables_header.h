#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::waiter_tablet {

class IconCircleButton;

// The bar over the waiter's tabs: LIVE while the order list is live (NOT LIVE otherwise), the zone filter (opens the
// zone picker), the bell with the alerts' count (pulsing while an order is ready) and the profile button.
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
    QStackedLayout *marks_;
    QWidget *live_;
    QWidget *notLive_;
    QPushButton *zone_;
    IconCircleButton *bell_;
};

// "Filter by Zone": All Zones and the offered zones with their table counts.
class ZonePickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit ZonePickerSheet(state::ProviderContainer &container);
    ~ZonePickerSheet() override;

private:
    struct ZoneTile {
        QString id;
        QString name;
        int64_t tables = 0;
        bool operator==(const ZoneTile &) const = default;
    };
    void refresh();
    void pick(const std::optional<QString> &zoneId);

    state::ProviderWatcher *watcher_;
    QLabel *count_;
    QPushButton *all_;
    std::unique_ptr<widgets::KeyedRows<QString, ZoneTile>> zones_;
    std::vector<Zone> offered_;
};

// The waiter's alerts by section; a tile opens that seat's order screen.
class NotificationsSheet : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsSheet(state::ProviderContainer &container);
    ~NotificationsSheet() override;

private:
    void refresh();
    // A row as its texts: "section" and its title, or "tile", its text, its kind and its address.
    QWidget *notificationRow(const QStringList &row);

    state::ProviderWatcher *watcher_;
    QLabel *count_;
    QWidget *allClear_;
    QScrollArea *scroll_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> rows_;
};

}  // namespace features::waiter_tablet
