#pragma once

#include "core/firebase/cloud_calls.h"
#include "core/firebase/cloud_store.h"

#include <memory>

namespace cloud {
class AuthClient;
class FunctionsClient;
class StorageClient;
}  // namespace cloud

namespace firebase {

// Server functions through the cloud client's functions client.
class ClientFunctions final : public CloudFunctions {
public:
    explicit ClientFunctions(std::shared_ptr<cloud::FunctionsClient> client) : client_(std::move(client)) {}
    QCoro::Task<QVariantMap> call(QString name, QVariantMap data, std::optional<int64_t> callTimeoutMs) override;

private:
    std::shared_ptr<cloud::FunctionsClient> client_;
};

// The signed-in user's token through the cloud client's sign-in. Sign-in refusals become
// cloud::Error(unauthenticated).
class ClientIdentity final : public CloudIdentity {
public:
    explicit ClientIdentity(std::shared_ptr<cloud::AuthClient> auth) : auth_(std::move(auth)) {}
    QCoro::Task<> refreshIdToken() override;
    QCoro::Task<QVariantMap> idTokenClaims() override;

private:
    std::shared_ptr<cloud::AuthClient> auth_;
};

// Uploads and deletions through the cloud client's storage client.
class ClientFileStorage final : public FileStorage {
public:
    explicit ClientFileStorage(std::shared_ptr<cloud::StorageClient> storage) : storage_(std::move(storage)) {}
    QCoro::Task<QString> upload(QString objectPath, QString localFile, QString contentType,
                                QMap<QString, QString> metadata = {}) override;
    QCoro::Task<> remove(QString objectPath) override;

private:
    std::shared_ptr<cloud::StorageClient> storage_;
};

// Start-up: makes these the gateway's server functions, token and file storage for the rest
// of the run (a later call replaces them).
void connectCloudServices(std::shared_ptr<cloud::FunctionsClient> functions, std::shared_ptr<cloud::AuthClient> auth,
                          std::shared_ptr<cloud::StorageClient> storage);

}  // namespace firebase
