#pragma once

// The counter's alert for delivery orders waiting to be accepted: on a desk device (admin,
// cashier, manager; the role read at every event) it chimes, shows "New delivery order · #<n>"
// and opens the accept sheet for the newest new order (one alert sheet at a time), and it chimes
// again every 8 seconds, at most 7 times, while orders wait. Orders already waiting at the first
// list only chime. A new order whose number the cloud has not filled in yet is announced when
// the number arrives, or after the order number wait without it.

#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace features::delivery {

inline constexpr int64_t kNagEveryMs = 8'000;
inline constexpr int kNagChimes = 7;

class DeliveryOrderAlert {
public:
    struct Hooks {
        std::function<bool()> deskRole;
        std::function<void()> chime;
        std::function<void(QString text)> snackBar;
        // Shows the accept sheet and completes when it closes; none: no screen to show it on.
        std::function<std::optional<QCoro::Task<>>(WaiterOrder order)> openSheet;
    };
    explicit DeliveryOrderAlert(Hooks hooks);
    ~DeliveryOrderAlert();
    DeliveryOrderAlert(const DeliveryOrderAlert &) = delete;
    DeliveryOrderAlert &operator=(const DeliveryOrderAlert &) = delete;

    // A new value of the waiting list; none while loading or failed.
    void onList(const std::vector<WaiterOrder> *orders);

    bool sheetOpen() const { return *sheetOpen_; }
    bool nagRunning() const { return nagTimer_ != 0; }

private:
    void announceWhenNumbered(const std::vector<WaiterOrder> &orders);
    void announce(const WaiterOrder &order, bool stillWaiting);
    void updateNag(const std::vector<WaiterOrder> &orders);
    void stopNag();
    void scheduleTick();
    void tick();

    Hooks hooks_;
    bool seeded_ = false;
    QSet<QString> seen_;
    std::shared_ptr<bool> sheetOpen_ = std::make_shared<bool>(false);
    Clock::TimerId nagTimer_ = 0;
    int nagTicks_ = 0;
    QSet<QString> nagSet_;
    // The new order held back for its number, with the time-out that announces it anyway.
    std::optional<WaiterOrder> unnumbered_;
    Clock::TimerId numberTimer_ = 0;
};

// Watched by the root for the whole run; never read for a value.
extern const state::Provider<void> deliveryOrderAlertProvider;

}  // namespace features::delivery
