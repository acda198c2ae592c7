/*
 * Builds the whole HTTP reply to an upgrade request from its parsed head: answerTo checks the
 * request, then returns either a refusal or the 101 with acceptKey's proof.
 */
#include "cloud/server/websocket_handshake.h"

#include <QCryptographicHash>

namespace cloud::server {

namespace {

QByteArray refusal(const char *status, const QByteArray &extra = {}) {
    return QByteArray("HTTP/1.1 ") + status + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

QByteArray WebSocketHandshake::acceptKey(const QByteArray &key) {
    // The key is hashed as the text the client sent, not as its decoded 16 bytes, followed by the
    // fixed GUID of RFC 6455.
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

WebSocketHandshake WebSocketHandshake::answerTo(const HttpHead &head) {
    const QByteArray key = head.value("sec-websocket-key");
    const bool wellFormed = head.asksForWebSocket() && head.hasToken("connection", "upgrade") &&
                            QByteArray::fromBase64(key).size() == 16 && !head.value("host").isEmpty();
    if (!wellFormed) return {false, refusal("400 Bad Request")};
    // Checked after the shape, so a malformed request gets 400 whatever its version.
    if (head.value("sec-websocket-version") != "13")
        return {false, refusal("426 Upgrade Required", "Sec-WebSocket-Version: 13\r\n")};
    // No subprotocol and no extension is offered back: frames go as they are.
    return {true,
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
                acceptKey(key) + "\r\n\r\n"};
}

}  // namespace cloud::server
