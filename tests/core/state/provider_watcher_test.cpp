/*
 * Tests how a ProviderWatcher ties a widget to the providers it reads. TableLabel's refresh()
 * reads its text through the watcher, and each provider read that way can bring about another
 * refresh when it changes. Such a refresh is queued and not run inside setState(), so the tests
 * call drainEvents() before they look at the label.
 */
#include "core/state/provider_watcher.h"
#include "core/state/providers.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

using namespace state;
using testing_support::drainEvents;

namespace {

struct Providers {
    // Auto-disposed, unlike the other two, so that exists() can tell whether something still
    // watches it.
    StateProvider<int> covers{"covers", [](Ref &) { return 2; }, Lifetime::autoDispose};
    StateProvider<QString> table{"table", [](Ref &) { return QStringLiteral("T1"); }};
    StateProvider<bool> showCovers{"showCovers", [](Ref &) { return true; }};
};

// A label that shows the table and, when asked to, its covers.
class TableLabel : public QLabel {
public:
    TableLabel(Providers &p, ProviderContainer &container, int *refreshes)
        : p_(p),
          refreshes_(refreshes),
          watcher_(new ProviderWatcher(
              this, [this] { refresh(); }, container)) {
        // refresh() reads through watcher_, so the first run has to wait until that field is set.
        // It counts as well: `refreshes` is 1 once a label is built.
        watcher_->rebuild();
    }

private:
    void refresh() {
        ++*refreshes_;
        QString text = watcher_->watch(p_.table);
        // `covers` is watched only while showCovers is true. A refresh that finds it false never
        // reaches that call, which is how the label lets go of `covers`.
        if (watcher_->watch(p_.showCovers)) text += QStringLiteral(" · %1").arg(watcher_->watch(p_.covers));
        setText(text);
    }
    Providers &p_;
    int *refreshes_;
    ProviderWatcher *watcher_;
};

TEST(ProviderWatcherTest, RefreshesOnceForChangesThatArriveTogether) {
    Providers p;
    ProviderContainer container;
    int refreshes = 0;
    TableLabel label(p, container, &refreshes);
    EXPECT_EQ(label.text(), QStringLiteral("T1 · 2"));

    container.notifier(p.table).setState("T4");
    container.notifier(p.covers).setState(6);
    drainEvents();
    EXPECT_EQ(label.text(), QStringLiteral("T4 · 6"));
    // One refresh came from the constructor and one served both changes.
    EXPECT_EQ(refreshes, 2);
}

TEST(ProviderWatcherTest, LetsGoOfWhatTheLatestRefreshNoLongerWatches) {
    Providers p;
    ProviderContainer container;
    int refreshes = 0;
    TableLabel label(p, container, &refreshes);
    container.notifier(p.showCovers).setState(false);
    drainEvents();
    EXPECT_EQ(label.text(), QStringLiteral("T1"));
    EXPECT_FALSE(container.exists(p.covers));  // auto-dispose, watched by nobody now
}

TEST(ProviderWatcherTest, ADestroyedWidgetReceivesNothing) {
    Providers p;
    ProviderContainer container;
    int refreshes = 0;
    auto *label = new TableLabel(p, container, &refreshes);
    QPointer<QLabel> guard(label);
    container.notifier(p.table).setState("T9");  // a refresh is queued...
    delete label;                                // ...and the widget goes first
    drainEvents();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(container.exists(p.covers));
    container.notifier(p.table).setState("T10");
    drainEvents();
    EXPECT_EQ(refreshes, 1);
}

TEST(ProviderWatcherTest, ListenersLastUntilTheOwnerIsDestroyed) {
    Providers p;
    ProviderContainer container;
    QStringList seen;
    auto *owner = new QWidget;
    auto *watcher = new ProviderWatcher(
        owner, [] {}, container);
    // The listener is called for changes and not for the value already there, so `previous` points
    // at "T1" when "T2" arrives.
    watcher->listen(p.table, Listener<QString>([&](const QString *previous, const QString &next) {
                        seen << *previous + "->" + next;
                    }));
    container.notifier(p.table).setState("T2");
    delete owner;
    container.notifier(p.table).setState("T3");
    EXPECT_EQ(seen, QStringList{"T1->T2"});
}

}  // namespace
