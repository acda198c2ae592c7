#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

// The desktop till's check for a newer version: the manifest "windows_version.json" in the
// folder ZERBANO_UPDATE_URL names (no check while it is unset), fetched at the dashboard's first
// frame of the run and every 4 hours after. Every failure is silent.
class WindowsUpdateChecker {
public:
    static constexpr int64_t kFetchTimeoutMs = 6'000;
    static constexpr int64_t kPeriodMs = 4LL * 60 * 60 * 1000;

    // Called after every frame of the dashboard; remembers `screen` for the periodic check. The
    // first call of a run starts the 4-hour timer and waits for one check; later calls do no more.
    static QCoro::Task<> checkOnce(QWidget *screen);

    // The manifest's address for the current time, or "" when no update host is set.
    static QString manifestUrl();
    static bool dialogOpen();
    // Forgets the run's state (tests).
    static void resetForTest();
};
