#include "driver/automation_client.h"

#include "driver/wait.h"

#include <QJsonDocument>

namespace e2e {

bool AutomationClient::connectTo(const QString &path, int ms) {
    return waitUntil(
        [&] {
            if (connected()) return true;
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
    if (!connected()) throw DriverError(QStringLiteral("the application's automation endpoint is not connected"));
    pending_.clear();
    socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const bool answered = waitUntil(
        [&] {
            pending_ += socket_.readAll();
            return pending_.endsWith('\n') || !connected();
        },
        ms);
    if (!pending_.endsWith('\n')) {
        throw DriverError(answered ? QStringLiteral("the application closed its automation endpoint")
                                   : QStringLiteral("the application did not answer \"%1\" within %2 ms")
                                         .arg(request.value("op").toString())
                                         .arg(ms));
    }
    const QJsonDocument answer = QJsonDocument::fromJson(pending_);
    pending_.clear();
    return answer.object();
}

}  // namespace e2e
