/*
 * Runs the printer store: a catalogue the maker edits, and orders that buyers place and the maker
 * moves along. The calls that take a Caller check it first, then any input, and only then touch
 * the database. An order begins as "pending" in createPrinterOrder(), which also returns a payment
 * link; PaymentPage, when in use, turns it to "paid", and updatePrinterOrder() makes the maker's
 * moves. Those two write only over the version they read, so neither can overwrite a change made
 * by the other in between.
 */
#include "cloud/functions/printer_shop.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/functions/payment_page.h"
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace cloud::functions {

namespace {

const QString kProducts = QStringLiteral("_system/shop/products");
const QString kOrders = QStringLiteral("_system/shop/orders");
// Used only to tell an unknown word, which is invalid-argument, from a known status that the order
// cannot move to, which is failed-precondition.
const QStringList kStatuses{QStringLiteral("pending"), QStringLiteral("paid"), QStringLiteral("shipped"),
                            QStringLiteral("delivered"), QStringLiteral("cancelled")};

bool isMaker(const Caller &caller) {
    const QVariant claim = caller.claims.value(QStringLiteral("superadmin"));
    // Only a real boolean counts: the text "true" or the number 1 would also convert with
    // toBool(), but neither makes a maker.
    return claim.typeId() == QMetaType::Bool && claim.toBool();
}

void requireMaker(const Caller &caller) {
    requireSignedIn(caller);
    if (!isMaker(caller)) throw Error(ErrorCode::PermissionDenied, QStringLiteral("only the maker may do this"));
}

// The roles of the admin shell, where the printer store is: the owner, an admin, a manager, the counter.
void requireAdminShell(const Caller &caller) {
    requireSignedIn(caller);
    const QString restaurant = textClaim(caller, QStringLiteral("restaurantUid"));
    // No restaurantUid, or one equal to the caller's own uid, stands for the owner, who passes
    // without a role. Others are judged by the role claim.
    if (restaurant.isEmpty() || restaurant == caller.uid) return;
    const QString role = textClaim(caller, QStringLiteral("role"));
    if (role != QLatin1String("admin") && role != QLatin1String("manager") && role != QLatin1String("cashier"))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("the printer store is the admin's, the manager's and the counter's"));
}

// The longest text each field of an order takes: an address, a name, a phone number, a tracking note.
constexpr qsizetype kMaxAddress = 500;
constexpr qsizetype kMaxName = 120;
constexpr qsizetype kMaxPhone = 32;
constexpr qsizetype kMaxTracking = 200;

// The text under `key`, trimmed; invalid-argument past `longest` characters.
QString boundedText(const QVariantMap &data, const QString &key, qsizetype longest) {
    // Blanks are cut before measuring, so 500 characters followed by ten spaces still fit a limit
    // of 500. A missing key gives an empty text, which passes here; requiredText() is what turns
    // it away.
    const QString text = data.value(key).toString().trimmed();
    if (text.size() > longest)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("\"%1\" takes at most %2 characters").arg(key).arg(longest));
    return text;
}

QString requiredText(const QVariantMap &data, const QString &key, qsizetype longest = 200) {
    const QString text = boundedText(data, key, longest);
    if (text.isEmpty()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("\"%1\" is required").arg(key));
    return text;
}

QString plainIdOf(const QVariantMap &data, const QString &key) {
    const QString id = requiredText(data, key);
    if (!isPlainId(id)) throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad %1").arg(key));
    return id;
}

// "pending" and "paid" are the server's own steps; the maker only ships, delivers or cancels.
bool canMoveOrder(const QString &from, const QString &to) {
    // A paid order goes to "shipped" and then to "delivered" with no step left out: "pending" to
    // "shipped" is false. Cancelling works from "pending", "paid" or "shipped". Naming the status
    // the order already has is false too, so a repeated request fails rather than writing again.
    if (to == QStringLiteral("shipped")) return from == QStringLiteral("paid");
    if (to == QStringLiteral("delivered")) return from == QStringLiteral("shipped");
    if (to == QStringLiteral("cancelled"))
        return from != QStringLiteral("delivered") && from != QStringLiteral("cancelled");
    return false;
}

QVariantMap withoutBuyer(QVariantMap order) {
    order.remove(QStringLiteral("buyerUid"));
    return order;
}

}  // namespace

