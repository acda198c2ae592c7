/*
 * Repaints the pulsing controls from one shared timer. Pulse::set enters or removes its owner,
 * tick asks the visible owners to repaint, and their painting calls growth, which works the size
 * out from the time elapsed. Since no frame is counted, controls with the same half period stay in
 * step and a late tick does not slow them.
 */
#include "core/widgets/pulse_clock.h"

#include "core/utils/clock.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// When the pulses began, by the application's clock (a test's or a picture's clock that stands
// still holds every pulse at rest, so a picture is the same each time it is drawn).
int64_t startedMicros() {
    // Fixed at the first call and kept for the rest of the run.
    static const int64_t started = Clock::instance().nowMicros();
    return started;
}

}  // namespace

PulseClock &PulseClock::instance() {
    static PulseClock clock;
    return clock;
}

PulseClock::PulseClock() {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &PulseClock::tick);
}

void PulseClock::join(QWidget *widget) {
    // A widget already in the list is not added again, so a single leave is enough and
    // pulsingCount stays right.
    if (!widget || std::any_of(widgets_.begin(), widgets_.end(), [&](const auto &w) { return w == widget; })) return;
    widgets_.emplace_back(widget);
    if (!timer_.isActive()) timer_.start();
}

void PulseClock::leave(QWidget *widget) {
    std::erase_if(widgets_, [&](const QPointer<QWidget> &w) { return w.isNull() || w == widget; });
    if (widgets_.empty()) timer_.stop();
}

// With a half period of 500, the wave is 0 at 0 ms, 0.5 at 250, 1 at 500, 0.5 at 750 and 0 again
// at 1000. Adding the period before the second remainder brings negative times into range: -250
// becomes 750.
double PulseClock::wave(qint64 elapsedMs, int halfPeriodMs) {
    if (halfPeriodMs <= 0) return 0;
    const qint64 period = 2 * qint64(halfPeriodMs);
    const double t = double(((elapsedMs % period) + period) % period) / double(halfPeriodMs);  // 0..2
    const double linear = t <= 1 ? t : 2 - t;
    return (1 - std::cos(linear * std::numbers::pi)) / 2;
}

qint64 PulseClock::elapsedMs() const {
    // On the first call the start may be fixed just after the current time is read, which gives a
    // slightly negative difference; the maximum turns it into 0.
    return std::max<int64_t>(0, Clock::instance().nowMicros() - startedMicros()) / 1000;
}

bool Pulse::set(bool on) {
    if (on == on_) return false;
    on_ = on;
    if (on_)
        PulseClock::instance().join(owner_);
    else
        PulseClock::instance().leave(owner_);
    // Once out of the clock the control gets no more ticks, so this repaint is what brings it back
    // to its resting size.
    if (owner_) owner_->update();
    return true;
}

double Pulse::growth(double growth, int halfPeriodMs) const {
    return on_ ? growth * PulseClock::wave(PulseClock::instance().elapsedMs(), halfPeriodMs) : 0;
}

void PulseClock::tick() {
    std::erase_if(widgets_, [](const QPointer<QWidget> &w) { return w.isNull(); });
    if (widgets_.empty()) {
        timer_.stop();
        return;
    }
    for (const auto &w : widgets_)
        if (w->isVisible()) w->update();
}
