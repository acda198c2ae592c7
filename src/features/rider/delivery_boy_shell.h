#pragma once

// The rider's home at "/delivery": Orders, Earnings and Profile under a floating bottom bar.
// While shown it alerts each new offer (online) and each order newly assigned to the rider,
// and every 15 seconds writes the device's position into the rider's orders out for delivery.
// Without a signed-in rider it moves to "/login".

#include "core/state/state_fwd.h"
#include "core/utils/clock.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace features::rider {

class RiderAlerts;

inline constexpr int64_t kPositionEveryMs = 15'000;

class DeliveryBoyShell : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryBoyShell(state::ProviderContainer &container);
    ~DeliveryBoyShell() override;

    void selectTab(int tab);
    int tab() const { return tab_; }

private:
    void refresh();
    bool onTop() const;
    QCoro::Task<bool> presentOffer(WaiterOrder order);
    QCoro::Task<> presentAssigned(WaiterOrder order);
    QCoro::Task<> openOrder(WaiterOrder order);
    void claimFromCard(const WaiterOrder &order);
    void logout();
    void pushPosition();
    void message(const QString &text, int64_t ms = 4'000);

    int tab_ = 0;
    bool leaving_ = false;
    QLabel *title_;
    QLabel *riderName_;
    QStackedWidget *tabs_;
    std::vector<QToolButton *> nav_;
    std::unique_ptr<RiderAlerts> alerts_;
    Clock::TimerId positionTimer_ = 0;
    std::shared_ptr<bool> positionRunning_ = std::make_shared<bool>(false);
    state::ProviderWatcher *watcher_;
};

}  // namespace features::rider
