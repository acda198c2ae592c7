#pragma once

#include "cloud/server/http_head.h"

#include <QByteArray>

namespace cloud::server {

// The server's answer to a WebSocket upgrade request: "101 Switching Protocols" with the key's
// proof, or a refusal (400, or 426 for another protocol version) after which the connection closes.
struct WebSocketHandshake {
    bool accepted = false;
    QByteArray answer;  // the whole HTTP response

    static WebSocketHandshake answerTo(const HttpHead &head);
    // What the server proves it read `key` with (Sec-WebSocket-Accept).
    static QByteArray acceptKey(const QByteArray &key);
};

}  // namespace cloud::server
