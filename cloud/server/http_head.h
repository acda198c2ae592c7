#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace cloud::server {

// One HTTP request's head (the bytes before its blank line), split into its request line and fields.
struct HttpHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;  // "HTTP/1.1"
    // The request line has its three parts and every field line a name and a colon.
    bool wellFormed = true;
    QList<QPair<QByteArray, QByteArray>> fields;  // names in lower case, values trimmed

    static HttpHead parse(const QByteArray &head);
    // The field's value (the first of its name), or empty.
    QByteArray value(const QByteArray &lowerName) const;
    // Whether the comma-separated field holds `token` (case-insensitive), as "Connection: keep-alive, Upgrade".
    bool hasToken(const QByteArray &lowerName, const QByteArray &lowerToken) const;
    // A GET asking to become a WebSocket.
    bool asksForWebSocket() const;
};

}  // namespace cloud::server
