/*
 * Reads products and orders out of the server's loosely typed maps and turns them into the values
 * and texts the shop shows. The functions keep no state, and a missing or unusable field gets a
 * fallback instead of an error, so callers can pass a map on as it came.
 */
#include "features/store/shop_product.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"

#include <QUrl>

#include <algorithm>

namespace features::store {

QStringList imagesOf(const ShopProduct &product) {
    QStringList out;
    for (const QVariant &image : product.value(QStringLiteral("images")).toList()) {
        const QString link = image.toString();
        if (!link.isEmpty()) out << link;
    }
    // The fallback also applies when "images" exists but holds only empty texts.
    if (out.isEmpty()) {
        const QString single = product.value(QStringLiteral("imageUrl")).toString();
        if (!single.isEmpty()) out << single;
    }
    return out;
}

QString shopMoney(double amount) {
    return RegionConfig::india().wholeMoney(amount);
}

double priceOf(const ShopProduct &product) {
    bool numeric = false;
    // A number sent as text counts too: "2499" gives 2499, while "free" gives 0.
    const double price = product.value(QStringLiteral("price")).toDouble(&numeric);
    return numeric ? price : 0.0;
}

ShopProducts visibleProducts(const ShopProducts &products) {
    ShopProducts out;
    for (const ShopProduct &product : products) {
        const QVariant active = product.value(QStringLiteral("active"));
        // Only a real boolean false hides a product; a missing value, the number 0 or the text
        // "false" leaves it visible.
        if (active.typeId() == QMetaType::Bool && !active.toBool()) continue;
        out.push_back(product);
    }
    return out;
}

QString payLabel(const ShopProduct &product, int quantity) {
    // The total is multiplied first and rounded afterwards: two at 8499.5 come to ₹16,999, where
    // rounding each first would give ₹17,000.
    return QStringLiteral("Pay %1 & Order").arg(shopMoney(priceOf(product) * double(quantity)));
}

int steppedQuantity(int quantity, int step) {
    // At the ends a step changes nothing: 1 with -1 stays 1, and 99 with +1 stays 99.
    return std::clamp(quantity + step, 1, 99);
}

bool isPaymentLink(const QString &link) {
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

StatusStyle statusStyle(const QString &status) {
    if (status == QStringLiteral("paid")) return {QStringLiteral("PAID"), AppColors::neonGreen()};
    if (status == QStringLiteral("shipped")) return {QStringLiteral("SHIPPED"), AppColors::blue()};
    if (status == QStringLiteral("delivered")) return {QStringLiteral("DELIVERED"), AppColors::veg()};
    if (status == QStringLiteral("cancelled")) return {QStringLiteral("CANCELLED"), AppColors::error()};
    return {QStringLiteral("PENDING"), AppColors::warning()};
}

QString orderTitle(const PrinterOrder &order) {
    const QVariant name = order.value(QStringLiteral("productName"));
    const QVariant quantity = order.value(QStringLiteral("quantity"));
    bool whole = false;
    const qlonglong units = quantity.toLongLong(&whole);
    // Both values go into one arg call, so a "%2" inside a product name is not taken for the
    // quantity's place. A name sent as null counts as missing.
    return QStringLiteral("%1  ×%2").arg(name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("Printer"),
                                         QString::number(whole ? units : 1));
}

QString trackingLine(const PrinterOrder &order) {
    const QString tracking = order.value(QStringLiteral("tracking")).toString();
    return tracking.isEmpty() ? QString() : QStringLiteral("Tracking: %1").arg(tracking);
}

}  // namespace features::store
