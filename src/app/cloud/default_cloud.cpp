#include "app/cloud/default_cloud.h"

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/in_process_sign_in.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/functions/cloud_services.h"
#include "cloud/server/server_settings.h"

#include <QDir>
#include <QProcessEnvironment>

namespace default_cloud {

namespace {

// Everything of the running embedded cloud; kept to the end of the process.
struct Embedded {
    std::shared_ptr<cloud::engine::Engine> engine;
    std::unique_ptr<cloud::functions::CloudServices> services;
    std::shared_ptr<cloud::AuthClient> auth;
};

Embedded *&current() {
    static Embedded *embedded = nullptr;
    return embedded;
}

}  // namespace

QCoro::Task<void> startEmbedded(QString dataFolder) {
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("cloud"));
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the cloud folder");
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    auto embedded = std::make_unique<Embedded>();
    embedded->engine = std::make_shared<cloud::engine::Engine>(
        std::make_unique<cloud::engine::SqliteStorage>(QDir(folder).filePath(QStringLiteral("engine.sqlite"))));
    cloud::server::ServerSettings secretPlace;
    secretPlace.secretFile = QDir(folder).filePath(QStringLiteral("token_secret"));
    embedded->services = std::make_unique<cloud::functions::CloudServices>(
        *embedded->engine, cloud::server::loadSigningSecret(secretPlace, env),
        cloud::functions::ServicesSettings::fromEnvironment(env, folder, QStringLiteral("http://127.0.0.1")));

    auto link = std::make_shared<cloud::InProcessTransport>(embedded->engine);
    auto web = std::make_shared<cloud::InProcessWebLink>(embedded->services->handler());
    embedded->auth = cloud::AuthClient::create(web, QDir(folder).filePath(QStringLiteral("auth.json")));
    cloud::followSignIn(*embedded->auth, link, embedded->services->auth().tokens());
    cloud::Firestore::setInstance(cloud::Firestore::connect(link, folder));
    current() = embedded.release();
    co_return;
}

void markNotStarted(const QString &reason) {
    cloud::Firestore::setInstance(cloud::Firestore::notStarted(reason));
}

std::shared_ptr<cloud::AuthClient> auth() {
    return current() ? current()->auth : nullptr;
}

}  // namespace default_cloud
