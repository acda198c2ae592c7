/*
 * Adapts the cloud client's functions, sign-in and storage clients to the interfaces the firebase
 * gateway works with. connectCloudServices builds one adapter per client, keeps ownership of them
 * and hands the gateway plain pointers. The adapters forward their arguments, and only the
 * identity adapter translates failures, turning AuthFailure into cloud::Error.
 */
#include "core/firebase/services/client_services.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/storage_client.h"
#include "core/firebase/firebase_service.h"

namespace firebase {

namespace {

// Joins code and text into one message: code "expired" with message "sign in again" gives
// "expired: sign in again".
cloud::Error unauthenticated(const cloud::auth::AuthFailure &failure) {
    return cloud::Error(cloud::ErrorCode::Unauthenticated, failure.code() + QStringLiteral(": ") + failure.message());
}

struct Connected {
    std::unique_ptr<ClientFunctions> functions;
    std::unique_ptr<ClientIdentity> identity;
    std::unique_ptr<ClientFileStorage> storage;
};

}  // namespace

// The timeout is passed on as given, unset included, and errors of the client reach the caller
// unchanged.
QCoro::Task<QVariantMap> ClientFunctions::call(QString name, QVariantMap data, std::optional<int64_t> callTimeoutMs) {
    auto calling = client_->call(std::move(name), std::move(data), callTimeoutMs);
    co_return co_await calling;
}

QCoro::Task<> ClientIdentity::refreshIdToken() {
    try {
        // The await has to stay inside the try: a refusal is thrown when the task is resumed, not
        // necessarily when it is created. The token itself is dropped, as callers only need the
        // refresh.
        auto refreshing = auth_->getIdToken(true);
        co_await refreshing;
    } catch (const cloud::auth::AuthFailure &failure) {
        throw unauthenticated(failure);
    }
}

QCoro::Task<QVariantMap> ClientIdentity::idTokenClaims() {
    try {
        auto reading = auth_->getIdTokenClaims(false);
        // Returning the awaited value, not the task, keeps the failure within reach of the catch
        // below.
        co_return co_await reading;
    } catch (const cloud::auth::AuthFailure &failure) {
        throw unauthenticated(failure);
    }
}

QCoro::Task<QString> ClientFileStorage::upload(QString objectPath, QString localFile, QString contentType,
                                               QMap<QString, QString> metadata) {
    auto uploading = storage_->uploadFile(std::move(objectPath), std::move(localFile), std::move(contentType),
                                          std::move(metadata));
    const cloud::StoredFile stored = co_await uploading;
    // Callers get just the download address; the rest of the stored file's description is
    // discarded.
    co_return stored.downloadUrl;
}

QCoro::Task<> ClientFileStorage::remove(QString objectPath) {
    auto removing = storage_->remove(std::move(objectPath));
    co_await removing;
}

void connectCloudServices(std::shared_ptr<cloud::FunctionsClient> functions, std::shared_ptr<cloud::AuthClient> auth,
                          std::shared_ptr<cloud::StorageClient> storage) {
    // Kept to the end of the process: the gateway holds plain pointers to them.
    static Connected connected;
    // A null client gives a null adapter, and the setters below pass that null on, so a later call
    // without a client also withdraws the earlier adapter from the gateway.
    connected.functions = functions ? std::make_unique<ClientFunctions>(std::move(functions)) : nullptr;
    connected.identity = auth ? std::make_unique<ClientIdentity>(std::move(auth)) : nullptr;
    connected.storage = storage ? std::make_unique<ClientFileStorage>(std::move(storage)) : nullptr;
    FirebaseService::setFunctions(connected.functions.get());
    FirebaseService::setIdentity(connected.identity.get());
    FirebaseService::setFileStorage(connected.storage.get());
}

}  // namespace firebase
