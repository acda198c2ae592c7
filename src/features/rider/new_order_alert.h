#pragma once

// The rider's full-screen alert for one order: an offer ("NEW DELIVERY ORDER", ACCEPT/REJECT)
// or an assignment ("ORDER ASSIGNED TO YOU", VIEW ORDER/LATER). It chimes at once and every
// 2.5 seconds, counts 30 seconds down on the injectable clock and answers once: true for
// ACCEPT or VIEW ORDER, false otherwise (also at the end of the countdown). It writes nothing.

#include "core/utils/clock.h"
#include "core/widgets/modal_route.h"
#include "core/widgets/widgets_fwd.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QCoroTask>

namespace features::rider {

inline constexpr int64_t kAlertSeconds = 30;
inline constexpr int64_t kRingEveryMs = 2'500;
// Often enough for the ring's arc to move smoothly.
inline constexpr int64_t kTickMs = 100;

// Whole seconds shown for `elapsedMs` of the countdown: the ceiling of what is left.
int secondsLeft(int64_t elapsedMs);
// Share of the countdown left for `elapsedMs`, 1 at the start down to 0.
double remainingShare(int64_t elapsedMs);

class CountdownRing;

class NewOrderAlert : public ModalRoute {
    Q_OBJECT
public:
    NewOrderAlert(WaiterOrder order, const RestaurantSettings &settings, bool assigned);
    ~NewOrderAlert() override;
    void answer(bool yes);

protected:
    void placeSurface() override;

private:
    void ring();
    void tick();

    bool closed_ = false;
    int64_t startMs_;
    CountdownRing *ring_;
    QLabel *seconds_;
    Clock::TimerId ringTimer_ = 0;
    Clock::TimerId countdown_ = 0;
};

QCoro::Task<bool> showNewOrderAlert(QWidget *from, WaiterOrder order, const RestaurantSettings &settings,
                                    bool assigned = false);

}  // namespace features::rider
