#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace features::store {

// A product or order exactly as the server sent it; extra keys are kept.
using ShopProduct = QVariantMap;
using PrinterOrder = QVariantMap;
using ShopProducts = std::vector<ShopProduct>;

// The product's picture links: the non-empty "images" in order, else "imageUrl" when set.
QStringList imagesOf(const ShopProduct &product);

// The shop's price text: "₹" and the amount rounded to whole rupees, halves away from zero,
// grouped as India's other amounts are (1499.5 -> "₹1,500"). The shop sells in India only.
QString shopMoney(double amount);

// The product's "price", 0 when missing.
double priceOf(const ShopProduct &product);

// The products a restaurant sees: all but those with "active" explicitly false, in order.
ShopProducts visibleProducts(const ShopProducts &products);

// "Pay <total> & Order" for `quantity` units of the product.
QString payLabel(const ShopProduct &product, int quantity);

// The quantity after a step of minus or plus, kept within 1 to 99.
int steppedQuantity(int quantity, int step);

// A payment link the device may open: http or https with a host.
bool isPaymentLink(const QString &link);

struct StatusStyle {
    QString label;
    QColor color;
};

// The chip of an order status; anything unknown (or missing) reads as pending.
StatusStyle statusStyle(const QString &status);

// "<productName>  ×<quantity>", with "Printer" and 1 for a missing name or quantity.
QString orderTitle(const PrinterOrder &order);

// "Tracking: <tracking>", or empty when the order has no tracking number.
QString trackingLine(const PrinterOrder &order);

}  // namespace features::store
