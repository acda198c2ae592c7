#pragma once

#include <QCoroTask>
#include <QString>

// The cloud the application talks to. With no cloud address configured (the default), the
// cloud engine runs in this process over an SQLite file in the data folder's "cloud" folder,
// with the client's cache and queue of pending writes beside it.
namespace cloud_start {

// Starts the embedded cloud and makes it the application's store; throws when it cannot.
QCoro::Task<void> startEmbedded(QString dataFolder);

// After two failed starts: every cloud call fails at once, naming `reason`.
void markNotStarted(const QString &reason);

}  // namespace cloud_start
