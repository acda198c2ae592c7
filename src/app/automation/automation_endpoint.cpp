/*
 * Serves JSON requests over a local socket. Opening checks the folder and whatever already lies at
 * the path, then listens; each accepted connection gets its own read handler, which passes every
 * complete line to runCommand() and writes one line back. Connections share no request state, and
 * everything runs through Qt signals, so an event loop must be running.
 */
#include "app/automation/automation_endpoint.h"

#include "app/automation/automation_commands.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace automation {
namespace {

// Buffered requests beyond this are a misbehaving peer, not a test.
constexpr qint64 kMaxRequestBytes = 1 << 20;

void log(const QString &text) {
    logLine(QStringLiteral("[Automation] ") + text);
}

// The socket's folder belongs to this user and no one else may enter it.
bool folderIsPrivate(const QString &folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // The mask 077 picks out the group and other bits: 0700 leaves 0 and passes, while 0750 leaves
    // 050 and is refused.
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool peerIsThisUser(QLocalSocket *socket) {
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    // The kernel supplies these credentials, not the peer; if they can't be read, the peer counts
    // as another user.
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;  // the folder's mode already keeps other users out
#endif
}

}  // namespace

std::unique_ptr<AutomationEndpoint> AutomationEndpoint::openFromEnvironment() {
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty()) return nullptr;
    return open(path);
}

std::unique_ptr<AutomationEndpoint> AutomationEndpoint::open(const QString &path) {
    const QFileInfo info(path);
    if (!info.isAbsolute() || !folderIsPrivate(info.absolutePath())) {
        log(QStringLiteral("not opened: %1 must be an absolute path in a folder only this user can enter").arg(path));
        return nullptr;
    }
    // Only a socket left by an earlier run is replaced; any other file at the path is kept.
    struct stat existing {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it points to a
    // socket.
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
        log(QStringLiteral("not opened: %1 exists and is not a socket").arg(path));
        return nullptr;
    }
    QLocalServer::removeServer(path);
    auto *server = new QLocalServer;
    // Must be set before listen(), which applies the options as it creates the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        log(QStringLiteral("not opened: %1").arg(server->errorString()));
        delete server;
        return nullptr;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    log(QStringLiteral("listening at %1").arg(path));
    return std::unique_ptr<AutomationEndpoint>(new AutomationEndpoint(server, path));
}

AutomationEndpoint::AutomationEndpoint(QLocalServer *server, QString path) : server_(server), path_(std::move(path)) {
    // Qt ownership: the server is deleted along with the endpoint.
    server_->setParent(this);
    connect(server_, &QLocalServer::newConnection, this, &AutomationEndpoint::accept);
}

AutomationEndpoint::~AutomationEndpoint() {
    server_->close();
}

void AutomationEndpoint::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            log(QStringLiteral("dropped a peer of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void AutomationEndpoint::serve(QLocalSocket *socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        // A line that has arrived only in part stays buffered until its newline comes.
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            QJsonParseError parseError;
            const QJsonDocument request = QJsonDocument::fromJson(line, &parseError);
            QJsonObject answer;
            try {
                // Text that fails to parse gives a null document, so it takes the same error
                // branch as an array.
                answer = request.isObject()
                             ? runCommand(request.object())
                             : QJsonObject{{"ok", false}, {"error", QStringLiteral("not a JSON object")}};
            } catch (const std::exception &e) {
                answer = QJsonObject{{"ok", false}, {"error", utils::errorText(e)}};
            }
            // Compact output has no line breaks of its own, so the newline marks the end of the
            // answer.
            socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        }
        // Complete lines are consumed by now, so this measures only an unfinished one; exactly
        // 1048576 bytes is still allowed.
        if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
    });
}

}  // namespace automation
