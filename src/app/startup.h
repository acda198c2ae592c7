#pragma once

#include "models/menu.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The start-up of the application, step by step in a fixed order. Each step is given by
// main, so the order and the cloud's bounds can be driven without the real services.
struct StartupSteps {
    // The local box store, with the move of an older installation's data root.
    std::function<QCoro::Task<void>()> openLocalStore;
    // The country of the local settings record, written before the cloud is reached.
    std::function<QCoro::Task<void>()> seedRegion;
    // The cloud backend; throws (or never ends) when it cannot start.
    std::function<QCoro::Task<void>()> startCloud;
    // The log file, its hooks, the heartbeat and the render watchdog.
    std::function<void()> installLog;
    // The menu items of the local store, in the box's order.
    std::function<std::vector<std::shared_ptr<MenuItem>>()> menuItems;
    // The picture-file memory's warm-up (not waited for).
    std::function<QCoro::Task<void>(QStringList)> prewarmPictures;
    // The root view; it keeps the background services alive for the whole run.
    std::function<void(bool cloudStarted)> runRootView;
};

inline constexpr int64_t kCloudStartTimeoutMs = 30'000;

// Runs the steps in order and completes once the root view runs; true when the cloud
// started. A failing local store ends the start-up with its error.
QCoro::Task<bool> runStartup(StartupSteps steps);

// Starts the cloud bounded at 30 s, once more after a failure; false after two failures.
// The two lines go to the debug console (the log file does not exist yet).
QCoro::Task<bool> startCloudWithRetry(std::function<QCoro::Task<void>()> startCloud);

// The local picture paths of the menu: no absent or empty paths, none on the network.
QStringList menuPicturePaths(const std::vector<std::shared_ptr<MenuItem>> &items);
