#pragma once

#include "cloud/engine/engine.h"
#include "cloud/storage/object_store.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace cloud::functions {

// A waiter's voice note is for the kitchen while its order runs: once the order is billed,
// completed or cancelled, or deleted, its file "restaurants/<owner uid>/voice_orders/<order id>.m4a"
// is removed from file storage. Runs on the event loop right after the commit.
class VoiceNoteCleanup {
public:
    VoiceNoteCleanup(engine::Engine &engine, storage::ObjectStore &files);
    VoiceNoteCleanup(const VoiceNoteCleanup &) = delete;
    VoiceNoteCleanup &operator=(const VoiceNoteCleanup &) = delete;

    // The note to remove after this write of a document, or none: only for an order document
    // that is gone, or done with and carrying a recording.
    static std::optional<QString> notePathAfter(const RemoteDocument &written);

private:
    void onCommitted(const std::vector<RemoteDocument> &documents);
    void runPending();

    storage::ObjectStore &files_;
    QObject context_;
    QSet<QString> pending_;
    bool scheduled_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cloud::functions
