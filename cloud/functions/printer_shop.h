#pragma once

#include "cloud/functions/function_context.h"

namespace cloud::functions {

// The maker's printer shop: a catalogue every signed-in account reads and only the maker
// changes, and orders that buyers place and follow and the maker ships. Products and
// orders live as server documents ("_system/shop/products/<id>", "_system/shop/orders/<id>"),
// so a buyer's address and phone reach nobody but the buyer and the maker. An order's
// payment page is the settings' payment page with "?order=<id>&amount=<amount>", else the
// server's own stand-in page "/pay/<id>" where it offers one; without either no order is
// started.
class PrinterShop {
public:
    explicit PrinterShop(FunctionContext context) : context_(context) {}

    QVariant getProducts(const Caller &caller);  // {"products": [...]}; the maker also sees inactive ones
    QVariant setProduct(const Caller &caller, const QVariant &data);     // {"success", "id"}
    QVariant removeProduct(const Caller &caller, const QVariant &data);  // {"success"}
    // {"productId", "qty", "deliveryAddress", "name", "phone"} -> {"success", "orderId", "amount", "paymentUrl"}
    QVariant createPrinterOrder(const Caller &caller, const QVariant &data);
    QVariant myPrinterOrders(const Caller &caller);       // {"orders": [...]}, newest first
    QVariant founderPrinterOrders(const Caller &caller);  // every order, newest first; the maker only
    // {"orderId", "status", "tracking"?} -> {"success"}; the maker only
    QVariant updatePrinterOrder(const Caller &caller, const QVariant &data);

    static QString orderPath(const QString &orderId);

private:
    // Where the buyer pays for the order; empty when this server takes no payments.
    QString paymentLink(const QString &orderId, double amount) const;
    QVariantList orders(const std::optional<QString> &buyerUid);

    FunctionContext context_;
};

}  // namespace cloud::functions
