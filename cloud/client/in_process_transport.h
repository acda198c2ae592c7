#pragma once

#include "cloud/client/completion.h"
#include "cloud/client/transport.h"
#include "cloud/engine/engine.h"

#include <QObject>

#include <map>
#include <memory>

namespace cloud {

// A link to an engine in the same process, with switches for tests: take it offline, add
// latency to every answer and event, or cut it (answers in flight are lost).
class InProcessTransport final : public QObject, public Transport {
public:
    explicit InProcessTransport(std::shared_ptr<engine::Engine> engine, Caller caller = {});
    ~InProcessTransport() override;

    // Offline: calls fail at once with unavailable, answers in flight are lost, listens end.
    void setOnline(bool online);
    // Every answer and event arrives `ms` later on the injectable clock.
    void setLatencyMs(int ms) { latencyMs_ = ms; }
    // Loses every answer and event in flight; the link comes back at once.
    void dropConnection();
    void setCaller(Caller caller) { caller_ = std::move(caller); }
    const Caller &caller() const { return caller_; }

    bool isOnline() const override { return online_; }
    bool carriesSignIn() const override { return caller_.privileged || !caller_.uid.isEmpty(); }
    void setConnectionHandler(std::function<void(bool)> handler) override { connectionHandler_ = std::move(handler); }
    QCoro::Task<RemoteDocument> getDocument(QString path) override;
    QCoro::Task<QueryResult> runQuery(QuerySpec query) override;
    QCoro::Task<qint64> count(QuerySpec query) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<QVariant> callFunction(QString name, QVariant data) override;
    qint64 listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) override;
    void unlisten(qint64 id) override;

private:
    struct Listen {
        engine::ListenerId engineId = 0;
        ChangeHandler onChange;
        ErrorHandler onError;
    };

    template <typename T>
    QCoro::Task<T> call(std::function<T()> work);
    // Runs `fn` after the latency unless the link was cut in between.
    void deliver(std::function<void()> fn);
    void cutLink(const QString &why);
    void announce(bool online);

    std::shared_ptr<engine::Engine> engine_;
    Caller caller_;
    bool online_ = true;
    int latencyMs_ = 0;
    quint64 epoch_ = 0;
    std::function<void(bool)> connectionHandler_;
    qint64 nextListen_ = 1;
    std::map<qint64, Listen> listens_;
    quint64 nextCall_ = 1;
    std::map<quint64, std::function<void(const Error &)>> inFlight_;
};

}  // namespace cloud
