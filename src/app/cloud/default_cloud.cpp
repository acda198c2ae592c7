/*
 * Starts the application's cloud connection, over the network to a server or over an engine in
 * this process, and hands its parts to the rest of the application. Both ways fill an Embedded
 * record step by step, set the Firestore instance and end in install, which adds the functions and
 * storage clients and publishes the record. Until a record is published, auth, functions and
 * storage answer null. A start that throws before install publishes no record.
 */
#include "app/cloud/default_cloud.h"

#include "app/cloud/download_listener.h"
#include "cloud/auth/sms_sender.h"
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/in_process_sign_in.h"
#include "cloud/client/services/network_sign_in.h"
#include "cloud/client/services/storage_client.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/functions/cloud_services.h"
#include "cloud/server/server_settings.h"
#include "cloud/server/store_guard.h"
#include "core/utils/log.h"

#include <QDir>
#include <QProcessEnvironment>

namespace default_cloud {

namespace {

// Everything of the running embedded cloud; kept to the end of the process.
struct Embedded {
    // Declared before the services, which are built on *engine: if a start throws halfway, members
    // are destroyed in reverse order and the engine goes after them.
    std::shared_ptr<cloud::engine::Engine> engine;  // null when the cloud is a server
    std::unique_ptr<DownloadListener> downloads;    // the embedded cloud's download links
    std::unique_ptr<cloud::functions::CloudServices> services;
    std::shared_ptr<cloud::Transport> link;
    std::shared_ptr<cloud::WebLink> web;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::FunctionsClient> functions;
    std::shared_ptr<cloud::StorageClient> storage;
};

// Development mode (no SMS program): the code goes to the console as the server prints it,
// and to the log file, so that a newcomer without a console still finds it.
class DevelopmentSms final : public cloud::auth::SmsSender {
public:
    QCoro::Task<void> send(QString phoneNumber, QString code) override {
        auto printing = console_.send(phoneNumber, code);
        co_await printing;
        logLine(QStringLiteral("[Auth] development mode: sign-in code for %1 is %2").arg(phoneNumber, code));
    }

private:
    cloud::auth::ConsoleSmsSender console_;
};

// Returned by reference so that install can set it. The pointer is a plain one that nothing
// deletes, so the published cloud is not torn down by static destructors at exit.
Embedded *&current() {
    static Embedded *embedded = nullptr;
    return embedded;
}

// mkpath also succeeds when the folder is already there, so a later start passes the same way as
// the first.
QString cloudFolder(const QString &dataFolder) {
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("cloud"));
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the cloud folder");
    return folder;
}

// The caller must have set link, web and auth, since the two clients made here are built from
// them. The record is published last, so the accessors do not see it half filled.
void install(std::unique_ptr<Embedded> embedded) {
    embedded->functions = std::make_shared<cloud::FunctionsClient>(embedded->link, embedded->web);
    embedded->storage = std::make_shared<cloud::StorageClient>(embedded->web, embedded->auth);
    current() = embedded.release();
}

}  // namespace