QVariant PrinterShop::getProducts(const Caller &caller) {
    requireSignedIn(caller);
    QVariantList products;
    for (const auto &doc : server_docs::query(context_.engine, server_docs::collectionQuery(kProducts))) {
        // Hidden only by a boolean false: a product with no "active" field, or with another type
        // in it, is listed. The maker gets the hidden ones too.
        const QVariant active = doc.data.value(QStringLiteral("active"));
        if (active.typeId() == QMetaType::Bool && !active.toBool() && !isMaker(caller)) continue;
        products << doc.data;
    }
    return QVariantMap{{QStringLiteral("products"), products}};
}

QVariant PrinterShop::setProduct(const Caller &caller, const QVariant &input) {
    requireMaker(caller);
    const QVariantMap data = input.toMap();
    const QString id = plainIdOf(data, QStringLiteral("id"));
    bool numeric = false;
    // A missing price does not convert, so it is refused instead of being stored as 0.
    const double price = data.value(QStringLiteral("price")).toDouble(&numeric);
    if (!numeric || price < 0)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the price must be a number of 0 or more"));
    QStringList images;
    for (const QVariant &image : data.value(QStringLiteral("images")).toList()) images << image.toString();
    // An input without "active" stores false here, so buyers no longer see the product and it
    // cannot be ordered until it is saved with true. The price is rounded to two decimals, 499.999
    // becoming 500.
    const QVariantMap product{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), requiredText(data, QStringLiteral("name"))},
                              {QStringLiteral("price"), money::roundToHundredths(price)},
                              {QStringLiteral("description"), data.value(QStringLiteral("description")).toString()},
                              {QStringLiteral("images"), images},
                              // The maker's list shows this one picture.
                              {QStringLiteral("imageUrl"), images.value(0)},
                              {QStringLiteral("active"), data.value(QStringLiteral("active")).toBool()}};
    server_docs::commit(context_.engine, {server_docs::setWrite(paths::join(kProducts, id), product)});
    return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}};
}

QVariant PrinterShop::removeProduct(const Caller &caller, const QVariant &data) {
    requireMaker(caller);
    // Orders already placed carry their own product name and amount, so removing the product does
    // not change them.
    server_docs::commit(
        context_.engine,
        {server_docs::deleteWrite(paths::join(kProducts, plainIdOf(data.toMap(), QStringLiteral("id"))))});
    return QVariantMap{{QStringLiteral("success"), true}};
}

QVariant PrinterShop::createPrinterOrder(const Caller &caller, const QVariant &input) {
    requireAdminShell(caller);
    const QVariantMap data = input.toMap();
    const QString productId = plainIdOf(data, QStringLiteral("productId"));
    const QString address = requiredText(data, QStringLiteral("deliveryAddress"), kMaxAddress);
    const QString name = boundedText(data, QStringLiteral("name"), kMaxName);
    const QString phone = boundedText(data, QStringLiteral("phone"), kMaxPhone);
    bool whole = false;
    const qlonglong qty = data.value(QStringLiteral("qty")).toLongLong(&whole);
    if (!whole || qty < 1 || qty > 100)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the quantity must be 1 to 100"));
    const auto product = server_docs::get(context_.engine, paths::join(kProducts, productId));
    // A missing product and one switched off get the same not-found answer, for the maker too,
    // although getProducts() lists the latter for him.
    const QVariant active = product ? product->data.value(QStringLiteral("active")) : QVariant();
    if (!product || (active.typeId() == QMetaType::Bool && !active.toBool()))
        throw Error(ErrorCode::NotFound, QStringLiteral("this printer is not for sale"));
    const QString orderId = paths::autoId();
    // The price comes from the stored product, never from the input. At 1299.50 and a quantity of
    // 3 the amount is 3898.50; rounding drops the tiny remainders that double arithmetic can
    // leave.
    const double amount = money::roundToHundredths(product->data.value(QStringLiteral("price")).toDouble() * double(qty));
    // The link is made before the order is written, so a server with no payment page leaves no
    // order behind that nobody could pay; it answers success false instead of an error.
    const QString link = paymentLink(orderId, amount);
    if (link.isEmpty()) return QVariantMap{{QStringLiteral("success"), false}};
    // Name and amount are copied in, so a later change of the product does not alter what this
    // buyer owes.
    const QVariantMap order{{QStringLiteral("id"), orderId},
                            {QStringLiteral("buyerUid"), caller.uid},
                            {QStringLiteral("productId"), productId},
                            {QStringLiteral("productName"), product->data.value(QStringLiteral("name"))},
                            {QStringLiteral("quantity"), qty},
                            {QStringLiteral("amount"), amount},
                            {QStringLiteral("status"), QStringLiteral("pending")},
                            {QStringLiteral("tracking"), QString()},
                            {QStringLiteral("customerName"), name},
                            {QStringLiteral("customerPhone"), phone},
                            {QStringLiteral("deliveryAddress"), address},
                            {QStringLiteral("createdAtMs"), qint64(Clock::instance().nowMicros() / 1000)}};
    // Should the generated id already exist, the write fails instead of replacing another order.
    server_docs::commit(context_.engine,
                        {server_docs::setWrite(paths::join(kOrders, orderId), order, Precondition::missing())});
    return QVariantMap{{QStringLiteral("success"), true},
                       {QStringLiteral("orderId"), orderId},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("paymentUrl"), link}};
}

