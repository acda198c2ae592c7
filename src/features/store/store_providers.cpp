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

}  // namespace

ShopGateway serverShopGateway() {
    return {createOrder, myOrders};
}

}  // namespace features::store
