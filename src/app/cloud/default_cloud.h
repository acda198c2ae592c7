#pragma once

#include "cloud/client/firestore.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

namespace cloud {
class AuthClient;
class FunctionsClient;
class StorageClient;
}

// The cloud the application talks to. With no cloud address configured (the default), the
// cloud runs in this process over an SQLite file in the data folder's "cloud" folder: its
// documents, sign-in, files and functions, with the device's cache, queue of pending writes
// and kept sign-in beside them.
namespace default_cloud {

// Starts the cloud the device is configured for and makes it the application's: a
// zerbano-cloud server when ZERBANO_CLOUD_URL names one ("http://host:8765" or "https://..."),
// else the embedded cloud. Throws when it cannot.
QCoro::Task<void> startConfigured(QString dataFolder);

// Starts the embedded cloud and makes it the application's; throws when it cannot.
QCoro::Task<void> startEmbedded(QString dataFolder);

// Connects to the zerbano-cloud server at `base`; the device's cache, queue of pending writes
// and kept sign-in stay in the data folder's "cloud" folder.
QCoro::Task<void> startRemote(QUrl base, QString dataFolder);

// After two failed starts: every cloud call fails at once, naming `reason`, and nobody is
// signed in.
void markNotStarted(const QString &reason);

// The device's cloud client: one whose every call fails as unavailable until a start succeeded.
cloud::Firestore client();
// The device's sign-in, server functions and file storage; null while the cloud has not started.
std::shared_ptr<cloud::AuthClient> auth();
std::shared_ptr<cloud::FunctionsClient> functions();
std::shared_ptr<cloud::StorageClient> storage();

}  // namespace default_cloud
