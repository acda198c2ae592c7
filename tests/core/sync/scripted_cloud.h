#pragma once

#include "cloud/value/error.h"
#include "core/firebase/cloud_store.h"

#include <memory>
#include <vector>

namespace scripted {

// A document of this restaurant's expenses as a listener delivers it.
inline firebase::DocSnapshot doc(const QString &id, QVariantMap data, bool pending = false) {
    firebase::DocSnapshot d;
    d.id = id;
    d.path = "restaurants/u1/expenses/" + id;
    d.exists = true;
    d.data = std::move(data);
    d.hasPendingWrites = pending;
    return d;
}

}  // namespace scripted

// A cloud whose collection listeners the test drives: it hands each list or error to the
// listeners still subscribed, and counts the subscriptions.
class ScriptedCloud final : public firebase::CloudStore {
public:
    QCoro::Task<> commit(std::vector<cloud::Write>) override { co_return; }
    QCoro::Task<firebase::DocSnapshot> get(QString) override { co_return firebase::DocSnapshot(); }
    state::Subscription listenDocument(QString, firebase::DocumentListener, firebase::ListenErrorHandler) override {
        return {};
    }
    state::Subscription listenCollection(QString path, firebase::CollectionListener onSnapshot,
                                         firebase::ListenErrorHandler onError) override {
        auto listener = std::make_shared<Listener>(Listener{path, std::move(onSnapshot), std::move(onError)});
        listeners.push_back(listener);
        return state::Subscription([listener] { listener->active = false; });
    }
    std::optional<QString> currentUserId() override { return std::nullopt; }

    void deliver(const std::vector<firebase::DocSnapshot> &docs) {
        for (const auto &l : liveListeners()) l->onSnapshot(docs);
    }
    // Every live listener gets the error and ends.
    void fail(const QString &message) {
        for (const auto &l : liveListeners()) {
            l->active = false;
            l->onError(std::make_exception_ptr(cloud::Error(cloud::ErrorCode::Unavailable, message)));
        }
    }
    std::size_t live() const { return liveListeners().size(); }

    struct Listener {
        QString path;
        firebase::CollectionListener onSnapshot;
        firebase::ListenErrorHandler onError;
        bool active = true;
    };
    std::vector<std::shared_ptr<Listener>> listeners;  // every subscription ever made

private:
    std::vector<std::shared_ptr<Listener>> liveListeners() const {
        std::vector<std::shared_ptr<Listener>> out;
        for (const auto &l : listeners)
            if (l->active) out.push_back(l);
        return out;
    }
};
