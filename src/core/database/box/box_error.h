#pragma once

#include <QString>

#include <stdexcept>

namespace box {

// A box that cannot be opened or used: which box, and why. `reason()` is the bare cause (for
// the file's own errors the store's exact texts); `what()` names the box as well.
class BoxError : public std::runtime_error {
public:
    BoxError(const QString &box, const QString &reason, const QString &detail = QString());

    const QString &boxName() const { return box_; }
    const QString &reason() const { return reason_; }

private:
    QString box_;
    QString reason_;
};

// A box that another process holds open (another window of the till on the same data).
class BoxInUseError : public BoxError {
public:
    using BoxError::BoxError;
};

}  // namespace box
