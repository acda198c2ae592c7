#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

// One timer for every pulsing control on screen: a control that pulses joins, reads the wave
// while it paints and is repainted on each tick (only its own area); nothing ticks while
// nothing pulses.
class PulseClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 40;

    static PulseClock &instance();
    void join(QWidget *widget);
    void leave(QWidget *widget);
    bool ticking() const { return timer_.isActive(); }

    // 0 at rest, 1 at the top: up in `halfPeriodMs` and down again, eased in and out, without end.
    static double wave(qint64 elapsedMs, int halfPeriodMs);
    // Milliseconds since the clock started.
    qint64 elapsedMs() const;
    // One frame now: every visible pulsing control is asked to repaint (the timer calls it).
    void tick();
    int pulsingCount() const { return int(widgets_.size()); }

private:
    PulseClock();

    QTimer timer_;
    std::vector<QPointer<QWidget>> widgets_;
};

// A control's place in the clock: on while the control pulses, off (and out of the clock)
// otherwise and when the control goes.
class Pulse {
public:
    explicit Pulse(QWidget *owner) : owner_(owner) {}
    ~Pulse() { set(false); }
    Pulse(const Pulse &) = delete;
    Pulse &operator=(const Pulse &) = delete;

    // Joins or leaves the clock; true when that changed anything.
    bool set(bool on);
    bool on() const { return on_; }
    // How far the control has grown now: 0 at rest or when off, `growth` at the top.
    double growth(double growth, int halfPeriodMs) const;

private:
    QWidget *owner_;
    bool on_ = false;
};
