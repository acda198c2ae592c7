#pragma once

// The alert's countdown: a faint full circle with an accent arc for the share of time left,
// from the top clockwise, and a child label for the seconds in its centre.

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::rider {

class CountdownRing : public QWidget {
    Q_OBJECT
public:
    explicit CountdownRing(QWidget *parent = nullptr);

    // Share left between 0 and 1; repaints only when it changed.
    void setRemaining(double share);
    double remaining() const { return remaining_; }
    QLabel *secondsLabel() const { return seconds_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double remaining_ = 1.0;
    QLabel *seconds_;
};

}  // namespace features::rider
