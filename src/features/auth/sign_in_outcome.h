#pragma once

#include <QString>

#include <optional>

// The end of a sign-in attempt for its screen: a message to show, an address to open, or
// neither when the screen was left meanwhile.
struct SignInOutcome {
    std::optional<QString> message{};
    std::optional<QString> route{};

    static SignInOutcome show(QString message) { return {std::move(message), std::nullopt}; }
    static SignInOutcome open(QString route) { return {std::nullopt, std::move(route)}; }
    static SignInOutcome left() { return {}; }
    bool operator==(const SignInOutcome &) const = default;
};
