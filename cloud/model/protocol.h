#pragma once

#include "cloud/model/query_spec.h"
#include "cloud/model/write.h"
#include "cloud/value/timestamp.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace cloud {

// Who asks: the signed-in account (empty uid: nobody) with its token claims; `privileged`
// marks the server's own work (functions, triggers), which access rules let through.
struct Caller {
    QString uid;
    QVariantMap claims;
    bool privileged = false;
};

// A document as the server knows it. `version` is the commit counter of the document's root
// document (paths::rootDocumentOf) at its last change (or at its removal): it orders every state
// of one document, and the states of documents under one root document; versions under
// different root documents are not comparable.
struct RemoteDocument {
    QString path;
    bool exists = false;
    QVariantMap data;
    qint64 version = 0;
    Timestamp createTime;
    Timestamp updateTime;
};

// An all-or-nothing group of writes. A queued batch names its client and its number so
// that a batch sent again after a lost answer is applied once.
struct CommitRequest {
    std::vector<Write> writes;
    QString clientId;
    qint64 batchId = 0;
};

struct CommitResult {
    qint64 version = 0;  // under the root document of the commit's first write
    Timestamp commitTime;
    std::vector<RemoteDocument> documents;  // the written documents as they stand after the commit
};

struct QueryResult {
    std::vector<RemoteDocument> documents;  // in the query's order
    qint64 version = 0;                     // its root document's state the answer reflects (orderRoot)
};

// What a listener follows: one document, or a query.
struct ListenTarget {
    QString documentPath;
    std::optional<QuerySpec> query;
};

// One step of a listener's result set. `reset` replaces the whole set with `members`;
// otherwise `members` joined or changed and `departed` left (each with its new state,
// which may still exist when it merely stopped matching).
struct TargetChange {
    bool reset = false;
    std::vector<RemoteDocument> members;
    std::vector<RemoteDocument> departed;
    // The state of the target's root document (orderRoot) the result reflects; 0 for a target
    // under many root documents, whose documents each carry their own version.
    qint64 version = 0;
    // The form its documents are in for this listener's caller: "" whole, else the name of the
    // narrowed form (two changes of one version and form encode alike).
    QString view;
};

// The root document whose commits a target's (or a query's) results follow in order, or empty
// for one that spans many (a top-level collection, a collection group).
QString orderRoot(const QuerySpec &query);
QString orderRoot(const ListenTarget &target);

}  // namespace cloud
