#pragma once

#include "core/widgets/pulse_clock.h"

#include <QWidget>

namespace features::waiter_tablet {

// A thin progress bar whose filled part carries a band of light moving across it, on the shared
// pulse clock; a full or empty bar, or a hidden one, keeps nothing ticking.
class ShimmerBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1600;

    explicit ShimmerBar(QWidget *parent = nullptr);
    void setProgress(double fraction);
    double progress() const { return fraction_; }
    bool shimmering() const { return shimmer_.on(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool wantsShimmer() const { return fraction_ > 0 && fraction_ < 1 && isVisible(); }

    double fraction_ = 0;
    Pulse shimmer_{this};
};

}  // namespace features::waiter_tablet
