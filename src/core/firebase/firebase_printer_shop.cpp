/*
 * Runs the printer shop through server functions: it lists and edits products, and places, lists
 * and updates orders. Requests are built by plain helpers, sent by function name, and the loosely
 * typed answers are checked while they are read. Failures come out in different ways: lists turn
 * empty and edits answer false or none, with the cause logged when the call itself failed, while
 * placing an order lets the exception through to its caller. No call here sets a time limit of its
 * own.
 */
#include "cloud/value/error.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "models/loose_map_read.h"

namespace {

// Requests are built outside the coroutines: braced maps in coroutine bodies trip GCC 12.
QVariantMap productRequest(bool active, const QString &description, const QString &id, const QStringList &images,
                           const QString &name, double price) {
    // The parameters stand in alphabetical order, several of them QString, so a swapped pair would
    // compile and land under the wrong key.
    return QVariantMap{{QStringLiteral("id"), id},         {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},   {QStringLiteral("description"), description},
                       {QStringLiteral("images"), images}, {QStringLiteral("active"), active}};
}

QVariantMap idRequest(const QString &key, const QString &id) {
    return QVariantMap{{key, id}};
}

QVariantMap orderRequest(const QString &deliveryAddress, const QString &name, const QString &phone,
                         const QString &productId, int64_t qty) {
    // The cast hands QVariant Qt's own 64-bit type; where int64_t is a long, the choice of
    // QVariant constructor would be ambiguous.
    return QVariantMap{{QStringLiteral("productId"), productId},
                       {QStringLiteral("qty"), qint64(qty)},
                       {QStringLiteral("deliveryAddress"), deliveryAddress},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("phone"), phone}};
}

QVariantMap orderUpdateRequest(const QString &orderId, const QString &status, const std::optional<QString> &tracking) {
    QVariantMap data{{QStringLiteral("orderId"), orderId}, {QStringLiteral("status"), status}};
    // Without a tracking text the key is left out altogether; an empty text that was given is
    // still sent.
    if (tracking) data.insert(QStringLiteral("tracking"), *tracking);
    return data;
}

// The maps listed under `key`; a missing list is empty, an entry that is not a map fails.
std::vector<QVariantMap> mapsUnder(const QVariantMap &answer, const QString &key) {
    std::vector<QVariantMap> out;
    const QVariant list = answer.value(key);
    // A missing key and an explicit null both pass as an empty list; a type other than
    // QVariantList throws below.
    if (!list.isValid() || list.isNull()) return out;
    if (list.typeId() != QMetaType::QVariantList)
        throw cloud::Error(cloud::ErrorCode::Internal, QStringLiteral("\"%1\" is not a list").arg(key));
    // One bad entry gives up the entries already read: a map followed by a text throws, and
    // listed() turns that into an empty result.
    for (const QVariant &entry : list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            throw cloud::Error(cloud::ErrorCode::Internal, QStringLiteral("an entry of \"%1\" is not a map").arg(key));
        out.push_back(entry.toMap());
    }
    return out;
}

// Screens always get a list of image links, never none.
QVariantMap withImageTexts(QVariantMap product) {
    QStringList images;
    const QVariant listed = product.value(QStringLiteral("images"));
    // A value that is not a list, a single text included, gives an empty list of images.
    if (listed.typeId() == QMetaType::QVariantList || listed.typeId() == QMetaType::QStringList)
        for (const QVariant &image : listed.toList()) images << textForm(image);
    product.insert(QStringLiteral("images"), images);
    return product;
}

// Calls a function without arguments and reads one list from its answer. An empty result means
// either that the server listed nothing or that the call or the reading failed; only the log tells
// the two apart.
QCoro::Task<std::vector<QVariantMap>> listed(QString operation, QString function, QString key) {
    try {
        auto calling = firebase::detail::callFunction(function, QVariantMap());
        const QVariantMap answer = co_await calling;
        co_return mapsUnder(answer, key);
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    }
    co_return std::vector<QVariantMap>();
}

}  // namespace

QCoro::Task<std::vector<QVariantMap>> FirebaseService::getProducts() {
    auto listing = listed(QStringLiteral("getProducts"), QStringLiteral("getProducts"), QStringLiteral("products"));
    std::vector<QVariantMap> products = co_await listing;
    for (QVariantMap &product : products) product = withImageTexts(std::move(product));
    co_return products;
}

QCoro::Task<std::optional<QString>> FirebaseService::setProduct(bool active, QString description, QString id,
                                                                QStringList images, QString name, double price) {
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("setProduct"),
                                                      productRequest(active, description, id, images, name, price));
        const QVariantMap answer = co_await calling;
        // The id handed back is the one in the answer, not the argument. An answer without a true
        // "success" gives none and leaves no log line.
        if (firebase::detail::isTrue(answer, QStringLiteral("success")))
            co_return textForm(answer.value(QStringLiteral("id")));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("setProduct"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> FirebaseService::removeProduct(QString id) {
    // A failed call comes out as false, not as an exception, because callSucceeds() does the
    // catching.
    auto calling = firebase::detail::callSucceeds(QStringLiteral("removeProduct"), QStringLiteral("removeProduct"),
                                                  idRequest(QStringLiteral("id"), id));
    co_return co_await calling;
}

QCoro::Task<std::optional<QVariantMap>> FirebaseService::createPrinterOrder(QString deliveryAddress, QString name,
                                                                            QString phone, QString productId,
                                                                            int64_t qty) {
    auto calling = firebase::detail::callFunction(QStringLiteral("createPrinterOrder"),
                                                  orderRequest(deliveryAddress, name, phone, productId, qty));
    const QVariantMap answer = co_await calling;
    // A refusal by the server gives none here, whereas a failed call has already thrown at the
    // co_await, so the caller can tell the two apart.
    if (!firebase::detail::isTrue(answer, QStringLiteral("success"))) co_return std::nullopt;
    co_return answer;
}

QCoro::Task<std::vector<QVariantMap>> FirebaseService::myPrinterOrders() {
    auto listing =
        listed(QStringLiteral("myPrinterOrders"), QStringLiteral("myPrinterOrders"), QStringLiteral("orders"));
    co_return co_await listing;
}

QCoro::Task<std::vector<QVariantMap>> FirebaseService::founderPrinterOrders() {
    auto listing = listed(QStringLiteral("founderPrinterOrders"), QStringLiteral("founderPrinterOrders"),
                          QStringLiteral("orders"));
    co_return co_await listing;
}

QCoro::Task<bool> FirebaseService::updatePrinterOrder(QString orderId, QString status,
                                                      std::optional<QString> tracking) {
    auto calling =
        firebase::detail::callSucceeds(QStringLiteral("updatePrinterOrder"), QStringLiteral("updatePrinterOrder"),
                                       orderUpdateRequest(orderId, status, tracking));
    co_return co_await calling;
}
