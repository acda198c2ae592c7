#pragma once

#include "app/startup.h"
#include "app/store_error_screen.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The start-up of the till as main runs it. When the local store cannot open, nothing after it
// runs (no cloud, no root view): the store error screen is shown in place of the root view and
// given back, for the caller to keep. Null when the root view runs; other failures pass through.
QCoro::Task<std::unique_ptr<StoreErrorScreen>> startTill(StartupSteps steps, std::function<QString()> storeFolder);
