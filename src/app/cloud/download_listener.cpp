/*
 * Runs a loopback HTTP listener that tries to keep its port across restarts and passes file
 * downloads to a handler given later. start settles the port, baseUrl builds the link base from
 * it, and a request that handleRequest declines by returning false goes on to missingHandler.
 */
#include "app/cloud/download_listener.h"

#include "cloud/functions/http_bridge.h"

#include "core/utils/log.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSaveFile>

#include <stdexcept>

namespace default_cloud {

void DownloadListener::start(const QString &portFile) {
    QFile kept(portFile);
    bool known = false;
    const uint last = kept.open(QIODevice::ReadOnly) ? QString::fromLatin1(kept.readAll()).trimmed().toUInt(&known) : 0;
    kept.close();
    // A port of 0 means not listening yet, so each failed try leads to the next: the kept port,
    // then one the system picks. The range check matters because the cast would turn 70000 into
    // 4464.
    if (known && last > 0 && last <= 65535) port_ = listen(QHostAddress::LocalHost, quint16(last));
    if (port_ == 0) port_ = listen(QHostAddress::LocalHost, 0);
    if (port_ == 0) throw std::runtime_error("cannot listen for file downloads on 127.0.0.1");
    if (port_ == last) return;
    // A failed save does not stop the start: the port works for this run, but the next start
    // cannot count on finding it in the file.
    QSaveFile save(portFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(QByteArray::number(port_)) < 0 || !save.commit())
        logLine(QStringLiteral("[cloud] could not keep the download port in %1").arg(portFile));
}

QUrl DownloadListener::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    return url;
}

bool DownloadListener::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    if (request.method() != QHttpServerRequest::Method::Get ||
        !request.url().path().startsWith(QLatin1String("/storage/o/")))
        return false;
    if (!handler_) {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::ServiceUnavailable);
        return true;
    }
    cloud::functions::serveHttp(handler_, request, makeResponder(request, socket));
    return true;
}

void DownloadListener::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace default_cloud
