#pragma once

#include "cloud/engine/storage.h"
#include "cloud/value/error.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>

namespace cloud::server {

// A store the server will not serve: damaged, or missing or emptied where the data folder
// records that one existed. zerbano-cloud ends with kStoreRefusedExitCode.
class StoreRefused : public Error {
public:
    explicit StoreRefused(const QString &message) : Error(ErrorCode::FailedPrecondition, message) {}
};

inline constexpr int kStoreRefusedExitCode = 3;

// The data folder's record that it has a store, with the last version it was seen at.
inline constexpr const char *kStoreMarker = "store.marker";

// Where the store lives and whether a person asked for a new, empty one.
struct StorePlace {
    QString dataDir;
    QString sqliteFile;  // empty for a store that is not a file (PostgreSQL)
    bool newStore = false;
};

// Whether ZERBANO_CLOUD_NEW_STORE asks for a new store (set, and not "0").
bool newStoreAsked(const QProcessEnvironment &env);

// Opens the store through `open` only when it is there and whole, then records it in the data
// folder. Without `newStore`, a store file missing or emptied where the marker stands (or any
// zero-byte file), and a store with no commit where the marker saw some, are refused; with it,
// an empty file and its journal are set aside (kept) and a new store begins. A damaged store is
// always refused. Throws StoreRefused, or what `open` throws.
std::unique_ptr<engine::Storage> openGuarded(const StorePlace &place,
                                             const std::function<std::unique_ptr<engine::Storage>()> &open);

}  // namespace cloud::server