QString PrinterShop::orderPath(const QString &orderId) {
    return paths::join(kOrders, orderId);
}

QString PrinterShop::paymentLink(const QString &orderId, double amount) const {
    if (!context_.settings.paymentPageUrl.isEmpty()) {
        QUrl page(context_.settings.paymentPageUrl);
        // Starts from the query the configured page already has: "?shop=7" becomes
        // "?shop=7&order=...&amount=389850" for 3898.50, as the amount goes out in whole
        // hundredths with no decimal point.
        QUrlQuery query(page);
        query.addQueryItem(QStringLiteral("order"), orderId);
        query.addQueryItem(QStringLiteral("amount"), QString::number(money::hundredthsOf(amount)));
        page.setQuery(query);
        return page.toString(QUrl::FullyEncoded);
    }
    // Reached only with no payment page configured; an empty link tells createPrinterOrder() that
    // the order cannot be paid anywhere.
    const PaymentPage own(context_);
    return own.serves() ? own.linkFor(orderId) : QString();
}

// With a buyer the query is narrowed to that uid; nullopt means every order. Sorting is done here,
// newest first, and an order without createdAtMs reads as 0 and lands last.
QVariantList PrinterShop::orders(const std::optional<QString> &buyerUid) {
    auto q = server_docs::collectionQuery(kOrders);
    if (buyerUid) q.filters.push_back({FieldPath::parse(QStringLiteral("buyerUid")), Op::Equal, *buyerUid});
    auto docs = server_docs::query(context_.engine, q);
    std::sort(docs.begin(), docs.end(), [](const RemoteDocument &a, const RemoteDocument &b) {
        return a.data.value(QStringLiteral("createdAtMs")).toLongLong() >
               b.data.value(QStringLiteral("createdAtMs")).toLongLong();
    });
    QVariantList out;
    for (const auto &doc : docs) out << withoutBuyer(doc.data);
    return out;
}

QVariant PrinterShop::myPrinterOrders(const Caller &caller) {
    requireAdminShell(caller);
    // The filter is the caller's own uid, so staff see the orders they placed themselves, not
    // those of the whole restaurant.
    return QVariantMap{{QStringLiteral("orders"), orders(caller.uid)}};
}

QVariant PrinterShop::founderPrinterOrders(const Caller &caller) {
    requireMaker(caller);
    return QVariantMap{{QStringLiteral("orders"), orders(std::nullopt)}};
}

QVariant PrinterShop::updatePrinterOrder(const Caller &caller, const QVariant &input) {
    requireMaker(caller);
    const QVariantMap data = input.toMap();
    const QString orderId = plainIdOf(data, QStringLiteral("orderId"));
    const QString status = requiredText(data, QStringLiteral("status"));
    if (!kStatuses.contains(status))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("unknown status \"%1\"").arg(status));
    // The status read here decides whether the move is allowed, and the version guards the write
    // below. Unlike PaymentPage::pay(), nothing is caught here, so a lost race reaches the caller
    // as an error.
    const auto stored = server_docs::get(context_.engine, paths::join(kOrders, orderId));
    if (!stored) throw Error(ErrorCode::NotFound, QStringLiteral("no such order"));
    const QString from = stored->data.value(QStringLiteral("status")).toString();
    if (!canMoveOrder(from, status))
        throw Error(ErrorCode::FailedPrecondition,
                    QStringLiteral("an order that is \"%1\" cannot become \"%2\"").arg(from, status));
    QVariantMap fields{{QStringLiteral("status"), status}};
    // Without a "tracking" key the note is left out of the write; a blank one clears it.
    if (data.contains(QStringLiteral("tracking")))
        fields.insert(QStringLiteral("tracking"), boundedText(data, QStringLiteral("tracking"), kMaxTracking));
    // Written only over the status just checked: a payment or another change in between fails the write.
    server_docs::commit(context_.engine, {server_docs::updateWrite(paths::join(kOrders, orderId), fields,
                                                                   Precondition::atVersion(stored->version))});
    return QVariantMap{{QStringLiteral("success"), true}};
}

}  // namespace cloud::functions
