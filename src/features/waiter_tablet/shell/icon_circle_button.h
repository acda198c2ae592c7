#pragma once

#include "core/theme/icon.h"
#include "core/widgets/pulse_clock.h"

#include <QAbstractButton>

namespace features::waiter_tablet {

// A 40-pixel round button of the tablets' header (in a 44-pixel touch area) with an icon and,
// from a count of 1, a red badge over its top-right corner. With the pulse flag set and a
// badge shown, it grows by 8 % and back, slowly, without end.
class IconCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    IconCircleButton(Icon::Name icon, bool highlighted, QWidget *parent = nullptr);

    void setBadge(const QString &badge);
    void setPulseFlag(bool pulse);
    const QString &badge() const { return badge_; }
    bool pulsing() const { return pulse_.on(); }

    static constexpr double kPulseGrowth = 0.08;
    static constexpr int kPulseHalfPeriodMs = 1200;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon::Name icon_;
    bool highlighted_;
    QString badge_;
    bool pulseFlag_ = false;
    Pulse pulse_{this};
};

}  // namespace features::waiter_tablet
