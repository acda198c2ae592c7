#pragma once

#include "cloud/functions/function_context.h"
#include "cloud/functions/web.h"

namespace cloud::functions {

// The stand-in for a payment provider while none is configured: zerbano-cloud's own page
// for a printer order. GET "/pay/<orderId>" shows the product, the quantity and the amount
// stored with the order, with a Pay button; its POST marks the order "paid" on the server,
// only while it is still "pending" (a write over the version just read, so a cancel in
// between wins). Nothing the buyer sends sets the amount or the status. Only requests from
// this machine's own addresses are answered (403 otherwise), since nobody really pays here.
class PaymentPage {
public:
    explicit PaymentPage(FunctionContext context) : context_(context) {}

    // Served by a server that offers it and has no real payment page configured.
    bool serves() const;
    // "/pay/<orderId>" for an order, on the server's public address.
    QString linkFor(const QString &orderId) const;
    web::Response handle(const web::Request &request);

private:
    web::Response show(const QString &orderId);
    web::Response pay(const QString &orderId);

    FunctionContext context_;
};

}  // namespace cloud::functions
