/*
 * Runs the cloud server as a child process and finds out which port it listens on by reading its
 * console output. Each start writes a console file of its own, which start() polls and logs()
 * later joins. The data folder, the secret and, after the first start, the port stay the same for
 * the object's life, so a stop() followed by start() brings back the same server.
 */
#include "driver/cloud_server.h"

#include "driver/wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

namespace e2e {

namespace {

QString consoleFile(const QString &folder, int start) {
    return QDir(folder).filePath(QStringLiteral("console-%1.log").arg(start));
}

}  // namespace

// The secret is 32 hex digits, made once here, so tokens minted before a restart are still signed
// with the server's secret after it.
CloudServer::CloudServer(Options options)
    : options_(std::move(options)), secret_(QUuid::createUuid().toByteArray(QUuid::Id128)) {
    QDir().mkpath(QDir(options_.folder).filePath(QStringLiteral("data")));
}

CloudServer::~CloudServer() {
    stop();
}

void CloudServer::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZERBANO_TEST_PHONE_NUMBERS"), options_.testPhones);
    env.remove(QStringLiteral("ZERBANO_SMS_PROGRAM"));
    env.insert(QStringLiteral("ZERBANO_CLOUD_SECRET"), QString::fromLatin1(secret_));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A new file for each start: the search below must not find the "listening" line of an earlier
    // one.
    const QString console = consoleFile(options_.folder, ++starts_);
    process_.setStandardOutputFile(console);
    // The first start takes a free port; later starts come back on it, as a restarted server would.
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port_), QStringLiteral("--data"),
                     QDir(options_.folder).filePath(QStringLiteral("data")), QStringLiteral("--ordering-host"),
                     kOrderingHost};
    if (!options_.postgres.isEmpty()) args << QStringLiteral("--storage") << options_.postgres;
    process_.start(QStringLiteral(ZERBANO_CLOUD_EXECUTABLE), args);
    if (!process_.waitForStarted(10000))
        throw DriverError(QStringLiteral("zerbano-cloud did not start: ") + process_.errorString());
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch match;
    // The wait also ends when the process exits, so a server that fails at once is reported
    // without the full 20 seconds. That is why the match is checked again afterwards.
    const bool up = waitUntil(
        [&] {
            QFile f(console);
            if (f.open(QIODevice::ReadOnly)) match = listening.match(QString::fromUtf8(f.readAll()));
            return match.hasMatch() || !running();
        },
        20000);
    if (!up || !match.hasMatch()) {
        throw DriverError(QStringLiteral("zerbano-cloud is not listening: %1").arg(logs().right(2000)));
    }
    // Until this is set, port() is 0 and url() names no usable address.
    port_ = match.captured(1).toInt();
}

void CloudServer::stop() {
    // Makes a second stop() harmless, such as the destructor's after an explicit one.
    if (!running()) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString CloudServer::logs() const {
    QString all;
    for (int i = 1; i <= starts_; ++i) {
        QFile f(consoleFile(options_.folder, i));
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}

}  // namespace e2e
