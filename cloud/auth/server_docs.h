#pragma once

#include "cloud/engine/engine.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// The server's own reads and writes of the engine (accounts, codes, counters, file records):
// made as the privileged caller, which access rules let through. Failures throw cloud::Error.
namespace cloud::server_docs {

// Where the server keeps what no device reads: "_system/<area>/<kind>/<id>".
QString systemPath(const QString &area, const QString &kind, const QString &id);

const Caller &serverCaller();

std::optional<RemoteDocument> get(engine::Engine &engine, const QString &path);
std::vector<RemoteDocument> query(engine::Engine &engine, const QuerySpec &query);
CommitResult commit(engine::Engine &engine, std::vector<Write> writes);

Write setWrite(const QString &path, const QVariantMap &data, Precondition pre = {});
Write mergeWrite(const QString &path, const QVariantMap &data);
Write updateWrite(const QString &path, const QVariantMap &fields, Precondition pre = {});
Write deleteWrite(const QString &path, Precondition pre = {});

// Removes up to `limit` documents of the collection whose number `field` is at or below
// `nowMs` (spent-by-time records nobody came back for). Returns how many.
int removeExpired(engine::Engine &engine, const QString &collectionPath, const QString &field, qint64 nowMs,
                  int limit = 50);

// A query of one collection ("restaurants/x/staff") or of every collection with that id.
QuerySpec collectionQuery(const QString &collectionPath);
QuerySpec groupQuery(const QString &collectionId);

}  // namespace cloud::server_docs
