/*
 * Fetches a restaurant's documents from the cloud server for a caller that simply waits for them.
 * documents() and document() each build a path under the restaurant's root and a function that
 * starts the query; read() opens a connection for that one query, waits for its outcome and stops
 * the link. A connection or query that fails or takes too long ends as a DriverError.
 */
#include "driver/cloud_reader.h"

#include "driver/wait.h"

#include "cloud/auth/identity_tokens.h"
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"

#include <QUrl>

#include <optional>

namespace e2e {

CloudReader::CloudReader(QString url, QByteArray secret, QString uid)
    : url_(std::move(url)), secret_(std::move(secret)), uid_(std::move(uid)) {}

template <typename T>
T CloudReader::read(const QString &what, const std::function<QCoro::Task<T>(cloud::Firestore &)> &ask) const {
    cloud::NetworkOptions options;
    QUrl socket(url_);
    // Only the scheme changes; host and port stay as they are in url_.
    socket.setScheme(QStringLiteral("ws"));
    options.url = socket;
    const QString token = cloud::auth::IdentityTokens(secret_).mintIdToken(uid_, {});
    auto link = std::make_shared<cloud::NetworkTransport>(options, token);
    cloud::Firestore db = cloud::Firestore::connect(link, QString());
    link->start();
    if (!waitUntil([&] { return link->isOnline(); }, 20000))
        throw DriverError(QStringLiteral("the cloud reader could not reach %1").arg(url_));

    std::optional<T> value;
    std::optional<QString> failure;
    // Fills exactly one of the two results, the value or the error text, and the wait below ends
    // on either. The task and the pointers come in as parameters because a coroutine keeps its
    // parameters in its own frame.
    auto run = [](QCoro::Task<T> asking, std::optional<T> *out, std::optional<QString> *error) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(asking));
        } catch (const cloud::Error &e) {
            error->emplace(e.toString());
        } catch (const std::exception &e) {
            error->emplace(QString::fromUtf8(e.what()));
        }
    };
    auto running = run(ask(db), &value, &failure);
    const bool done = waitUntil([&] { return value.has_value() || failure.has_value(); }, 20000);
    // Stopped before the outcome is looked at, so a timeout or a refusal ends the link too.
    link->stop();
    if (!done) throw DriverError(QStringLiteral("the cloud did not answer for %1").arg(what));
    if (failure) throw DriverError(QStringLiteral("the cloud refused to read %1: %2").arg(what, *failure));
    return std::move(*value);
}

QList<QPair<QString, QVariantMap>> CloudReader::documents(const QString &collection) const {
    using Docs = QList<QPair<QString, QVariantMap>>;
    const QString path = QStringLiteral("restaurants/%1/%2").arg(uid_, collection);
    return read<Docs>(collection, [path](cloud::Firestore &db) -> QCoro::Task<Docs> {
        // The inner lambda is the coroutine and captures nothing: path is used up in building the
        // reference, which then lives in the coroutine's frame across the co_await.
        return [](cloud::CollectionReference query) -> QCoro::Task<Docs> {
            const cloud::QuerySnapshot snapshot = co_await query.get(cloud::Source::Server);
            Docs docs;
            for (const auto &d : snapshot.docs()) docs.append({d.id(), d.data()});
            co_return docs;
        }(db.collection(path));
    });
}

QVariantMap CloudReader::document(const QString &path) const {
    // With uid_ "u1", an empty path gives "restaurants/u1" and "menu/m1" gives
    // "restaurants/u1/menu/m1".
    const QString full = path.isEmpty() ? QStringLiteral("restaurants/%1").arg(uid_)
                                        : QStringLiteral("restaurants/%1/%2").arg(uid_, path);
    return read<QVariantMap>(full, [full](cloud::Firestore &db) -> QCoro::Task<QVariantMap> {
        return [](cloud::DocumentReference doc) -> QCoro::Task<QVariantMap> {
            const cloud::DocumentSnapshot snapshot = co_await doc.get(cloud::Source::Server);
            co_return snapshot.data();
        }(db.doc(full));
    });
}

}  // namespace e2e
