#pragma once

#include "core/utils/result.h"
#include "features/store/shop_product.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::store {

struct ShopGateway;

// The maker's product form: the fields as typed and the pictures kept and newly picked.
struct ProductDraft {
    QString id;  // empty for a new product
    QString name;
    QString price;
    QString description;
    bool active = true;
    QStringList keptPictures;  // links already stored, in order
    QStringList newPictures;   // local files picked in this form, in order
};

// The form filled from a product (none: a new one): the price rounded to whole rupees, the
// pictures of "images", else "imageUrl".
ProductDraft draftOf(const std::optional<ShopProduct> &product);

// The price field trimmed and read as a decimal number; none when it is no number, not finite
// or below 0.
std::optional<double> parsedPrice(const QString &text);

// "Enter a name and a valid price" for an empty name or a bad price, else none.
std::optional<QString> draftError(const ProductDraft &draft);

// A stored picture's name: "<product id>_<new random UUID>".
QString newPictureName(const QString &productId);

// The maker's list: "₹<whole price>", with "  · hidden" for a product hidden from the shop.
bool isHiddenProduct(const ShopProduct &product);
QString founderPriceLine(const ShopProduct &product);

// Uploads the new pictures (a file that is gone is skipped), writes the product and, once
// saved, refreshes the catalogue; the draft must have passed draftError. The snack bar's text
// of the save ("<name> saved ✓"), or the failure; pictures uploaded before a failure stay stored.
QCoro::Task<utils::Result<QString>> saveProduct(std::shared_ptr<const ShopGateway> gateway, ProductDraft draft,
                                     std::function<QCoro::Task<>()> refreshCatalogue);

}  // namespace features::store
