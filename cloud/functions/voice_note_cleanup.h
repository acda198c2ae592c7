#pragma once

#include "cloud/engine/engine.h"
#include "cloud/storage/object_store.h"

#include <memory>
#include <optional>

namespace cloud::functions {

// A waiter's voice note is for the kitchen while its order runs: once the order is billed,
// completed or cancelled, or deleted, its file "restaurants/<owner uid>/voice_orders/<order id>.m4a"
// is removed from file storage. Runs right after the commit, in the turn of the order's
// restaurant (engine::Engine::runInTurn).
class VoiceNoteCleanup {
public:
    VoiceNoteCleanup(engine::Engine &engine, storage::ObjectStore &files);
    VoiceNoteCleanup(const VoiceNoteCleanup &) = delete;
    VoiceNoteCleanup &operator=(const VoiceNoteCleanup &) = delete;

    // The note to remove after this write of a document, or none: only for an order document
    // that is gone, or done with and carrying a recording.
    static std::optional<QString> notePathAfter(const RemoteDocument &written);

private:
    void drop(const QString &note);

    storage::ObjectStore &files_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cloud::functions
