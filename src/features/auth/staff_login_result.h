#pragma once

#include "models/staff.h"

#include <QString>

#include <optional>

// The answer of a staff sign-in: the member, or the refusal worded for the user. The server
// path also names the member's restaurant (owner id) and business ("" the root business).
struct StaffLoginResult {
    std::optional<StaffMember> staff{};
    std::optional<QString> message{};
    std::optional<QString> restaurantUid{};
    std::optional<QString> businessId{};

    static StaffLoginResult refused(QString message) { return StaffLoginResult{std::nullopt, std::move(message)}; }
};
