#pragma once

#include <QString>

#include <cstdint>

// The watchdog's budget of self-restarts: at most two in any rolling hour, the times kept
// one per line (local ISO text) in "watchdog_restarts.txt" of the log folder.
namespace restart_budget {

inline constexpr auto kFileName = "watchdog_restarts.txt";
inline constexpr int kRestartsPerHour = 2;

// Grants a restart at `nowMicros` when fewer than two lie in the hour before it (future
// times count too), recording it and dropping older and unreadable lines. Any failure refuses.
bool take(const QString &folder, int64_t nowMicros);

}  // namespace restart_budget
