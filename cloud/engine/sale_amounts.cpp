#include "cloud/engine/sale_amounts.h"

#include "cloud/engine/order_access.h"

#include <QVariantList>

#include <cmath>

namespace cloud::engine {

namespace {

using namespace sale_bounds;

struct Refusal {
    QString field;
    QString why;
};

bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// Every number of the document, at any depth, is finite.
std::optional<Refusal> firstNotFinite(const QVariant &v, const QString &at) {
    if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
        return Refusal{at, QStringLiteral("is not a finite number")};
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (auto r = firstNotFinite(it.value(), at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key())) return r;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        for (qsizetype i = 0; i < l.size(); ++i)
            if (auto r = firstNotFinite(l[i], QStringLiteral("%1[%2]").arg(at).arg(i))) return r;
    }
    return std::nullopt;
}

std::optional<Refusal> within(const QVariantMap &m, const QString &key, const QString &at, double low, double high) {
    if (!m.contains(key) || m.value(key).isNull()) return std::nullopt;
    const QVariant v = m.value(key);
    const QString field = at.isEmpty() ? key : at + QLatin1Char('.') + key;
    if (!isNumber(v)) return Refusal{field, QStringLiteral("must be a number")};
    const double d = v.toDouble();
    if (d < low || d > high) return Refusal{field, QStringLiteral("must lie from %1 to %2").arg(low, 0, 'f', 0).arg(high, 0, 'f', 0)};
    return std::nullopt;
}

std::optional<Refusal> wholeWithin(const QVariantMap &m, const QString &key, const QString &at, qint64 low, qint64 high) {
    if (auto r = within(m, key, at, double(low), double(high))) return r;
    const QVariant v = m.value(key);
    if (m.contains(key) && v.typeId() == QMetaType::Double && std::trunc(v.toDouble()) != v.toDouble())
        return Refusal{at + QLatin1Char('.') + key, QStringLiteral("must be a whole number")};
    return std::nullopt;
}

std::optional<Refusal> lineProblem(const QVariant &line, const QString &at) {
    if (line.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = line.toMap();
    if (auto r = within(m, QStringLiteral("price"), at, -kMaxPrice, kMaxPrice)) return r;
    if (auto r = wholeWithin(m, QStringLiteral("quantity"), at, 1, kMaxQuantity)) return r;
    if (auto r = wholeWithin(m, QStringLiteral("parcelQty"), at, 1, kMaxQuantity)) return r;
    const QVariantList addOns = m.value(QStringLiteral("addOns")).toList();
    for (qsizetype i = 0; i < addOns.size(); ++i)
        if (addOns[i].typeId() == QMetaType::QVariantMap)
            if (auto r = within(addOns[i].toMap(), QStringLiteral("price"), QStringLiteral("%1.addOns[%2]").arg(at).arg(i), 0,
                                kMaxPrice))
                return r;
    return std::nullopt;
}

std::optional<Refusal> problem(const QVariantMap &data) {
    if (auto r = firstNotFinite(data, QString())) return r;
    for (const char *key : {"deliveryCharge", "zoneCharge", "tipAmount"})
        if (auto r = within(data, QLatin1String(key), QString(), 0, kMaxPrice)) return r;
    for (const char *key : {"subtotal", "total", "cgst", "sgst", "roundOff", "discountAmount", "discountValue",
                            "collectedAmount", "splitCash", "splitCard", "splitCredit"})
        if (auto r = within(data, QLatin1String(key), QString(), -kMaxAmount, kMaxAmount)) return r;
    for (const char *key : {"deliveryLat", "driverLat"})
        if (auto r = within(data, QLatin1String(key), QString(), -90, 90)) return r;
    for (const char *key : {"deliveryLng", "driverLng"})
        if (auto r = within(data, QLatin1String(key), QString(), -180, 180)) return r;
    const QVariantList lines = data.value(QStringLiteral("items")).toList();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (auto r = lineProblem(lines[i], QStringLiteral("items[%1]").arg(i))) return r;
    return std::nullopt;
}

}  // namespace

std::optional<Error> saleAmountsProblem(const QString &path, const QVariantMap &data) {
    const auto sales = salesPathOf(path);
    if (!sales || (sales->collection != QLatin1String("waiter_orders") && sales->collection != QLatin1String("bills")))
        return std::nullopt;
    const auto refusal = problem(data);
    if (!refusal) return std::nullopt;
    return Error(ErrorCode::InvalidArgument, QStringLiteral("%1: %2 %3").arg(path, refusal->field, refusal->why));
}

}  // namespace cloud::engine
