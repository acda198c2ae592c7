#pragma once

#include "features/auth/auth_session.h"

#include "core/database/box/box.h"

#include <QCoroTask>

#include <optional>
#include <utility>
#include <vector>

// The untyped box "auth_session" that keeps the session across restarts, and its keys.
namespace session_box {

inline constexpr auto kBoxName = "auth_session";
inline constexpr auto kPhone = "phone";
inline constexpr auto kName = "name";
inline constexpr auto kUid = "uid";
inline constexpr auto kLoginTime = "loginTime";  // whole milliseconds since the epoch
inline constexpr auto kRole = "role";
inline constexpr auto kStaffId = "staffId";
inline constexpr auto kActiveBusinessId = "activeBusinessId";
inline constexpr auto kCountry = "country";
inline constexpr auto kAllowedScreens = "allowedScreens";
inline constexpr auto kDriverOnline = "driverOnline";  // the rider's online flag shares the box

// The stored session, or none when phone, name or login time is missing. A value of the
// wrong kind throws box::ReadError.
std::optional<AuthSession> read(const box::UntypedBox &box);

// One step of a session write: a value to put, or none to delete the key.
using Step = std::pair<const char *, std::optional<box::Value>>;

// The steps that store `session` whole; a missing staff id or screen list deletes its key.
std::vector<Step> stepsOf(const AuthSession &session);

// The steps in order; the first failure stops the rest and is logged, never thrown.
QCoro::Task<void> write(box::UntypedBox &box, std::vector<Step> steps);

}  // namespace session_box
