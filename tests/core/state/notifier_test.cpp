/*
 * Checks what counts as a change of a StateNotifier's state and how a notifier's life follows the
 * build that made it. Methods of the notifier call setState(), which tells listeners during the
 * call, but only when the new state differs under the state type's own equality. When the provider
 * is invalidated, or something its build watched changes, the notifier is disposed and a new one
 * starts from the initial state. The last test does the same kind of check on the ready-made
 * controller of a StateProvider.
 */
#include "core/state/providers.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace state;
using testing_support::drainEvents;

namespace {

struct Tab {
    QString name;
    int covers = 0;
    // Compares name and covers, which decides whether a new Tab is a change.
    bool operator==(const Tab &) const = default;
};

class TabNotifier : public StateNotifier<Tab> {
public:
    // disposed is an optional counter owned by the test; with null, disposal is not counted.
    explicit TabNotifier(Tab initial, int *disposed = nullptr)
        : StateNotifier(std::move(initial)), disposed_(disposed) {}
    // Both setters build a whole new Tab and take the other field from the current state.
    void rename(const QString &name) { setState(Tab{name, state().covers}); }
    void seat(int covers) { setState(Tab{state().name, covers}); }

protected:
    void dispose() override {
        if (disposed_) ++*disposed_;
    }

private:
    int *disposed_;
};

TEST(StateNotifierTest, ListenersHearOnlyOfStatesThatDifferByValue) {
    ProviderContainer container;
    StateNotifierProvider<TabNotifier> tabProvider("tab", [](Ref &) {
        return std::make_unique<TabNotifier>(Tab{"T1", 2});
    });
    int changes = 0;
    auto sub = container.listen(tabProvider, Listener<Tab>([&](const Tab *, const Tab &) { ++changes; }));
    struct Step {
        const char *what;
        std::function<void(TabNotifier &)> act;
        // The steps act on one notifier in turn, so this is a running total and the order of the
        // table matters: "same covers" is no change because covers is still 2 from the start.
        int changesAfter;
    };
    const Step steps[] = {
        {"same name", [](TabNotifier &n) { n.rename("T1"); }, 0},
        {"new name", [](TabNotifier &n) { n.rename("T2"); }, 1},
        {"same covers", [](TabNotifier &n) { n.seat(2); }, 1},
        {"new covers", [](TabNotifier &n) { n.seat(5); }, 2},
    };
    for (const Step &step : steps) {
        step.act(container.notifier(tabProvider));
        EXPECT_EQ(changes, step.changesAfter) << step.what;
    }
    EXPECT_EQ(container.read(tabProvider), (Tab{"T2", 5}));
}

// A state held by pointer counts as changed only when the object is another one.
struct Record {
    QString name;
};
class RecordNotifier : public StateNotifier<std::shared_ptr<Record>> {
public:
    RecordNotifier() : StateNotifier(std::make_shared<Record>(Record{"Zerbano"})) {}
    // Copies the Record into a new object: the name is equal but the pointer is not, so listeners
    // are told.
    void replaceWithEqualCopy() { setState(std::make_shared<Record>(*state())); }
    void setSameObject() { setState(state()); }
};

TEST(StateNotifierTest, APointerStateIsComparedByObject) {
    ProviderContainer container;
    StateNotifierProvider<RecordNotifier> recordProvider("record",
                                                         [](Ref &) { return std::make_unique<RecordNotifier>(); });
    int changes = 0;
    auto sub = container.listen(recordProvider, Listener<std::shared_ptr<Record>>(
                                                    [&](const std::shared_ptr<Record> *, const auto &) { ++changes; }));
    container.notifier(recordProvider).setSameObject();
    EXPECT_EQ(changes, 0);
    container.notifier(recordProvider).replaceWithEqualCopy();
    EXPECT_EQ(changes, 1);
}

TEST(StateNotifierTest, InvalidationDisposesTheNotifierAndStartsANewOne) {
    ProviderContainer container;
    int disposed = 0;
    StateNotifierProvider<TabNotifier> tabProvider("tab", [&](Ref &) {
        return std::make_unique<TabNotifier>(Tab{"T1", 0}, &disposed);
    });
    std::vector<std::pair<Tab, Tab>> changes;
    auto sub = container.listen(tabProvider, Listener<Tab>([&](const Tab *previous, const Tab &next) {
                                    changes.emplace_back(*previous, next);
                                }));
    TabNotifier *first = &container.notifier(tabProvider);
    // Keeps the first notifier alive beyond its build. The calls on first further down need that,
    // and the second notifier cannot end up at the same address, which gives the comparison of the
    // two pointers its meaning.
    auto keepFirst = first->shared_from_this();  // as an async method of the notifier would
    first->seat(4);

    container.invalidate(tabProvider);
    // Disposal happens during invalidate(); only the replacement waits for the flush.
    EXPECT_EQ(disposed, 1);
    EXPECT_FALSE(first->mounted());
    drainEvents();
    TabNotifier *second = &container.notifier(tabProvider);
    EXPECT_NE(first, second);
    EXPECT_EQ(container.read(tabProvider), (Tab{"T1", 0}));
    ASSERT_EQ(changes.size(), 2u);
    // The first change was seat(4). The second is the rebuild, reported with the old notifier's
    // last state as previous and the new one's initial state as next.
    EXPECT_EQ(changes[1], (std::pair<Tab, Tab>{Tab{"T1", 4}, Tab{"T1", 0}}));

    // The old notifier finishing late reaches nobody.
    first->seat(9);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(container.read(tabProvider).covers, 0);
}

TEST(StateNotifierTest, ANotifierBuiltFromAWatchedProviderIsRemadeWhenItChanges) {
    ProviderContainer container;
    StateProvider<QString> business("business", [](Ref &) { return QStringLiteral("b1"); });
    StateNotifierProvider<TabNotifier> tabProvider("tab", [&](Ref &ref) {
        // Watching inside the build ties the notifier to business: a new value there replaces the
        // whole notifier and does not update its state.
        return std::make_unique<TabNotifier>(Tab{ref.watch(business), 0});
    });
    auto sub = container.listen(tabProvider, Listener<Tab>([](const Tab *, const Tab &) {}));
    container.notifier(tabProvider).seat(3);
    container.notifier(business).setState("b2");
    drainEvents();
    // The 3 covers belonged to the notifier that was replaced; the new one starts at 0 with the
    // name "b2".
    EXPECT_EQ(container.read(tabProvider), (Tab{"b2", 0}));
}

TEST(StateNotifierTest, AStateProviderIsSetAndUpdatedByItsController) {
    ProviderContainer container;
    StateProvider<int> shown("shown", [](Ref &) { return 20; });
    // The function gets the current 20 and its result becomes the state, so the read gives 40
    // without a flush.
    container.notifier(shown).update([](int n) { return n + 20; });
    EXPECT_EQ(container.read(shown), 40);
    container.notifier(shown).setState(10);
    EXPECT_EQ(container.read(shown), 10);
}

}  // namespace
