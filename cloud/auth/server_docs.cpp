/*
 * Wraps the engine's calls so that the server's own reads and writes all run as one privileged
 * caller. The write builders only fill in a Write; nothing reaches the engine until commit sends
 * the list as a single request. removeExpired combines the query and delete helpers into a bounded
 * sweep.
 */
#include "cloud/auth/server_docs.h"

#include "cloud/value/path.h"

namespace cloud::server_docs {

// The three parts are filled in together, so a "%1" inside a part is not replaced again. Slashes
// are not checked: a part containing one changes the depth of the path.
QString systemPath(const QString &area, const QString &kind, const QString &id) {
    return QStringLiteral("_system/%1/%2/%3").arg(area, kind, id);
}

const Caller &serverCaller() {
    static const Caller caller{QStringLiteral("zerbano-cloud"), {}, true};
    return caller;
}

std::optional<RemoteDocument> get(engine::Engine &engine, const QString &path) {
    auto doc = engine.getDocument(serverCaller(), path);
    // The engine reports a missing document through a flag; turning it into an empty optional lets
    // callers test the result directly.
    if (!doc.exists) return std::nullopt;
    return doc;
}

std::vector<RemoteDocument> query(engine::Engine &engine, const QuerySpec &query) {
    return engine.runQuery(serverCaller(), query).documents;
}

CommitResult commit(engine::Engine &engine, std::vector<Write> writes) {
    CommitRequest request;
    request.writes = std::move(writes);
    return engine.commit(serverCaller(), request);
}

Write setWrite(const QString &path, const QVariantMap &data, Precondition pre) {
    return Write{Write::Kind::Set, path, data, false, pre};
}

// The true is the one difference from setWrite, which leaves it false and replaces the document.
Write mergeWrite(const QString &path, const QVariantMap &data) {
    return Write{Write::Kind::Set, path, data, true, {}};
}

Write updateWrite(const QString &path, const QVariantMap &fields, Precondition pre) {
    return Write{Write::Kind::Update, path, fields, false, pre};
}

Write deleteWrite(const QString &path, Precondition pre) {
    return Write{Write::Kind::Delete, path, {}, false, pre};
}

QuerySpec collectionQuery(const QString &collectionPath) {
    const QString path = paths::checkCollection(collectionPath);
    QuerySpec q;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // "_system/auth/refreshTokens" splits into the parent "_system/auth" and the id
    // "refreshTokens"; a top-level collection gets an empty parent.
    q.parentPath = slash < 0 ? QString() : path.left(slash);
    q.collectionId = slash < 0 ? path : path.mid(slash + 1);
    return q;
}

int removeExpired(engine::Engine &engine, const QString &collectionPath, const QString &field, qint64 nowMs,
                  int limit) {
    auto q = collectionQuery(collectionPath);
    q.filters.push_back({FieldPath::parse(field), Op::LessOrEqual, nowMs});
    q.limit = limit;
    std::vector<Write> writes;
    for (const auto &doc : query(engine, q))
        writes.push_back(deleteWrite(doc.path, Precondition::atVersion(doc.version)));
    if (writes.empty()) return 0;
    commit(engine, writes);
    return int(writes.size());
}

QuerySpec groupQuery(const QString &collectionId) {
    QuerySpec q;
    q.collectionId = collectionId;
    q.collectionGroup = true;
    return q;
}

}  // namespace cloud::server_docs
