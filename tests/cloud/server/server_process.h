#pragma once

#include "server_fixture.h"

#include <QProcess>
#include <QRegularExpression>

namespace server_testing {

// A device on the server at `port` (signed out without a token), online before it is returned.
inline NetDevice deviceOn(int port, const QString &token = {}) {
    NetDevice d;
    cloud::NetworkOptions options;
    options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    d.link = std::make_shared<cloud::NetworkTransport>(options, token);
    d.db = cloud::Firestore::connect(d.link);
    d.link->start();
    EXPECT_TRUE(waitUntil([&] { return d.link->isOnline(); })) << "the device never came online";
    return d;
}

#ifdef ZERBANO_CLOUD_EXECUTABLE

// The token secret the server processes of the tests share.
inline const QByteArray kProcessSecret = "two-servers-test-secret-0123456789";

// One zerbano-cloud process on a free loopback port (read from its first log line), over
// `storage` (empty: SQLite in a folder of its own), with any further options.
class ServerProcess {
public:
    explicit ServerProcess(const QString &storage, const QStringList &more = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZERBANO_CLOUD_SECRET", QString::fromLatin1(kProcessSecret));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"--listen", "127.0.0.1:0", "--data", dir_.path()};
        if (!storage.isEmpty()) args << "--storage" << storage;
        process_.start(ZERBANO_CLOUD_EXECUTABLE, args + more);
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        waitUntil(
            [&] {
                output_ += QString::fromUtf8(process_.readAll());
                const auto m = listening.match(output_);
                if (m.hasMatch()) port_ = m.captured(1).toInt();
                return port_ > 0 || process_.state() == QProcess::NotRunning;
            },
            20000);
    }
    ~ServerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    int port() const { return port_; }
    bool running() const { return process_.state() == QProcess::Running; }
    QString output() { return output_ += QString::fromUtf8(process_.readAll()); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString output_;
    int port_ = 0;
};

#endif

}  // namespace server_testing
