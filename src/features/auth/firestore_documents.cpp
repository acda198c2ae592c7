/*
 * Reads and writes single documents by path, telling a missing document (none) from one that
 * exists.
 */
#include "features/auth/firestore_documents.h"

#include "cloud/value/field_value.h"

QCoro::Task<std::optional<QVariantMap>> FirestoreDocuments::getDocument(QString path) {
    auto reading = db_.doc(path).get();
    const cloud::DocumentSnapshot snapshot = co_await reading;
    if (!snapshot.exists()) co_return std::nullopt;
    co_return snapshot.data();
}

QCoro::Task<void> FirestoreDocuments::mergeDocument(QString path, QVariantMap fields, QStringList serverTimeKeys) {
    // A listed key replaces a field of the same name; merging then leaves the document's other
    // fields untouched.
    for (const QString &key : serverTimeKeys) fields.insert(key, cloud::FieldValue::serverTimestamp());
    auto writing = db_.doc(path).set(fields, cloud::SetOptions::merge());
    co_await writing;
}
