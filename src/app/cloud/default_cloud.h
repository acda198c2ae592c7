#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace cloud {
class AuthClient;
}

// The cloud the application talks to. With no cloud address configured (the default), the
// cloud runs in this process over an SQLite file in the data folder's "cloud" folder: its
// documents, sign-in, files and functions, with the device's cache, queue of pending writes
// and kept sign-in beside them.
namespace default_cloud {

// Starts the embedded cloud and makes it the application's; throws when it cannot.
QCoro::Task<void> startEmbedded(QString dataFolder);

// After two failed starts: every cloud call fails at once, naming `reason`, and nobody is
// signed in.
void markNotStarted(const QString &reason);

// The device's sign-in; null while the cloud has not started.
std::shared_ptr<cloud::AuthClient> auth();

}  // namespace default_cloud
