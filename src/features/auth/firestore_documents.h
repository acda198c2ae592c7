#pragma once

#include "features/auth/session_services.h"

// The session's documents in the application's cloud store.
class FirestoreDocuments final : public CloudDocuments {
public:
    QCoro::Task<std::optional<QVariantMap>> getDocument(QString path) override;
    QCoro::Task<void> mergeDocument(QString path, QVariantMap fields, QStringList serverTimeKeys) override;
};
