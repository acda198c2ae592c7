#pragma once

// Writes and reads on an in-process engine as the server's own work, past every rule: what
// another party, or the server itself, put there.

#include "cloud/engine/engine.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace testing_support {

inline void commitAsServer(cloud::engine::Engine &engine, const cloud::Write &write) {
    cloud::CommitRequest request;
    request.writes.push_back(write);
    engine.commit(cloud::Caller{{}, {}, true}, request);
}

inline void putAsServer(cloud::engine::Engine &engine, const QString &path, const QVariantMap &data) {
    commitAsServer(engine, {cloud::Write::Kind::Set, path, data, false, {}});
}

// The document as the engine's storage holds it; none when there is none.
inline std::optional<QVariantMap> storedOnServer(const cloud::engine::Engine &engine, const QString &path) {
    const auto doc = engine.storage().get(path);
    if (!doc || !doc->exists) return std::nullopt;
    return doc->data;
}

}  // namespace testing_support
