#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The run's memory of which local picture files exist, so menu tiles never wait for the
// file system after the first question about a path. Answers are never refreshed: a file
// created or deleted later keeps its first answer until the next start.
class FileExistsCache {
public:
    // Answers whether a file exists; may run on a worker thread. Throwing counts as "no".
    using Checker = std::function<bool(const QString &path)>;

    explicit FileExistsCache(Checker checker = {});

    // The one memory of the application.
    static FileExistsCache &shared();

    // From memory, else checked at once and remembered.
    bool exists(const QString &path);
    // Checks the paths one after another off the user-interface thread, skipping empty
    // ones and ones already remembered; completes when all are handled.
    QCoro::Task<void> prewarm(QStringList paths);

    bool remembers(const QString &path) const { return known_.contains(path); }

private:
    static bool check(const Checker &checker, const QString &path);

    Checker checker_;
    QHash<QString, bool> known_;
};