QCoro::Task<void> startConfigured(QString dataFolder) {
    // An unset, empty or blank variable gives an empty string here and selects the embedded cloud.
    const QString url = qEnvironmentVariable("ZERBANO_CLOUD_URL").trimmed();
    if (url.isEmpty()) {
        auto embedded = startEmbedded(std::move(dataFolder));
        co_await embedded;
        co_return;
    }
    // Checked before any folder or connection is made. A bare "host:8765" is refused too, because
    // QUrl reads "host" as its scheme.
    const QUrl base(url);
    if (!base.isValid() || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")))
        throw std::runtime_error("ZERBANO_CLOUD_URL must be an http or https address");
    auto remote = startRemote(base, std::move(dataFolder));
    co_await remote;
}

QCoro::Task<void> startRemote(QUrl base, QString dataFolder) {
    const QString folder = cloudFolder(dataFolder);
    cloud::NetworkOptions options;
    QUrl socketUrl = base;
    // Only the scheme changes for the document link, while host, port and path stay: https on port
    // 8765 becomes wss on port 8765, and http becomes ws. The web link below keeps the base as
    // given.
    socketUrl.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    options.url = socketUrl;
    auto network = std::make_shared<cloud::NetworkTransport>(options);

    auto embedded = std::make_unique<Embedded>();
    embedded->link = network;
    embedded->web = std::make_shared<cloud::HttpWebLink>(base);
    embedded->auth = cloud::AuthClient::create(embedded->web, QDir(folder).filePath(QStringLiteral("auth.json")));
    cloud::followSignIn(*embedded->auth, network);
    cloud::Firestore::setInstance(cloud::Firestore::connect(network, folder));
    // Started only after the sign-in and the Firestore client are tied to the transport, so both
    // are in place when it begins to work.
    network->start();
    install(std::move(embedded));
    co_return;
}

QCoro::Task<void> startEmbedded(QString dataFolder) {
    const QString folder = cloudFolder(dataFolder);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    auto embedded = std::make_unique<Embedded>();
    // Refused like the server's store when damaged, missing or emptied: never served short.
    const QString engineFile = QDir(folder).filePath(QStringLiteral("engine.sqlite"));
    // The SQLite file is opened inside the callback, which leaves openGuarded to decide when that
    // happens. Whatever it throws ends the start.
    embedded->engine = std::make_shared<cloud::engine::Engine>(
        cloud::server::openGuarded({folder, engineFile, cloud::server::newStoreAsked(env)},
                                   [&] { return std::make_unique<cloud::engine::SqliteStorage>(engineFile); }));
    // The download links must name a port that answers: listen first, then hand out links.
    embedded->downloads = std::make_unique<DownloadListener>();
    embedded->downloads->start(QDir(folder).filePath(QStringLiteral("download_port")));
    cloud::server::ServerSettings secretPlace;
    secretPlace.secretFile = QDir(folder).filePath(QStringLiteral("token_secret"));
    auto settings =
        cloud::functions::ServicesSettings::fromEnvironment(env, folder, embedded->downloads->baseUrl().toString());
    std::shared_ptr<cloud::auth::SmsSender> sms;
    // Looked at before the settings are moved into the services below. With an SMS program
    // configured, sms stays null and the services have only the settings to go by.
    if (settings.smsProgram.isEmpty()) sms = std::make_shared<DevelopmentSms>();
    embedded->services = std::make_unique<cloud::functions::CloudServices>(
        *embedded->engine, cloud::server::loadSigningSecret(secretPlace, env), std::move(settings), std::move(sms));
    // The services need the listener's address and the listener needs the services' handler, so
    // the listener starts first and gets its handler here, once the services exist.
    embedded->downloads->serve(embedded->services->handler());

    auto link = std::make_shared<cloud::InProcessTransport>(embedded->engine);
    embedded->link = link;
    // Calls made inside the process and downloads over the port both end in the services' handler,
    // so the two ways share one set of answers.
    embedded->web = std::make_shared<cloud::InProcessWebLink>(embedded->services->handler());
    embedded->auth = cloud::AuthClient::create(embedded->web, QDir(folder).filePath(QStringLiteral("auth.json")));
    // The auth service runs in this process, so its own tokens can be passed along. The remote
    // start has no such object and follows the sign-in without it.
    cloud::followSignIn(*embedded->auth, link, embedded->services->auth().tokens());
    cloud::Firestore::setInstance(cloud::Firestore::connect(link, folder));
    install(std::move(embedded));
    co_return;
}

// Replaces only the Firestore instance. No record is published here, so when no start has
// succeeded the other accessors go on answering null.
void markNotStarted(const QString &reason) {
    cloud::Firestore::setInstance(cloud::Firestore::notStarted(reason));
}

std::shared_ptr<cloud::AuthClient> auth() {
    return current() ? current()->auth : nullptr;
}

cloud::Firestore client() {
    return cloud::Firestore::instance();
}

std::shared_ptr<cloud::FunctionsClient> functions() {
    return current() ? current()->functions : nullptr;
}

std::shared_ptr<cloud::StorageClient> storage() {
    return current() ? current()->storage : nullptr;
}

}  // namespace default_cloud
