/*
 * Checks that overrides handed to a ProviderContainer change what providers yield there, while the
 * App that declares them stays as it is. The first test builds a new container for each row of a
 * table and reads a title that depends on a name, which in turn depends on a repository, so a
 * replacement low in that chain shows at its top. The second test overrides a state provider and
 * then writes to it through its notifier.
 */
#include "core/state/providers.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace state;

namespace {

class Repository {
public:
    virtual ~Repository() = default;
    virtual QString restaurantName() const { return QStringLiteral("from the box"); }
};
class FakeRepository : public Repository {
public:
    QString restaurantName() const override { return QStringLiteral("fake"); }
};

class NameNotifier : public StateNotifier<QString> {
public:
    explicit NameNotifier(QString name) : StateNotifier(std::move(name)) {}
};

// The providers of a small app, declared once as the real code would.
struct App {
    Provider<std::shared_ptr<const Repository>> repositoryProvider{
        "repository", [](Ref &) { return std::make_shared<const Repository>(); }};
    // The factory reaches its sibling through `this`, so the App must outlive the containers that
    // run it. A copied App would carry lambdas that still point at the first one.
    StateNotifierProvider<NameNotifier> nameProvider{
        "name",
        [this](Ref &ref) { return std::make_unique<NameNotifier>(ref.watch(repositoryProvider)->restaurantName()); }};
    Provider<QString> titleProvider{"title", [this](Ref &ref) { return "Welcome to " + ref.watch(nameProvider); }};
    StateProvider<int> pageProvider{"page", [](Ref &) { return 1; }};
    // The body completes without suspending. The table test depends on that, as it reads 40
    // without running the event loop in between.
    FutureProvider<int> billCountProvider{"billCount", [](Ref &) -> QCoro::Task<int> { co_return 40; }};
    Family<Provider<QString>, int> tableLabel =
        Provider<QString>::family<int>("tableLabel", [](Ref &, const int &n) { return QStringLiteral("T%1").arg(n); });
};

TEST(OverrideTest, ReplacesProvidersForOneContainerOnly) {
    App app;
    struct Case {
        const char *what;
        std::function<std::vector<Override>()> overrides;
        QString title;
        int page;
        QString table1, table2;
        int billCount;  // -1: loading
    };
    const Case cases[] = {
        {"none", [] { return std::vector<Override>{}; }, "Welcome to from the box", 1, "T1", "T2", 40},
        {"a value",
         [&] {
             return std::vector<Override>{app.repositoryProvider.overrideWithValue(std::make_shared<FakeRepository>())};
         },
         "Welcome to fake", 1, "T1", "T2", 40},
        {"a notifier factory",
         [&] {
             // This factory doesn't watch repositoryProvider, so the repository no longer affects
             // the name, while titleProvider runs its usual body on the new one.
             return std::vector<Override>{
                 app.nameProvider.overrideWith([](Ref &) { return std::make_unique<NameNotifier>("Test Cafe"); })};
         },
         "Welcome to Test Cafe", 1, "T1", "T2", 40},
        {"a computed provider and a starting state",
         [&] {
             return std::vector<Override>{app.titleProvider.overrideWith([](Ref &) { return QStringLiteral("Hi"); }),
                                          app.pageProvider.overrideWithValue(3)};
         },
         "Hi", 3, "T1", "T2", 40},
        {"one family member, the whole family and an async value",
         [&] {
             // Both the family override and the single one match table 2, and the single one wins:
             // table 1 reads "Table 1", table 2 reads "Patio".
             return std::vector<Override>{
                 app.tableLabel.overrideWith([](Ref &, const int &n) { return QStringLiteral("Table %1").arg(n); }),
                 app.tableLabel(2).overrideWithValue("Patio"),
                 app.billCountProvider.overrideWithValue(AsyncValue<int>::loading())};
         },
         "Welcome to from the box", 1, "Table 1", "Patio", -1},
    };
    for (const Case &c : cases) {
        ProviderContainer container(c.overrides());
        EXPECT_EQ(container.read(app.titleProvider), c.title) << c.what;
        EXPECT_EQ(container.read(app.pageProvider), c.page) << c.what;
        EXPECT_EQ(container.read(app.tableLabel(1)), c.table1) << c.what;
        EXPECT_EQ(container.read(app.tableLabel(2)), c.table2) << c.what;
        // A loading AsyncValue holds no value, so hasValue() is asked first and -1 stands in for
        // it.
        const auto &count = container.read(app.billCountProvider);
        EXPECT_EQ(count.hasValue() ? count.value() : -1, c.billCount) << c.what;
    }
}

TEST(OverrideTest, AnOverriddenStateProviderIsStillAState) {
    App app;
    ProviderContainer container({app.pageProvider.overrideWithValue(7)});
    container.notifier(app.pageProvider).setState(8);
    EXPECT_EQ(container.read(app.pageProvider), 8);
}

}  // namespace
