/*
 * Brings the application up as a chain of awaited steps. An exception from the local store or the
 * region step leaves the coroutine and ends the start, whereas a cloud failure is turned into
 * text, logged and reduced to a bool that the root view receives. Each cloud attempt has its own
 * time limit, so two stalled attempts hold the start back by about 60 s.
 */
#include "app/startup.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace {

// The error text of one bounded try, or none when the cloud started.
QCoro::Task<std::optional<QString>> tryStartCloud(const std::function<QCoro::Task<void>()> &startCloud) {
    try {
        auto bounded = async::withTimeout(startCloud(), kCloudStartTimeoutMs);
        // A false result means the limit ran out first; with 30'000 ms the text below reads "timed
        // out after 30 s".
        if (co_await bounded) co_return std::nullopt;
        co_return QStringLiteral("timed out after %1 s").arg(kCloudStartTimeoutMs / 1000);
    } catch (const std::exception &e) {
        co_return utils::errorText(e);
    } catch (...) {
        co_return QStringLiteral("unknown error");
    }
}

}  // namespace

QCoro::Task<bool> startCloudWithRetry(std::function<QCoro::Task<void>()> startCloud) {
    auto first = tryStartCloud(startCloud);
    auto error = co_await first;
    if (!error) co_return true;
    logLine(QStringLiteral("Firebase init failed/stalled (%1) — retrying once").arg(*error));
    auto second = tryStartCloud(startCloud);
    error = co_await second;
    if (!error) co_return true;
    logLine(QStringLiteral("Firebase init failed twice (%1) — starting anyway").arg(*error));
    co_return false;
}

QStringList menuPicturePaths(const std::vector<std::shared_ptr<MenuItem>> &items) {
    QStringList paths;
    for (const auto &item : items) {
        // A null item yields an empty optional; the reference extends that temporary's life to the
        // end of the loop pass.
        const std::optional<QString> &path = item ? item->imagePath : std::nullopt;
        if (!path || path->isEmpty() || path->startsWith(QLatin1String("http"))) continue;
        paths.append(*path);
    }
    return paths;
}

QCoro::Task<bool> runStartup(StartupSteps steps) {
    auto store = steps.openLocalStore();
    co_await store;
    auto region = steps.seedRegion();
    co_await region;
    auto cloud = startCloudWithRetry(steps.startCloud);
    const bool cloudStarted = co_await cloud;
    steps.installLog();
    QStringList pictures;
    try {
        // When this throws a std::exception only the picture list is lost: it stays empty and the
        // root view still runs.
        pictures = menuPicturePaths(steps.menuItems());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Startup] menu pictures not listed: %1").arg(utils::errorText(e)));
    }
    async::fireAndForget(steps.prewarmPictures(std::move(pictures)), QStringLiteral("Startup"));
    steps.runRootView(cloudStarted);
    co_return cloudStarted;
}
