#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace e2e {

// zerbano-cloud on 127.0.0.1: a fresh SQLite store in the run's folder, or a schema of its own
// on the private PostgreSQL server that scripts/test starts. Started again on the same port.
class CloudServer {
public:
    // The restaurant's own ordering site: the server names it, so every printed link carries it.
    static inline const QString kOrderingHost = QStringLiteral("order.spice-route.test");

    struct Options {
        QString folder;      // data folder and console logs
        QString postgres;    // empty: SQLite; else "postgresql://...?schema=..."
        QString testPhones;  // ZERBANO_TEST_PHONE_NUMBERS
    };

    explicit CloudServer(Options options);
    ~CloudServer();

    void start();
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int port() const { return port_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString logs() const;
    // The token-signing secret this run gave the server, so the test can read as the owner.
    const QByteArray &secret() const { return secret_; }

private:
    Options options_;
    QProcess process_;
    QByteArray secret_;
    int port_ = 0;
    int starts_ = 0;
};

}  // namespace e2e
