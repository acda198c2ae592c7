/*
 * Each operation builds a request with a percent-encoded path and passes it to send, which adds
 * the user's identity token, waits for the answer and throws unless the status is 200. Uploads
 * write to /storage/o/, where removal also goes, while descriptions and download links are read
 * from /storage/meta/. Answers that describe a file are turned into a StoredFile by fileOf.
 */
#include "cloud/client/services/storage_client.h"

#include "cloud/auth/auth_failure.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace cloud {

namespace {

// Slashes are encoded too, so "a/b c" becomes "a%2Fb%20c" and the whole path stays one segment of
// the URL.
QString encoded(const QString &path) {
    return QString::fromLatin1(QUrl::toPercentEncoding(path));
}

// Never fails on an odd answer: a missing body or field, or one of the wrong type, leaves an empty
// text, a zero size or no metadata.
StoredFile fileOf(const web::Response &response) {
    const QJsonObject o = response.jsonBody().value_or(QJsonObject());
    QMap<QString, QString> metadata;
    const QJsonObject stored = o.value(QStringLiteral("metadata")).toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) metadata.insert(it.key(), it.value().toString());
    return StoredFile{o.value(QStringLiteral("path")).toString(), o.value(QStringLiteral("contentType")).toString(),
                      qint64(o.value(QStringLiteral("size")).toDouble()),
                      o.value(QStringLiteral("downloadUrl")).toString(), metadata};
}

}  // namespace

QCoro::Task<web::Response> StorageClient::send(web::Request request) {
    QString token;
    try {
        // Asked for anew on each request, since the auth client renews a token that is about to
        // run out.
        auto getting = auth_->getIdToken();
        token = co_await getting;
    } catch (const auth::AuthFailure &f) {
        // Being offline must stay distinct from being signed out: a network failure while renewing
        // the token becomes unavailable, and other sign-in failures become unauthenticated.
        const bool offline = f.code() == auth::codes::networkRequestFailed;
        throw Error(offline ? ErrorCode::Unavailable : ErrorCode::Unauthenticated, f.message());
    }
    request.headers.insert("authorization", "Bearer " + token.toLatin1());
    auto sending = web_->send(std::move(request), kTimeoutMs);
    web::Response response = co_await sending;
    if (response.status != 200) throw web::errorOf(response);
    co_return response;
}

QCoro::Task<StoredFile> StorageClient::upload(QString path, QByteArray bytes, QString contentType,
                                              QMap<QString, QString> metadata) {
    web::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/storage/o/") + encoded(path);
    request.headers.insert("content-type", contentType.toLatin1());
    if (!metadata.isEmpty()) {
        QJsonObject o;
        for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) o.insert(it.key(), it.value());
        // Compact form keeps the JSON on one line, as a header value cannot hold line breaks.
        request.headers.insert("x-zerbano-metadata", QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    request.body = std::move(bytes);
    auto sending = send(std::move(request));
    co_return fileOf(co_await sending);
}

QCoro::Task<StoredFile> StorageClient::uploadFile(QString path, QString localFile, QString contentType,
                                                  QMap<QString, QString> metadata) {
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrorCode::NotFound, QStringLiteral("no file at %1").arg(localFile));
    // The whole file is read into memory before sending, so its size counts against the device's
    // memory.
    auto uploading = upload(std::move(path), file.readAll(), std::move(contentType), std::move(metadata));
    co_return co_await uploading;
}

QCoro::Task<StoredFile> StorageClient::describe(QString path) {
    web::Request request;
    request.method = "GET";
    request.path = QStringLiteral("/storage/meta/") + encoded(path);
    auto sending = send(std::move(request));
    co_return fileOf(co_await sending);
}

QCoro::Task<void> StorageClient::remove(QString path) {
    web::Request request;
    request.method = "DELETE";
    request.path = QStringLiteral("/storage/o/") + encoded(path);
    auto sending = send(std::move(request));
    // The answer's body is not needed; a refusal has already been thrown by send.
    co_await sending;
}

QCoro::Task<QString> StorageClient::downloadUrl(QString path) {
    web::Request request;
    request.method = "GET";
    request.path = QStringLiteral("/storage/meta/") + encoded(path);
    auto sending = send(std::move(request));
    // Fetches the full description just for its link, which is empty when the answer has none.
    co_return fileOf(co_await sending).downloadUrl;
}

}  // namespace cloud
