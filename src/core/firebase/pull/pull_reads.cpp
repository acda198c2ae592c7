/*
 * Reads cloud documents for the pulls, fixing for each call whether the server or this device's
 * cache answers. A failed server read throws through to the caller, except for the security
 * document, where it turns into an outcome. The cache read only finds documents whose writes are
 * still queued here.
 */
#include "core/firebase/pull/pull_reads.h"

#include "core/firebase/firebase_internal.h"

namespace firebase::pull {

namespace {

QString collectionPath(const QString &root, const QString &collection) {
    return root + QLatin1Char('/') + collection;
}

}  // namespace

QCoro::Task<std::vector<DocSnapshot>> fetchFromServer(QString root, QString collection,
                                                      std::vector<DocFilter> filters) {
    CollectionQuery q;
    q.path = collectionPath(root, collection);
    q.filters = std::move(filters);
    q.source = ReadSource::Server;
    auto reading = detail::requireStore().query(std::move(q));
    co_return co_await reading;
}

QCoro::Task<DocSnapshot> getFromServer(QString path) {
    auto reading = detail::requireStore().getFrom(std::move(path), ReadSource::Server);
    co_return co_await reading;
}

QCoro::Task<SecurityRead> readSecurity(QString root) {
    SecurityRead security;
    try {
        auto reading = getFromServer(root + QStringLiteral("/private/security"));
        const DocSnapshot doc = co_await reading;
        // Missing means the server answered and has no such document, while Failed means no answer
        // was had; voidPinHashFrom turns to the device's record only for Failed.
        security.outcome = doc.exists ? SecurityRead::Outcome::Found : SecurityRead::Outcome::Missing;
        security.data = doc.data;
    } catch (...) {
        security.outcome = SecurityRead::Outcome::Failed;
    }
    co_return security;
}

QCoro::Task<QSet<QString>> queuedIds(QString root, QString collection) {
    CollectionQuery q;
    q.path = collectionPath(root, collection);
    // Pending writes are this device's own state, so its cache is asked and not the server.
    q.source = ReadSource::Cache;
    auto reading = detail::requireStore().query(std::move(q));
    const std::vector<DocSnapshot> docs = co_await reading;
    QSet<QString> ids;
    for (const DocSnapshot &doc : docs)
        if (doc.hasPendingWrites) ids.insert(doc.id);
    co_return ids;
}

}  // namespace firebase::pull
