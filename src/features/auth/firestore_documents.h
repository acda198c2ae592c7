/*
 * Adapts a cloud store handle to the session's document interface, so session code depends on
 * CloudDocuments alone; the handle is kept for the object's whole life.
 */
#pragma once

#include "cloud/client/firestore.h"
#include "features/auth/session_services.h"

#include <utility>

// The session's documents in the device's cloud store.
class FirestoreDocuments final : public CloudDocuments {
public:
    explicit FirestoreDocuments(cloud::Firestore db) : db_(std::move(db)) {}

    QCoro::Task<std::optional<QVariantMap>> getDocument(QString path) override;
    QCoro::Task<void> mergeDocument(QString path, QVariantMap fields, QStringList serverTimeKeys) override;

private:
    cloud::Firestore db_;
};
