/*
 * Exchanges newline-terminated JSON objects with the application over a socket, one answer per
 * request. send() and receive() share pending_, so they must run in that order.
 */
#include "driver/automation_client.h"

#include "driver/wait.h"

#include <QJsonDocument>

namespace e2e {

bool AutomationClient::connectTo(const QString &path, int ms) {
    return waitUntil(
        [&] {
            if (connected()) return true;
            // Resets a half-finished attempt, so every retry starts unconnected.
            socket_.abort();
            socket_.connectToServer(path);
            return socket_.waitForConnected(200);
        },
        ms);
}

void AutomationClient::disconnect() {
    socket_.abort();
    pending_.clear();
}

QJsonObject AutomationClient::request(const QJsonObject &request, int ms) {
    send(request);
    return receive(request.value("op").toString(), ms);
}

void AutomationClient::send(const QJsonObject &request) {
    if (!connected()) throw DriverError(QStringLiteral("the application's automation endpoint is not connected"));
    // Drops a partial answer left by a timed-out receive(), which would otherwise prefix the next
    // one.
    pending_.clear();
    socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket_.flush();
}

QJsonObject AutomationClient::receive(const QString &op, int ms) {
    const bool answered = waitUntil(
        [&] {
            pending_ += socket_.readAll();
            // Losing the connection also ends the wait, so a true result without a newline means
            // closed, not late.
            return pending_.endsWith('\n') || !connected();
        },
        ms);
    if (!pending_.endsWith('\n')) {
        throw DriverError(answered ? QStringLiteral("the application closed its automation endpoint")
                                   : QStringLiteral("the application did not answer \"%1\" within %2 ms").arg(op).arg(ms));
    }
    // Malformed JSON or a non-object yields an empty object, not an exception.
    const QJsonDocument answer = QJsonDocument::fromJson(pending_);
    pending_.clear();
    return answer.object();
}

}  // namespace e2e
