/*
 * Checks how ProductsNotifier joins a cached product list with the server's. FakeCatalogue
 * supplies the three callbacks for fetching, reading the cache and writing it, and the fetch waits
 * at a gate so that a test can look at the state before the answer. Releasing the gate and
 * draining events lets the answer arrive. A list with products replaces what is shown and is
 * cached, while an empty one is ignored as long as products are shown.
 */
#include "features/store/products_notifier.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

using namespace features::store;
using testing_support::runTask;
using testing_support::Gate;

namespace {

struct FakeCatalogue {
    QString cache;
    bool cacheFails = false;
    ShopProducts answer;
    bool fetchThrows = false;
    // Once released it stays open: the later refresh calls finish without another release.
    Gate gate;
    int writes = 0;

    CatalogueSource source() {
        return {[this]() -> QCoro::Task<ShopProducts> {
                    co_await gate.wait();
                    // The flag and the answer are read after the wait, so a test may still change
                    // them until it releases the gate.
                    if (fetchThrows) throw std::runtime_error("offline");
                    co_return ShopProducts(answer);
                },
                [this]() -> QCoro::Task<QString> {
                    if (cacheFails) throw std::runtime_error("box unreadable");
                    co_return QString(cache);  // a copy: the member must stay
                },
                [this](QString json) -> QCoro::Task<void> {
                    ++writes;
                    cache = json;
                    co_return;
                }};
    }
};

QStringList idsOf(const ShopProducts &products) {
    QStringList ids;
    for (const auto &p : products) ids << p.value("id").toString();
    return ids;
}

// The unknown key "extra" shows that the JSON round trip keeps fields it has no use for. The
// inactive product stays in the notifier's list, so hiding it is left to whoever shows the list.
const ShopProducts kTwo{{{"id", "a"}, {"price", 1499.5}, {"extra", "kept"}}, {{"id", "b"}, {"active", false}}};

TEST(ProductsNotifier, ShowsTheCacheThenTheServersList) {
    FakeCatalogue catalogue;
    catalogue.cache = productsJson(kTwo);
    catalogue.answer = {{{"id", "c"}}};
    ProductsNotifier notifier(catalogue.source());
    // No events are drained before this check. The cache callback never suspends, so its list must
    // already be in the state when the constructor returns.
    EXPECT_EQ(idsOf(notifier.state()), (QStringList{"a", "b"})) << "the cached list shows before the server answers";
    EXPECT_EQ(notifier.state()[0].value("extra").toString(), "kept");
    EXPECT_TRUE(notifier.loading());
    catalogue.gate.release();
    testing_support::drainEvents();
    EXPECT_FALSE(notifier.loading());
    EXPECT_EQ(idsOf(notifier.state()), QStringList{"c"});
    EXPECT_EQ(idsOf(productsFromJson(catalogue.cache)), QStringList{"c"});
}

TEST(ProductsNotifier, AnEmptyAnswerNeverWipesShownProducts) {
    FakeCatalogue catalogue;
    catalogue.cache = productsJson(kTwo);
    const QString cached = catalogue.cache;
    ProductsNotifier notifier(catalogue.source());
    catalogue.gate.release();
    testing_support::drainEvents();
    EXPECT_EQ(idsOf(notifier.state()), (QStringList{"a", "b"}));
    EXPECT_EQ(catalogue.cache, cached);
    // Comparing the text alone would miss a rewrite of the same list, so the writes are counted
    // too.
    EXPECT_EQ(catalogue.writes, 0);

    catalogue.answer = {{{"id", "n"}}};
    runTask(notifier.refresh());
    EXPECT_EQ(idsOf(notifier.state()), QStringList{"n"});
    // The rule also holds for a list that came from the server in an earlier refresh, not just for
    // one read from the cache.
    catalogue.answer = {};
    runTask(notifier.refresh());
    EXPECT_EQ(idsOf(notifier.state()), QStringList{"n"});
}

TEST(ProductsNotifier, AnEmptyAnswerWithNothingShownIsCached) {
    // Empty text, broken JSON, an object instead of an array and an array of numbers all read as
    // no products. With nothing on show, the server's empty list is accepted and replaces the
    // damaged text with "[]".
    for (const QString damaged : {"", "{not json", "{\"a\":1}", "[1,2]"}) {
        FakeCatalogue catalogue;
        catalogue.cache = damaged;
        ProductsNotifier notifier(catalogue.source());
        EXPECT_TRUE(notifier.state().empty()) << damaged.toStdString();
        catalogue.gate.release();
        testing_support::drainEvents();
        EXPECT_TRUE(notifier.state().empty());
        EXPECT_FALSE(notifier.loading());
        EXPECT_EQ(catalogue.cache, "[]") << damaged.toStdString();
    }
}

TEST(ProductsNotifier, LoadingEndsEvenWhenTheServerAndCacheFail) {
    FakeCatalogue catalogue;
    // Both sources throw. Neither error may escape the notifier or leave loading set, because a
    // screen that follows the flag would then wait forever.
    catalogue.cacheFails = true;
    catalogue.fetchThrows = true;
    ProductsNotifier notifier(catalogue.source());
    catalogue.gate.release();
    testing_support::drainEvents();
    testing_support::drainEvents();
    EXPECT_FALSE(notifier.loading());
    EXPECT_TRUE(notifier.state().empty());
}

}  // namespace
