#pragma once

#include "cloud/functions/web.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace cloud {

// How a device reaches the cloud's HTTP side (sign-in, files, function endpoints).
// Fails with cloud::Error unavailable when the cloud cannot be reached, deadline-exceeded
// after `timeoutMs`; an answer of any status is returned as it is.
class WebLink {
public:
    virtual ~WebLink() = default;
    virtual QCoro::Task<web::Response> send(web::Request request, qint64 timeoutMs) = 0;
    // Whether an identity token may travel over this link (not in clear text to another machine).
    virtual bool carriesIdentity() const { return true; }
};

// The services in the same process (the embedded cloud).
class InProcessWebLink final : public WebLink {
public:
    explicit InProcessWebLink(web::Handler handler, QString address = QStringLiteral("in-process"))
        : handler_(std::move(handler)), address_(std::move(address)) {}
    QCoro::Task<web::Response> send(web::Request request, qint64 timeoutMs) override;
    // Offline: every request fails with unavailable.
    void setOnline(bool online) { online_ = online; }

private:
    web::Handler handler_;
    QString address_;
    bool online_ = true;
};

// A zerbano-cloud server at `base` ("http://127.0.0.1:8765").
class HttpWebLink final : public WebLink {
public:
    explicit HttpWebLink(QUrl base) : base_(std::move(base)) {}
    QCoro::Task<web::Response> send(web::Request request, qint64 timeoutMs) override;
    // https, or plain http to this machine only.
    bool carriesIdentity() const override;

private:
    QUrl base_;
    QNetworkAccessManager network_;
};

}  // namespace cloud
