#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/store/product_form.h"
#include "features/store/shop_product.h"

#include "core/widgets/keyed_rows.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace features::store {

struct ShopGateway;

// "Printer Store (Founder)": every product of the catalogue, hidden ones too, for the maker to
// add, edit and delete; "Orders" opens every restaurant's printer orders. The server decides
// who is the maker: for anyone else its writes are refused.
class FounderProductsScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit FounderProductsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    // With its own gateway and photo picker (pictures and tests).
    FounderProductsScreen(std::shared_ptr<const ShopGateway> gateway, ProductForm::PickPhotos pickPhotos,
                          state::ProviderContainer &container, QWidget *parent = nullptr);
    ~FounderProductsScreen() override;

    // The form for a product, or for a new one, as a sheet.
    ProductForm *openForm(const std::optional<ShopProduct> &product);
    // Asks first; removes the product and refreshes the catalogue when the server agrees.
    QCoro::Task<> confirmDelete(ShopProduct product);

private:
    void refresh() override;
    QWidget *row(const ShopProduct &product, QWidget *parent);

    std::shared_ptr<const ShopGateway> gateway_;
    ProductForm::PickPhotos pickPhotos_;
    QStackedWidget *states_;
    QWidget *listHolder_;
    QVBoxLayout *list_;
    std::unique_ptr<widgets::KeyedRows<QString, ShopProduct>> rows_;
};

}  // namespace features::store
