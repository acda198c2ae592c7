// zerbano-cloud: the cloud store every device of a restaurant shares.
#include "register_services.h"

#include "cloud/engine/access_rules.h"
#include "cloud/engine/order_access.h"
#include "cloud/engine/staff_standing.h"
#include "cloud/engine/postgres_storage.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/server_settings.h"
#include "cloud/server/store_guard.h"
#include "core/security/pin_hash.h"
#include "core/utils/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

// At file scope because a signal handler is given no context of its own. The handler writes to end
// 1 and the notifier reads end 0.
int signalPipe[2] = {-1, -1};

// Runs in the middle of whatever code the signal interrupted, so it may only make
// async-signal-safe calls: write() is one, while logging or app.quit() here could deadlock. The
// byte's value is irrelevant; its arrival wakes the event loop.
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &b, 1);
}

// SIGTERM and SIGINT end the event loop, so the server closes its connections and storage.
void quitOnSignals(QCoreApplication &app) {
    // Without a pair no handler is installed, so both signals keep their earlier action, by
    // default ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app]() {
        char b;
        // Takes the byte out of the socket; left there, it would keep the notifier firing.
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &b, 1);
        logLine(QStringLiteral("[cloud-server] stopping"));
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    using namespace cloud;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    try {
        bool wantsHelp = false;
        const server::ServerSettings settings = server::parseServerSettings(app.arguments(), env, &wantsHelp);
        if (wantsHelp) {
            std::fputs(server::serverHelpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        // Short PIN hashes are checked here with the pepper every device uses.
        if (const QString pepper = env.value(QStringLiteral("ZERBANO_PIN_PEPPER")); !pepper.isEmpty())
            PinHash::setPepper(pepper);
        // Comes before the storage opens: a signal during startup waits as a byte in the socket
        // and ends the loop as soon as app.exec() runs.
        quitOnSignals(app);
        auto engine = std::make_shared<engine::Engine>(server::openStorage(settings));
        auto standing = std::make_shared<engine::StaffStanding>(engine->storage());
        // The rule, the read view and the standing are set before server.start(), so no connection
        // is served without them. The rule and the engine share one standing object.
        engine->setAccessRule(engine::withStaffStanding(engine::restaurantAccessRule(), standing));
        engine->setReadView(engine::restaurantReadView(engine->storage()));
        engine->setStaffStanding(standing);
        server::ServerOptions options;
        options.staffStandingCheckMs = int(engine::StaffStanding::kRecheckMs);
        options.address = settings.address;
        options.port = settings.port;
        options.tls = server::loadTls(settings);
        options.maxPendingBytes = settings.maxUnsentBytes;
        options.trustedProxies = settings.trustedProxies;
        options.ioThreads = settings.ioThreads;
        options.waitingCommits =
            server::CommitAdmission::Bounds::forStore(!settings.storage.startsWith(QLatin1String("sqlite:")));
        // No verifier yet: the server falls back to its no-sign-in one until registerServices sets
        // the real one, before start() opens the port.
        server::CloudServer server(engine, nullptr, options);
        server::ServiceContext services{server, *engine, settings, server::loadSigningSecret(settings, env)};
        server::registerServices(services);
        server.start();
        // server.port() is the port actually bound: with a configured port of 0 the system picks
        // one, and settings.port would still say 0.
        logLine(QStringLiteral("[cloud-server] listening on %1:%2 (%3), storage %4")
                    .arg(settings.address.toString())
                    .arg(server.port())
                    .arg(options.tls ? QStringLiteral("TLS") : QStringLiteral("plain"),
                         settings.storage.startsWith(QLatin1String("sqlite:"))
                             ? settings.storage
                             : engine::PostgresAddress::parse(settings.storage).describe()));
        const int code = app.exec();
        // Reached once quit() ends the loop, while engine and services are still alive: running
        // work finishes, waiting work is dropped, then the sessions end.
        server.stop();
        return code;
    } catch (const server::StoreRefused &e) {
        logLine(QStringLiteral("[cloud-server] refusing to serve the store: %1").arg(e.message()));
        return server::kStoreRefusedExitCode;
    } catch (const Error &e) {
        logLine(QStringLiteral("[cloud-server] cannot start: %1").arg(e.toString()));
        return 1;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[cloud-server] stopped by an error: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
