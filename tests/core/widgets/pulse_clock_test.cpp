/*
 * Checks the shared clock behind pulsing controls: the shape of its wave, and that it ticks just
 * while something has joined. The clock is one instance for the whole process, so each test has to
 * leave it idle for the next.
 */
#include "core/widgets/pulse_clock.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

TEST(PulseClock, TheWaveRisesAndFallsEachHalfPeriodWithoutEnd) {
    struct Case {
        qint64 ms;
        double wave;
    };
    // With a half period of 1500 ms the wave climbs to 1 at 1500 and is back at 0 at 3000; -1500
    // mirrors 1500.
    const Case cases[] = {{0, 0}, {750, 0.5}, {1500, 1}, {2250, 0.5}, {3000, 0}, {4500, 1}, {-1500, 1}};
    for (const Case &c : cases) EXPECT_NEAR(PulseClock::wave(c.ms, 1500), c.wave, 1e-9) << c.ms;
    EXPECT_LT(PulseClock::wave(100, 1500), 100.0 / 1500) << "eased in: slower than linear at the start";
    // A half period of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(PulseClock::wave(700, 0), 0);
}

TEST(PulseClock, TicksOnlyWhileSomethingPulses) {
    PulseClock &clock = PulseClock::instance();
    auto a = std::make_unique<QWidget>();
    auto b = std::make_unique<QWidget>();
    EXPECT_FALSE(clock.ticking());
    clock.join(a.get());
    // Joining twice counts once: the single leave() below is enough for this widget.
    clock.join(a.get());
    clock.join(b.get());
    EXPECT_TRUE(clock.ticking());
    clock.leave(a.get());
    EXPECT_TRUE(clock.ticking()) << "b still pulses";
    b.reset();  // a pulsing control may be destroyed without leaving
    // Names no member, yet afterwards the destroyed widget no longer keeps the clock ticking.
    clock.leave(nullptr);
    EXPECT_FALSE(clock.ticking());
}

TEST(PulseClock, APulseLeavesTheClockWhenItsControlGoes) {
    auto control = std::make_unique<QWidget>();
    auto pulse = std::make_unique<Pulse>(control.get());
    EXPECT_EQ(pulse->growth(0.06, 1500), 0) << "at rest while off";
    EXPECT_TRUE(pulse->set(true));
    // set() returns whether the state changed, so a repeat gives false.
    EXPECT_FALSE(pulse->set(true));
    EXPECT_TRUE(PulseClock::instance().ticking());
    EXPECT_LE(pulse->growth(0.06, 1500), 0.06);
    // The control is still alive: destroying the Pulse alone takes it off the clock.
    pulse.reset();
    EXPECT_FALSE(PulseClock::instance().ticking());
}
