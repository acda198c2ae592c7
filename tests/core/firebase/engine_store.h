#pragma once

#include "cloud/engine/engine.h"
#include "core/firebase/cloud_store.h"

#include <coroutine>
#include <map>
#include <memory>

// One device's view of an in-process cloud engine: two of these on one engine act as two
// devices. It can go offline (reads come from what it saw last, writes wait in a queue until
// it is back) and can break its live listeners, as a network would.
class EngineStore final : public firebase::CloudStore {
public:
    EngineStore(cloud::engine::Engine &engine, QString uid);
    ~EngineStore() override;

    QCoro::Task<> commit(std::vector<cloud::Write> writes) override;
    QCoro::Task<firebase::DocSnapshot> get(QString path) override;
    state::Subscription listenDocument(QString path, firebase::DocumentListener onSnapshot,
                                       firebase::ListenErrorHandler onError) override;
    state::Subscription listenCollection(QString path, firebase::CollectionListener onSnapshot,
                                         firebase::ListenErrorHandler onError) override;
    std::optional<QString> currentUserId() override;

    void setSignedInUid(std::optional<QString> uid) { uid_ = std::move(uid); }
    void setAccountThrows(bool fail) { accountThrows_ = fail; }
    // Offline: writes wait (and their tasks with them) until online again.
    void setOffline(bool offline);
    std::size_t queuedWrites() const { return queue_.size(); }
    // Every live listener gets `error` and ends.
    void breakListeners(const cloud::Error &error);
    std::size_t liveListeners() const { return listeners_.size(); }
    int commits() const { return commits_; }

private:
    struct Queued;
    struct QueueAwaiter;
    cloud::Caller caller() const;
    void apply(const std::vector<cloud::Write> &writes);
    state::Subscription track(cloud::engine::ListenerId id, firebase::ListenErrorHandler onError);

    cloud::engine::Engine &engine_;
    std::optional<QString> uid_;
    bool accountThrows_ = false;
    bool offline_ = false;
    int commits_ = 0;
    std::map<QString, firebase::DocSnapshot> cache_;
    std::vector<std::shared_ptr<Queued>> queue_;
    std::map<cloud::engine::ListenerId, firebase::ListenErrorHandler> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
