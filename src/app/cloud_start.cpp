/*
 * Opens the SQLite engine in the data folder and makes a Firestore client over it the shared
 * instance. Storage moves into the engine, the engine into the transport and the transport into
 * the client. The instance is set last, so a throw in an earlier step leaves the former one in
 * place.
 */
#include "app/cloud_start.h"

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/sqlite_storage.h"

#include <QDir>

namespace cloud_start {

QCoro::Task<void> startEmbedded(QString dataFolder) {
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("cloud"));
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the cloud folder");
    auto storage =
        std::make_unique<cloud::engine::SqliteStorage>(QDir(folder).filePath(QStringLiteral("engine.sqlite")));
    auto engine = std::make_shared<cloud::engine::Engine>(std::move(storage));
    auto transport = std::make_shared<cloud::InProcessTransport>(std::move(engine));
    cloud::Firestore::setInstance(cloud::Firestore::connect(std::move(transport), folder));
    co_return;
}

void markNotStarted(const QString &reason) {
    cloud::Firestore::setInstance(cloud::Firestore::notStarted(reason));
}

}  // namespace cloud_start
