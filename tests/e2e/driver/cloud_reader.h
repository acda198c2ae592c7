#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>

namespace cloud {
class Firestore;
}

namespace e2e {

// Reads what the cloud server holds, over the network as a device would, signed in with an
// identity token the test mints with the server's signing secret (the owner's account).
class CloudReader {
public:
    CloudReader(QString url, QByteArray secret, QString uid);

    // The documents of a collection (path relative to the restaurant's root), by id.
    QList<QPair<QString, QVariantMap>> documents(const QString &collection) const;
    // One document (path relative to the restaurant's root; empty: the root itself).
    QVariantMap document(const QString &path) const;

private:
    template <typename T>
    T read(const QString &what, const std::function<QCoro::Task<T>(cloud::Firestore &)> &ask) const;

    QString url_;
    QByteArray secret_;
    QString uid_;
};

}  // namespace e2e
