#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/businesses/business_list_view.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

class Navigator;

namespace features::businesses {

class BusyOverlay;
struct BusinessRow;

// My Restaurants: the account's businesses, switching, adding one, and the code that pairs a
// Windows desktop with the active business.
class MyBusinessesScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit MyBusinessesScreen(Navigator &navigator, QWidget *parent = nullptr);
    bool isBusy() const { return busy_; }
    void switchTo(const BusinessRow &row);
    void addBusiness();
    void pairWindowsDevice();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh() override;
    void setBusy(const QString &status);
    void clearBusy();
    void close();

    Navigator &navigator_;
    QWidget *back_;
    PullToRefresh *pull_;
    QVBoxLayout *list_;
    ShownBusinessList shown_;
    BusyOverlay *busy_overlay_;
    bool busy_ = false;
};

}  // namespace features::businesses
