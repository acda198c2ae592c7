#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace e2e {

// A step of the day went wrong: what was expected and what the device showed instead.
class DriverError : public std::runtime_error {
public:
    explicit DriverError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Runs this process's event loop (the loopback printer, the sockets) until `done` holds or
// `ms` have passed; true when it holds.
bool waitUntil(const std::function<bool()> &done, int ms);

// Runs the event loop for about `ms` (between polls; never a wait for a result).
void pump(int ms);

}  // namespace e2e
