/*
 * Checks what the root view does over its lifetime: it starts the background services when built,
 * holds them through state changes and lets them go when destroyed, and it offers its window as
 * the messenger for snack bars. The services are stand-alone providers that write to a shared
 * event list, which shows the order of starts and stops. Each test puts the root view in an inner
 * block, so that the state after its end can be checked while the container still exists.
 */
#include "app/root_view.h"

#include "app/root/root_values.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Two background services that record when they start and stop.
struct Services {
    QStringList events;
    state::StateProvider<int> trigger{QStringLiteral("trigger"), [](state::Ref &) { return 0; }};
    // Watches trigger, so a new trigger value rebuilds it; dayStart watches nothing and has no
    // such reason to start again.
    state::Provider<int> printing{QStringLiteral("printing"),
                                  [this](state::Ref &ref) {
                                      events << QStringLiteral("printing started");
                                      ref.onDispose([this] { events << QStringLiteral("printing stopped"); });
                                      return ref.watch(trigger);
                                  },
                                  state::Lifetime::autoDispose};
    state::Provider<int> dayStart{QStringLiteral("dayStart"),
                                  [this](state::Ref &ref) {
                                      events << QStringLiteral("day start subscribed");
                                      ref.onDispose([this] { events << QStringLiteral("day start stopped"); });
                                      return 1;
                                  },
                                  state::Lifetime::autoDispose};
    // Counts runs of the listen function, while events counts builds of the provider. A repeated
    // subscription could show in one and not in the other.
    int listens = 0;

    std::vector<BackgroundService> list() {
        // Each entry fills one of two functions and leaves the other empty: printing is watched,
        // day start is listened to. The functions hold this, so the struct must outlive the root
        // view.
        return {
            {QStringLiteral("printing"), [this](state::ProviderWatcher &w) { w.watch(printing); }, {}},
            {QStringLiteral("day start"),
             {},
             [this](state::ProviderWatcher &w) {
                 ++listens;
                 w.listen(dayStart, state::Listener<int>([](const int *, const int &) {}));
             }},
        };
    }
};

TEST(RootViewTest, StartsTheBackgroundServicesInOrderAndKeepsThemForTheRun) {
    state::ProviderContainer container;
    Services services;
    {
        RootView root(container, services.list());
        EXPECT_EQ(services.events, QStringList({"printing started", "day start subscribed"}));
        // A change rebuilds the watched service and the root view, nothing else starts again.
        container.notifier(services.trigger).setState(5);
        // Drained on both sides of the flush, so that work queued by either is done before the
        // counts are checked.
        testing_support::drainEvents();
        container.flush();
        testing_support::drainEvents();
        EXPECT_EQ(services.listens, 1);
        EXPECT_EQ(services.events.count(QStringLiteral("day start subscribed")), 1);
        EXPECT_FALSE(services.events.contains(QStringLiteral("day start stopped")));
        EXPECT_EQ(container.read(services.printing), 5);
        EXPECT_TRUE(root.regionIsUae());
        EXPECT_EQ(root.window().windowTitle(), QStringLiteral("Zerbano POS"));
    }
    // With the root view gone nobody listens to the autoDispose services. The flush disposes of
    // them while the event list is still there to record it.
    container.flush();
    testing_support::drainEvents();
    EXPECT_TRUE(services.events.contains(QStringLiteral("day start stopped")));
}

TEST(RootViewTest, SnackBarsGoThroughTheRootMessengerAsPlainTextForFourSeconds) {
    ScopedManualClock clock;
    EXPECT_EQ(rootMessenger(), nullptr);
    state::ProviderContainer container;
    {
        RootView root(container, {});
        root.window().show();
        ASSERT_EQ(rootMessenger(), &root.window());
        rootMessenger()->showSnackBar(QStringLiteral("<b>KOT</b> printer offline"));
        auto *bar = root.window().findChild<QLabel *>(QStringLiteral("snackBar.text"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisibleTo(&root.window()));
        EXPECT_EQ(bar->text(), QStringLiteral("<b>KOT</b> printer offline"));
        // The tags must come out as typed characters. With automatic text format, Qt could take
        // the same string for rich text and drop them.
        EXPECT_EQ(bar->textFormat(), Qt::PlainText);
        // Pins the limit from both sides: still shown one millisecond before the end, gone on the
        // last one.
        clock->advance(MainWindow::kSnackBarMs - 1);
        EXPECT_TRUE(bar->isVisibleTo(&root.window()));
        clock->advance(1);
        EXPECT_FALSE(bar->isVisibleTo(&root.window()));
    }
    EXPECT_EQ(rootMessenger(), nullptr);
}

}  // namespace
