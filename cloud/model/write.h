#pragma once

#include "cloud/value/timestamp.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace cloud {

// A condition the stored document must meet for a write to apply.
struct Precondition {
    enum class Kind { None, Exists, Missing, Version };
    Kind kind = Kind::None;
    qint64 version = 0;  // for Version: the document's revision when it was read

    static Precondition none() { return {}; }
    static Precondition exists() { return {Kind::Exists, 0}; }
    static Precondition missing() { return {Kind::Missing, 0}; }
    static Precondition atVersion(qint64 v) { return {Kind::Version, v}; }
    bool operator==(const Precondition &) const = default;
};

// One change of one document, as queued, sent and applied.
struct Write {
    enum class Kind { Set, Update, Delete };
    Kind kind = Kind::Set;
    QString path;
    // Set: the new data (markers at any depth). Update: dotted field paths and their values.
    QVariantMap data;
    bool merge = false;  // Set only: merge maps deeply instead of replacing the document
    Precondition precondition;
};

// Checks and normalises a write built by the application (path, values, where markers may
// stand); fails with invalid-argument.
Write checkedWrite(Write w);

// Whether `w` holds a server timestamp: what it writes then depends on its commit's time.
bool takesServerTime(const Write &w);

// The document's data after `w`: `base` is the current data (nullopt: no document). The
// result is nullopt when the document does not exist afterwards (deleted, or updated while
// missing). Preconditions are the caller's business. Server timestamps take `serverTime`,
// or read as null when it is not given (a local, unconfirmed view).
std::optional<QVariantMap> applyWrite(const Write &w, const std::optional<QVariantMap> &base,
                                      std::optional<Timestamp> serverTime);

}  // namespace cloud
