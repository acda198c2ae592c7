#pragma once

#include "features/store/shop_product.h"

#include "core/utils/result.h"
#include "core/state/providers.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace features::store {

// The shop's calls to the maker's server, taken by the screens from `shopGatewayProvider`.
struct ShopGateway {
    // The answer when the server started the order, else none; a failed call throws.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString deliveryAddress, QString name, QString phone,
                                                          QString productId, qint64 qty)>
        createOrder;
    // The restaurant's own orders; empty on any failure.
    std::function<QCoro::Task<std::vector<PrinterOrder>>()> myOrders;

    // The maker's calls; the server refuses them to everyone else.
    // The product's id when saved, else none.
    std::function<QCoro::Task<std::optional<QString>>(bool active, QString description, QString id, QStringList images,
                                                      QString name, double price)>
        setProduct;
    // The picture's download link ("<name>.jpg" under the products' pictures), none without
    // the file; a failed upload throws.
    std::function<QCoro::Task<std::optional<QString>>(QString name, QString localPath)> uploadProductImage;
    // A refusal or any failure is a failure.
    std::function<QCoro::Task<utils::Result<>>(QString id)> removeProduct;
    // Every restaurant's orders; empty on any failure.
    std::function<QCoro::Task<std::vector<PrinterOrder>>()> founderOrders;
    // A refusal or any failure is a failure ("Update failed").
    std::function<QCoro::Task<utils::Result<>>(QString orderId, QString status, std::optional<QString> tracking)>
        updateOrder;
};

ShopGateway serverShopGateway();

inline const auto shopGatewayProvider = state::Provider<std::shared_ptr<const ShopGateway>>(
    QStringLiteral("shopGateway"), [](state::Ref &) { return std::make_shared<const ShopGateway>(serverShopGateway()); });

}  // namespace features::store
