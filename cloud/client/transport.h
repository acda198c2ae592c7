#pragma once

#include "cloud/model/protocol.h"
#include "cloud/value/error.h"

#include <QCoroTask>
#include <QVariant>

#include <functional>

namespace cloud {

// The client's link to the cloud engine: in-process now, over the network later. Answers
// and events arrive on the event loop, never inside the call that asked for them. Calls fail
// with unavailable at once while the link is down.
class Transport {
public:
    using ChangeHandler = std::function<void(const TargetChange &change)>;
    using ErrorHandler = std::function<void(const Error &error)>;

    virtual ~Transport() = default;

    virtual bool isOnline() const = 0;
    // Whether the link speaks for a signed-in account. A write refused for want of a sign-in
    // waits for a fresh token on a link that has one, and fails at once on one that has none.
    virtual bool carriesSignIn() const { return true; }
    // Called with false when the link goes down and true when it is back.
    virtual void setConnectionHandler(std::function<void(bool online)> handler) = 0;

    virtual QCoro::Task<RemoteDocument> getDocument(QString path) = 0;
    virtual QCoro::Task<QueryResult> runQuery(QuerySpec query) = 0;
    virtual QCoro::Task<qint64> count(QuerySpec query) = 0;
    virtual QCoro::Task<CommitResult> commit(CommitRequest request) = 0;
    virtual QCoro::Task<QVariant> callFunction(QString name, QVariant data) = 0;

    // Follows a target: the first change is a reset. The error handler is called at most
    // once and ends the listen; unavailable there means the link was lost.
    virtual qint64 listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) = 0;
    virtual void unlisten(qint64 id) = 0;
};

}  // namespace cloud
