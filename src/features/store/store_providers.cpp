/*
 * Connects the shop's gateway to the Firebase service. Each function here awaits one server call;
 * the listing, ordering, saving and upload functions pass its answer on unchanged, an empty
 * optional included. Removing a product and updating an order instead turn a refusal into a
 * Failure. serverShopGateway gathers the functions into the one object the shop's screens work
 * with.
 */
#include "features/store/store_providers.h"

#include "core/firebase/firebase_service.h"

namespace features::store {

namespace {

QCoro::Task<std::optional<QVariantMap>> createOrder(QString deliveryAddress, QString name, QString phone,
                                                    QString productId, qint64 qty) {
    auto creating = FirebaseService::createPrinterOrder(deliveryAddress, name, phone, productId, qty);
    co_return co_await creating;
}

QCoro::Task<std::vector<PrinterOrder>> myOrders() {
    auto listing = FirebaseService::myPrinterOrders();
    co_return co_await listing;
}

QCoro::Task<std::optional<QString>> setProduct(bool active, QString description, QString id, QStringList images,
                                               QString name, double price) {
    auto saving = FirebaseService::setProduct(active, description, id, images, name, price);
    co_return co_await saving;
}

QCoro::Task<std::optional<QString>> uploadProductImage(QString name, QString localPath) {
    auto uploading = FirebaseService::uploadProductImage(name, localPath);
    co_return co_await uploading;
}

QCoro::Task<utils::Result<>> removeProduct(QString id) {
    auto removing = FirebaseService::removeProduct(id);
    // A refusal becomes a Failure of two texts, the first worded for the user and the second
    // naming the call that refused; updateOrder does the same.
    if (co_await removing) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("Could not delete the printer"), QStringLiteral("removeProduct refused")};
}

QCoro::Task<std::vector<PrinterOrder>> founderOrders() {
    auto listing = FirebaseService::founderPrinterOrders();
    co_return co_await listing;
}

QCoro::Task<utils::Result<>> updateOrder(QString orderId, QString status, std::optional<QString> tracking) {
    auto updating = FirebaseService::updatePrinterOrder(orderId, status, tracking);
    if (co_await updating) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("Update failed"), QStringLiteral("updatePrinterOrder refused")};
}

}  // namespace

ShopGateway serverShopGateway() {
    // The functions are matched to the gateway's members by position, so this order must follow
    // the declaration. myOrders and founderOrders have the same signature: swapping them would
    // still compile and would show each side the other's orders.
    return {createOrder, myOrders, setProduct, uploadProductImage, removeProduct, founderOrders, updateOrder};
}

}  // namespace features::store
