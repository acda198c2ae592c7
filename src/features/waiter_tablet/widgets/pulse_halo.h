#pragma once

#include "core/widgets/pulse_clock.h"

#include <QColor>
#include <QWidget>

namespace features::waiter_tablet {

// A soft glow that breathes around one control (the VIEW button, the voice bubble): the halo
// repaints only its own small area on each pulse frame, never the control's neighbours.
class PulseHalo : public QWidget {
    Q_OBJECT
public:
    // `radius` rounds the glow's corners; a radius of half the control's height makes it round.
    PulseHalo(QWidget *control, int margin, double radius, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    // For a halo made by `pulsingDot`: the dot and its glow take `color`.
    void setDotColor(const QColor &color);
    // `halfPeriodMs`: from rest to the top; 0 stops the pulse.
    void setPulse(int halfPeriodMs);
    bool pulsing() const { return pulse_.on(); }
    int halfPeriodMs() const { return halfPeriodMs_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *control_;
    int margin_;
    double radius_;
    QColor color_;
    int halfPeriodMs_ = 0;
    Pulse pulse_{this};
};

// A small round dot that breathes without end (the LIVE mark, a status pill, a title bar).
PulseHalo *pulsingDot(const QColor &color, int diameter = 8, QWidget *parent = nullptr);

// Three dots in a row lighting up one after another, each 220 ms after the one before, then
// fading, repeating: it stands beside a kitchen stage that is under way.
class PulsingDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 220;

    explicit PulsingDots(const QColor &color, QWidget *parent = nullptr);
    bool running() const { return pulse_.on(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor color_;
    Pulse pulse_{this};
};

}  // namespace features::waiter_tablet
