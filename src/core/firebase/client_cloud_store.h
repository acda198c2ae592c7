#pragma once

#include "cloud/client/firestore.h"
#include "core/firebase/cloud_store.h"

#include <functional>
#include <optional>

namespace firebase {

// The gateway's cloud store over the cloud client library (the application's store).
class ClientCloudStore final : public CloudStore {
public:
    // The signed-in account's user id; may throw cloud::Error when the cloud never started.
    using AccountReader = std::function<std::optional<QString>()>;

    // Without a client of its own it uses the application's store (cloud::Firestore::instance())
    // at every call, so a store set up later, or swapped by a test, is the one used.
    explicit ClientCloudStore(AccountReader account = {});
    ClientCloudStore(cloud::Firestore db, AccountReader account);

    QCoro::Task<> commit(std::vector<cloud::Write> writes) override;
    QCoro::Task<DocSnapshot> get(QString path) override;
    state::Subscription listenDocument(QString path, DocumentListener onSnapshot, ListenErrorHandler onError) override;
    state::Subscription listenCollection(QString path, CollectionListener onSnapshot,
                                         ListenErrorHandler onError) override;
    std::optional<QString> currentUserId() override;
    QCoro::Task<DocSnapshot> getFrom(QString path, ReadSource source) override;
    QCoro::Task<std::vector<DocSnapshot>> query(CollectionQuery query) override;

private:
    cloud::Firestore db() const;

    std::optional<cloud::Firestore> db_;
    AccountReader account_;
};

}  // namespace firebase
