#pragma once

#include "cloud/functions/web.h"

#include <QAbstractHttpServer>
#include <QUrl>

namespace default_cloud {

// The embedded cloud's file downloads on a loopback port, so that the download links the
// storage hands out open in this process (receipts, menu images) as they would from a
// server. Only GET of "/storage/o/..." is served; everything else is answered 404, so
// nothing but a file's token-guarded bytes can be reached here.
class DownloadListener final : public QAbstractHttpServer {
public:
    DownloadListener() = default;

    // Listens on 127.0.0.1 at the port kept in `portFile` when it is still free (links handed
    // out before a restart keep working), else at a free one, which the file then keeps.
    // Throws when no port can be had.
    void start(const QString &portFile);
    // "http://127.0.0.1:<port>", the base of the download links (after start).
    QUrl baseUrl() const;
    // Where the downloads are answered; requests before this are answered 503.
    void serve(cloud::web::Handler handler) { handler_ = std::move(handler); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 port_ = 0;
    cloud::web::Handler handler_;
};

}  // namespace default_cloud
