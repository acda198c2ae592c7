#pragma once

#include "features/store/shop_product.h"

#include "core/state/providers.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace features::store {

// Where the catalogue comes from and where the last accepted list is kept.
struct CatalogueSource {
    // The server's products; empty when it cannot be reached or answers badly.
    std::function<QCoro::Task<ShopProducts>()> fetch;
    // The cached JSON text ("" when none); may throw.
    std::function<QCoro::Task<QString>()> readCache;
    // Stores the JSON text; may throw.
    std::function<QCoro::Task<void>(QString json)> writeCache;
};

// The "products_cache" box and the server's getProducts.
CatalogueSource liveCatalogueSource();

// The shop's catalogue: the cached list first, then the server's. An empty answer never
// replaces products already shown.
class ProductsNotifier final : public state::StateNotifier<ShopProducts> {
public:
    explicit ProductsNotifier(CatalogueSource source);
    ~ProductsNotifier() override;

    // True until the first load (cache, then server) has ended; never true again.
    bool loading() const { return loading_; }
    QCoro::Task<> refresh();

protected:
    // Every publish counts, so watchers also see the end of loading.
    bool updateShouldNotify(const ShopProducts &, const ShopProducts &) const override { return true; }

private:
    static QCoro::Task<> firstLoad(ProductsNotifier *self, std::shared_ptr<bool> alive);
    static QCoro::Task<> accept(ProductsNotifier *self, std::shared_ptr<bool> alive);

    CatalogueSource source_;
    bool loading_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Kept for the whole run: the catalogue is the maker's, not the restaurant's.
extern const state::StateNotifierProvider<ProductsNotifier> productsProvider;

// The JSON array text of products, and back; decoding throws on anything but an array of objects.
QString productsJson(const ShopProducts &products);
ShopProducts productsFromJson(const QString &json);

}  // namespace features::store
