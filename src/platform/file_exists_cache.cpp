/*
 * Keeps one yes or no for each path, asked at once through exists or ahead of time through
 * prewarm. The map has no lock: pool workers never touch it, they get copies of the checker and
 * path and answer through a promise.
 */
#include "platform/file_exists_cache.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

FileExistsCache::FileExistsCache(Checker checker)
    : checker_(checker ? std::move(checker) : Checker([](const QString &path) { return QFileInfo::exists(path); })) {}

FileExistsCache &FileExistsCache::shared() {
    static FileExistsCache cache;
    return cache;
}

bool FileExistsCache::check(const Checker &checker, const QString &path) {
    try {
        return checker(path);
    } catch (...) {
        // An exception leaving the pool task would end the program, so it becomes a plain "no".
        return false;
    }
}

bool FileExistsCache::exists(const QString &path) {
    if (auto it = known_.constFind(path); it != known_.constEnd()) return *it;
    const bool found = check(checker_, path);
    known_.insert(path, found);
    return found;
}

// The list is taken by value so that it stays alive in the coroutine frame across each co_await.
QCoro::Task<void> FileExistsCache::prewarm(QStringList paths) {
    for (const QString &path : paths) {
        if (path.isEmpty() || known_.contains(path)) continue;
        auto promise = std::make_shared<QPromise<bool>>();
        QFuture<bool> answer = promise->future();
        promise->start();
        QThreadPool::globalInstance()->start([checker = checker_, promise, path] {
            promise->addResult(check(checker, path));
            promise->finish();
        });
        // A tile may have asked meanwhile; this answer is stored over its own.
        known_.insert(path, co_await answer);
    }
}
