#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The answer of a void PIN check.
enum class VoidPinState {
    notConfigured,  // the owner set no void PIN: the action goes through
    ok,
    wrong,
    unavailable,  // the check itself failed (no connection, no answer, a server error)
};

// Whether voids and large discounts need the owner's void PIN, and whether a typed PIN is it.
// A device that holds the hash checks locally; one that does not (a hash of none) asks the
// server function "verifyVoidPin", which keeps the hash. Nothing here throws.
class VoidPin {
public:
    VoidPin() = delete;

    static constexpr int64_t kServerCheckWaitMs = 8'000;

    // Calls a server function by name with its data and answers the function's data; throws
    // cloud::Error when the function reports an error or the call cannot be made.
    using FunctionCall = std::function<QCoro::Task<QVariant>(QString name, QVariant data)>;
    // Where a device without the hash asks: the cloud client's callable functions (none: every
    // server check is unavailable) and the business active on this device ("" the root business),
    // sent with the check so an owner's PIN is checked against the business he works in (none
    // sends no business).
    struct Server {
        FunctionCall call;
        std::function<std::optional<QString>()> activeBusiness;
    };

    // False only for the empty text (no void PIN set); a device without the hash asks.
    static bool isRequired(const std::optional<QString> &storedHash);
    // The PIN is used as typed (callers trim).
    static QCoro::Task<VoidPinState> verify(std::optional<QString> storedHash, QString pin, Server server = {});
};
