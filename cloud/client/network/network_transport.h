#pragma once

#include "cloud/client/completion.h"
#include "cloud/client/transport.h"
#include "cloud/wire/wire_protocol.h"
#include "core/utils/clock.h"

#include <QObject>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

#include <map>
#include <optional>
#include <vector>

namespace cloud {

struct NetworkOptions {
    QUrl url;  // ws://127.0.0.1:8765 on loopback, wss://host:port otherwise
    // Waits between attempts: doubling from the first to the last, with a little spread (at most
    // a quarter more). The last stays short so a server that answers again is reached within
    // 2 s: bills saved offline reach the other devices at once, not after a long back-off.
    int reconnectMinMs = 250;
    int reconnectMaxMs = 1500;
    // A link that answers no ping for two intervals is taken as lost.
    int pingIntervalMs = 15000;
    // A call made while a connection attempt is under way waits for its outcome this long
    // at most, then fails as offline.
    int attemptWaitMs = 10000;
    // How long the first hello waits at most for a restored sign-in's token (awaitToken()).
    int tokenWaitMs = 5000;
    // For a server whose certificate is not in the system's store (a self-signed one).
    std::optional<QSslConfiguration> tls;
};

// The client's link to a zerbano-cloud server: connects, says hello with the signed-in
// user's token, and reconnects with back-off after a drop. While the link is down every call
// fails at once with unavailable and every listen ends with unavailable, which the client
// takes as "offline": it shows its cache, keeps its queue and listens again once back. A call
// made while an attempt is under way (at start, above all) is not offline yet: it waits for
// the welcome, or fails once the attempt fails or runs too long.
class NetworkTransport final : public QObject, public Transport {
public:
    explicit NetworkTransport(NetworkOptions options, QString token = {});
    ~NetworkTransport() override;

    // A sign-in restored from the device whose token is still being fetched: the link connects,
    // but its hello waits for the token (a non-empty setToken(), tokenWaitMs at most), so that what
    // the device asks at start goes out signed in and is not refused as signed out. Calls made
    // meanwhile wait as during any attempt. Before start().
    void awaitToken();
    // Starts connecting and keeps the link up until stop().
    void start();
    void stop();
    // The token the server knows this device by (empty: signed out). Sent at once when
    // online, so claims the server has just granted take effect.
    void setToken(QString token);
    // Cuts the link as a lost connection would (it reconnects by itself).
    void dropConnection();
    // The wait before the attempt after `failed` failed ones, without its spread.
    static qint64 reconnectWaitMs(int failed, const NetworkOptions &options);

    bool isOnline() const override { return state_ == State::Online; }
    // A sign-in kept on the device counts before its token comes: a write refused meanwhile
    // waits in the queue instead of failing as signed out.
    bool carriesSignIn() const override { return !token_.isEmpty() || signInKept_; }
    void setSignInKept(bool kept) { signInKept_ = kept; }
    void setConnectionHandler(std::function<void(bool)> handler) override { connectionHandler_ = std::move(handler); }
    QCoro::Task<RemoteDocument> getDocument(QString path) override;
    QCoro::Task<QueryResult> runQuery(QuerySpec query) override;
    QCoro::Task<qint64> count(QuerySpec query) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<QVariant> callFunction(QString name, QVariant data) override;
    qint64 listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) override;
    void unlisten(qint64 id) override;

private:
    enum class State { Stopped, Connecting, Greeting, Online, Waiting };
    struct Pending {
        std::function<void(const QCborValue &)> resolve;
        std::function<void(const Error &)> fail;
    };
    struct Listen {
        ChangeHandler onChange;
        ErrorHandler onError;
    };

    template <typename T>
    QCoro::Task<T> request(const QString &kind, QCborValue body, std::function<T(const QCborValue &)> read);
    bool send(const wire::Message &m);
    void connectNow();
    void sayHello();
    void endTokenWait();
    void sendToken();
    void onConnected();
    void onMessage(const QByteArray &bytes);
    void onDisconnected();
    void lose(const QString &why);
    void scheduleReconnect();
    void schedulePing();
    void announce(bool online);
    void cancelTimers();
    // Calls held during an attempt go out (online) or fail as offline.
    void releaseHeld(bool online);

    NetworkOptions options_;
    QString token_;
    bool signInKept_ = false;
    QString greetedWith_;  // the token the server last heard
    QWebSocket socket_;
    State state_ = State::Stopped;
    int attempts_ = 0;
    Clock::TimerId reconnectTimer_ = 0;
    Clock::TimerId pingTimer_ = 0;
    bool tokenAwaited_ = false;
    bool helloHeld_ = false;  // connected, the hello waiting for the token
    Clock::TimerId tokenTimer_ = 0;
    int64_t lastHeardMs_ = 0;
    QString lastRefusal_;
    std::function<void(bool)> connectionHandler_;
    qint64 nextRequest_ = 1;
    std::map<qint64, Pending> pending_;
    std::vector<std::function<void(bool online)>> held_;
    Clock::TimerId heldTimer_ = 0;
    qint64 nextListen_ = 1;
    std::map<qint64, Listen> listens_;
};

}  // namespace cloud
