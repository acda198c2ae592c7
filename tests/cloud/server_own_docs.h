#pragma once

// Documents written and read as zerbano-cloud's own work, through the engine and past every
// access rule: what the server or another party put there.

#include "cloud/auth/server_docs.h"
#include "cloud/engine/engine.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace cloud_testing {

inline void putByServer(cloud::engine::Engine &engine, const QString &path, const QVariantMap &data) {
    cloud::server_docs::commit(engine, {cloud::server_docs::setWrite(path, data)});
}

inline std::optional<QVariantMap> storedByServer(cloud::engine::Engine &engine, const QString &path) {
    auto doc = cloud::server_docs::get(engine, path);
    if (!doc) return std::nullopt;
    return doc->data;
}

}  // namespace cloud_testing
