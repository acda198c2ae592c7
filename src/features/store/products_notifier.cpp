/*
 * Loads the shop's catalogue and keeps a cached copy of it. The constructor starts firstLoad,
 * which publishes the cached list when there is one and then runs accept; refresh runs accept too,
 * which fetches, publishes and caches the server's list. These coroutines can outlive the
 * notifier, so they share the alive_ flag, which the destructor clears, and test it after a wait
 * before they touch the notifier again.
 */
#include "features/store/products_notifier.h"

#include "features/store/store_log.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace features::store {

namespace {

const QString kCacheBox = QStringLiteral("products_cache");
const QString kCacheKey = QStringLiteral("json");

QCoro::Task<QString> readBox() {
    auto opening = DatabaseService::store().openUntypedBox(kCacheBox);
    box::UntypedBox *box = co_await opening;
    const box::Value value = box->get(kCacheKey);
    // A missing key becomes empty text, which firstLoad takes as having no cache.
    co_return value.isAbsent() ? QString() : value.toText("products");
}

QCoro::Task<void> writeBox(QString json) {
    auto opening = DatabaseService::store().openUntypedBox(kCacheBox);
    box::UntypedBox *box = co_await opening;
    auto storing = box->put(kCacheKey, box::Value(std::move(json)));
    co_await storing;
}

QCoro::Task<ShopProducts> fetchProducts() {
    auto fetching = FirebaseService::getProducts();
    co_return co_await fetching;
}

}  // namespace

CatalogueSource liveCatalogueSource() {
    return {fetchProducts, readBox, writeBox};
}

QString productsJson(const ShopProducts &products) {
    QJsonArray array;
    for (const ShopProduct &product : products) array.append(QJsonObject::fromVariantMap(product));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

ShopProducts productsFromJson(const QString &json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error("the cached catalogue is not a list");
    ShopProducts out;
    for (const QJsonValue &entry : doc.array()) {
        // One bad entry rejects the whole text, so a partly read catalogue is never published.
        if (!entry.isObject()) throw std::runtime_error("a cached product is not a map");
        out.push_back(entry.toObject().toVariantMap());
    }
    return out;
}

ProductsNotifier::ProductsNotifier(CatalogueSource source) : StateNotifier(ShopProducts{}), source_(std::move(source)) {
    // firstLoad is static and gets its own share of alive_, so the flag can still be read after
    // the notifier is gone.
    async::fireAndForget(firstLoad(this, alive_), QStringLiteral("Store"));
}

ProductsNotifier::~ProductsNotifier() {
    *alive_ = false;
}

QCoro::Task<> ProductsNotifier::firstLoad(ProductsNotifier *self, std::shared_ptr<bool> alive) {
    // A cache that cannot be read or decoded is only logged, and the server is still asked.
    try {
        auto reading = self->source_.readCache();
        const QString json = co_await reading;
        if (*alive && !json.isEmpty()) self->setState(productsFromJson(json));
    } catch (...) {
        storeLog(QStringLiteral("cached catalogue ignored: %1").arg(utils::currentCause()));
    }
    if (!*alive) co_return;
    // The failure is held back so that loading_ is cleared and published after a failed fetch too;
    // it is rethrown at the end for whoever runs the task.
    std::exception_ptr failure;
    try {
        auto refreshing = accept(self, alive);
        co_await refreshing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    self->loading_ = false;
    // Publishes the same list once more, because loading_ is no part of the state and watchers
    // would otherwise miss its change.
    self->setState(ShopProducts(self->state()));
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ProductsNotifier::refresh() {
    auto accepting = accept(this, alive_);
    co_await accepting;
}

QCoro::Task<> ProductsNotifier::accept(ProductsNotifier *self, std::shared_ptr<bool> alive) {
    // The copy keeps the fetch and write functions alive through the waits, even when the notifier
    // is destroyed meanwhile.
    CatalogueSource source = self->source_;
    auto fetching = source.fetch();
    ShopProducts fetched = co_await fetching;
    if (!*alive) co_return;
    // An empty answer while products are shown is an outage, not an empty shop.
    if (fetched.empty() && !self->state().empty()) co_return;
    // The text is made before the list is moved into the state, which leaves `fetched` without its
    // products.
    const QString json = productsJson(fetched);
    self->setState(std::move(fetched));
    // The list is already published here, so a failed write costs only the cached copy.
    try {
        auto writing = source.writeCache(json);
        co_await writing;
    } catch (...) {
        storeLog(QStringLiteral("catalogue not cached: %1").arg(utils::currentCause()));
    }
}

const state::StateNotifierProvider<ProductsNotifier> productsProvider(
    QStringLiteral("products"), [](state::Ref &) { return std::make_unique<ProductsNotifier>(liveCatalogueSource()); });

}  // namespace features::store
