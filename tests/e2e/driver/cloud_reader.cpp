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

QList<QPair<QString, QVariantMap>> CloudReader::documents(const QString &collection) const {
    cloud::NetworkOptions options;
    QUrl socket(url_);
    socket.setScheme(QStringLiteral("ws"));
    options.url = socket;
    const QString token = cloud::auth::IdentityTokens(secret_).mintIdToken(uid_, {});
    auto link = std::make_shared<cloud::NetworkTransport>(options, token);
    cloud::Firestore db = cloud::Firestore::connect(link, QString());
    link->start();
    if (!waitUntil([&] { return link->isOnline(); }, 20000))
        throw DriverError(QStringLiteral("the cloud reader could not reach %1").arg(url_));

    std::optional<QList<QPair<QString, QVariantMap>>> read;
    std::optional<QString> failure;
    auto task = [](cloud::Query query, decltype(read) *out, decltype(failure) *error) -> QCoro::Task<> {
        try {
            const cloud::QuerySnapshot snapshot = co_await query.get(cloud::Source::Server);
            QList<QPair<QString, QVariantMap>> docs;
            for (const auto &d : snapshot.docs()) docs.append({d.id(), d.data()});
            out->emplace(std::move(docs));
        } catch (const cloud::Error &e) {
            error->emplace(e.toString());
        } catch (const std::exception &e) {
            error->emplace(QString::fromUtf8(e.what()));
        }
    };
    auto running = task(db.collection(QStringLiteral("restaurants/%1/%2").arg(uid_, collection)), &read, &failure);
    const bool done = waitUntil([&] { return read.has_value() || failure.has_value(); }, 20000);
    link->stop();
    if (!done) throw DriverError(QStringLiteral("the cloud did not answer for %1").arg(collection));
    if (failure) throw DriverError(QStringLiteral("the cloud refused to read %1: %2").arg(collection, *failure));
    return *read;
}

}  // namespace e2e
