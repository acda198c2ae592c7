#pragma once

#include "cloud/model/query_spec.h"
#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace livesync {

// Writes an added or changed document into the box; true when the box changed.
using UpsertRecord = std::function<QCoro::Task<bool>(QString documentId, QVariantMap data)>;
// Drops a removed document from the box; true when the box changed.
using RemoveRecord = std::function<QCoro::Task<bool>(QString documentId)>;

inline constexpr int64_t kNoScopeRetryMs = 3'000;
inline constexpr int64_t kRefreshDelayMs = 400;
// After the n-th stream error in a row: min(2^n, 30) seconds.
int64_t resubscribeDelayMs(int errorsInRow);

// Mirrors the collection under the active root document into a local box for the life of the
// owner's build: every change made by another device is passed to `upsert` or `remove` in
// order, each awaited, and 400 ms after the last snapshot that changed the box `onRefresh` runs.
// Changes of documents that still hold this device's unconfirmed writes are skipped. `query`
// limits the mirror to the documents matching one field filter.
//
// Without a root document the owner is rebuilt after 3 seconds. A stream error is logged
// "[<tag>] stream error: <error>" and the mirror subscribes again after min(2^n, 30) seconds,
// n counting the errors since the last snapshot; the new subscription delivers every document
// again. A document that cannot be applied is logged and skipped. The owner's disposal ends it all.
void listenCollectionIntoBox(state::Ref &owner, QString collection, std::function<void()> onRefresh,
                             UpsertRecord upsert, RemoveRecord remove, QString tag,
                             std::optional<cloud::Filter> query = std::nullopt);

}  // namespace livesync
