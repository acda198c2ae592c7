#pragma once

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/web_link.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace cloud {

// A file as stored: its download link needs no sign-in.
struct StoredFile {
    QString path;
    QString contentType;
    qint64 size = 0;
    QString downloadUrl;
    QMap<QString, QString> metadata;
};

// Cloud file storage as the device uses it, signed in as the auth client's user. Failures
// throw cloud::Error (the server's code: permission-denied, not-found, invalid-argument...).
class StorageClient {
public:
    static constexpr qint64 kTimeoutMs = 120'000;

    StorageClient(std::shared_ptr<WebLink> web, std::shared_ptr<AuthClient> auth)
        : web_(std::move(web)), auth_(std::move(auth)) {}

    // Stores or replaces the file at `path`, with custom metadata (a few short texts).
    QCoro::Task<StoredFile> upload(QString path, QByteArray bytes, QString contentType,
                                   QMap<QString, QString> metadata = {});
    // The same from a local file; fails with not-found when there is no such file.
    QCoro::Task<StoredFile> uploadFile(QString path, QString localFile, QString contentType,
                                       QMap<QString, QString> metadata = {});
    // What is stored at `path`: type, size, link and metadata.
    QCoro::Task<StoredFile> describe(QString path);
    QCoro::Task<void> remove(QString path);
    QCoro::Task<QString> downloadUrl(QString path);

private:
    QCoro::Task<web::Response> send(web::Request request);

    std::shared_ptr<WebLink> web_;
    std::shared_ptr<AuthClient> auth_;
};

}  // namespace cloud
