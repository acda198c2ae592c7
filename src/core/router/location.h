#pragma once

#include <QString>
#include <QUrlQuery>

// An address of the router: the path and its query ("/waiter/order?table=4&seat=2").
struct Location {
    QString path;
    QUrlQuery query;

    static Location parse(const QString &address);
    QString text() const;
    // The query parameter, or none when absent.
    std::optional<QString> param(const QString &name) const;
};

// The parameters of the routes that take any, with their defaults.
struct OrderParams {
    int64_t table = 1;
    int64_t seat = 1;
    bool operator==(const OrderParams &) const = default;
};
struct OrderSuccessParams {
    int64_t table = 1;
    int64_t seat = 1;
    QString id = QStringLiteral("0000");
    int64_t count = 0;
    double total = 0;
    bool operator==(const OrderSuccessParams &) const = default;
};

// "/waiter/order": "table" and "seat" as whole numbers, 1 when absent or not whole numbers.
OrderParams orderParams(const Location &location);
// "/waiter/order/success": as above, "id" unchanged ("0000" when absent), "count" 0 and
// "total" 0 when absent or unreadable.
OrderSuccessParams orderSuccessParams(const Location &location);
// The address orderSuccessParams reads back: the total keeps its fils ("total=576.5").
QString orderSuccessAddress(const OrderSuccessParams &params);
// "/otp": "phone", the empty text when absent.
QString otpPhone(const Location &location);
