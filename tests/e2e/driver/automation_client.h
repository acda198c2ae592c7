#pragma once

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

namespace e2e {

// One connection to an application's automation endpoint: a JSON request, its JSON answer.
class AutomationClient {
public:
    // Tries until the endpoint answers or `ms` have passed.
    bool connectTo(const QString &path, int ms);
    void disconnect();
    bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    // The answer, or a DriverError when the application does not answer within `ms`.
    QJsonObject request(const QJsonObject &request, int ms = 15000);
    // The two halves of a request, for requests to several applications that leave together.
    void send(const QJsonObject &request);
    QJsonObject receive(const QString &op, int ms = 15000);

private:
    QLocalSocket socket_;
    QByteArray pending_;
};

}  // namespace e2e
