/*
 * Turns a stored product into the draft a form edits, checks the draft, and writes it back through
 * the gateway. draftError and saveProduct share parsedPrice, so the text that passes the check is
 * the text that gets stored. Callers run draftError first, because saveProduct does not check the
 * name or price again.
 */
#include "features/store/product_form_model.h"

#include "features/store/store_log.h"
#include "features/store/store_providers.h"

#include "core/utils/number_format.h"
#include "core/utils/result.h"

#include <QUuid>

#include <cmath>

namespace features::store {

ProductDraft draftOf(const std::optional<ShopProduct> &product) {
    ProductDraft draft;
    if (!product) return draft;
    draft.id = product->value(QStringLiteral("id")).toString();
    draft.name = product->value(QStringLiteral("name")).toString();
    draft.price = fmt::fixed(priceOf(*product), 0);
    draft.description = product->value(QStringLiteral("description")).toString();
    draft.active = !isHiddenProduct(*product);
    draft.keptPictures = imagesOf(*product);
    return draft;
}

std::optional<double> parsedPrice(const QString &text) {
    bool ok = false;
    const double price = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(price) || price < 0) return std::nullopt;
    return price;
}

std::optional<QString> draftError(const ProductDraft &draft) {
    if (draft.name.trimmed().isEmpty() || !parsedPrice(draft.price))
        return QStringLiteral("Enter a name and a valid price");
    return std::nullopt;
}

// The random part keeps several pictures of one product from sharing a name.
QString newPictureName(const QString &productId) {
    return productId + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Hidden needs a real boolean false. A missing field, or a text or number in its place, counts as
// visible.
bool isHiddenProduct(const ShopProduct &product) {
    const QVariant active = product.value(QStringLiteral("active"));
    return active.typeId() == QMetaType::Bool && !active.toBool();
}

QString founderPriceLine(const ShopProduct &product) {
    QString line = shopMoney(priceOf(product));
    if (isHiddenProduct(product)) line += QStringLiteral("  · hidden");
    return line;
}

// Uploads first, then writes the product, then refreshes. The arguments are taken by value because
// the coroutine outlives the call that started it.
QCoro::Task<utils::Result<QString>> saveProduct(std::shared_ptr<const ShopGateway> gateway, ProductDraft draft,
                                                std::function<QCoro::Task<>()> refreshCatalogue) {
    const QString name = draft.name.trimmed();
    try {
        // Settled before the uploads, as the picture names contain it.
        const QString id = draft.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : draft.id;
        QStringList images = draft.keptPictures;
        for (const QString &file : draft.newPictures) {
            auto uploading = gateway->uploadProductImage(newPictureName(id), file);
            const std::optional<QString> link = co_await uploading;
            if (link) images << *link;
        }
        if (images.isEmpty())
            co_return utils::Failure{QStringLiteral("Add at least one photo"), QStringLiteral("no photo")};
        // The fallback of 0 is not reached for a draft that passed draftError.
        auto saving = gateway->setProduct(draft.active, draft.description.trimmed(), id, images, name,
                                          parsedPrice(draft.price).value_or(0));
        const std::optional<QString> saved = co_await saving;
        if (!saved)
            co_return utils::Failure{QStringLiteral("Save failed. Check founder access."),
                                     QStringLiteral("product refused")};
        // Awaited, so success is reported after the catalogue has been refreshed.
        auto refreshing = refreshCatalogue();
        co_await refreshing;
        co_return QStringLiteral("%1 saved ✓").arg(name);
    } catch (...) {
        const QString cause = utils::currentCause();
        storeLog(QStringLiteral("product save failed: %1").arg(cause));
        co_return utils::Failure{QStringLiteral("Save failed: %1").arg(cause), cause};
    }
}

}  // namespace features::store
