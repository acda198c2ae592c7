#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace automation {

// Lets an end-to-end test drive the running application from outside, by the controls' object
// names: list the named controls (name, class, text, enabled, visible), click one, type into one,
// press a key, grab the window as PNG. One JSON object per line each way.
//
// It exists only when ZERBANO_AUTOMATION_SOCKET names a socket path whose folder belongs to this
// user and is closed to everyone else (mode 0700); the socket itself is made 0600 and a peer of
// another user is dropped. A normal run never opens it.
class AutomationEndpoint : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kVariable = "ZERBANO_AUTOMATION_SOCKET";

    // Null (and nothing opened) without the variable or when its folder is not private.
    static std::unique_ptr<AutomationEndpoint> openFromEnvironment();
    // Listens at `path`; null when the folder is not private or listening fails.
    static std::unique_ptr<AutomationEndpoint> open(const QString &path);
    ~AutomationEndpoint() override;

    QString path() const { return path_; }

private:
    AutomationEndpoint(QLocalServer *server, QString path);
    void accept();
    void serve(QLocalSocket *socket);

    QLocalServer *server_;
    QString path_;
};

}  // namespace automation
