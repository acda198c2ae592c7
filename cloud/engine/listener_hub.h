#pragma once

#include "cloud/engine/storage.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

namespace cloud::engine {

using TargetSink = std::function<void(const TargetChange &change)>;
using ListenerId = qint64;

// The live listeners of one engine. A commit is matched only against the listeners of the
// collections (and the documents) it touched, and each listener is told only what changed
// in its own result set.
class ListenerHub {
public:
    explicit ListenerHub(const Storage &storage) : storage_(storage) {}

    // Registers the listener and returns its first (reset) change without sending it, at
    // `version` (the state of the target's root document read). For a document target,
    // `document` (when given) is its state just read.
    std::pair<ListenerId, TargetChange> add(const ListenTarget &target, TargetSink sink, qint64 version,
                                            const std::optional<RemoteDocument> *document = nullptr);
    void remove(ListenerId id);
    std::size_t size() const { return listeners_.size(); }
    // Whether any listener's result can hold documents under the root document `root`.
    bool follows(const QString &root) const { return underMany_ > 0 || byRoot_.value(root) > 0; }

    // Tells the listeners what a commit changed (each document in its new state), each change at
    // the newest version it tells of (0 for a target under many root documents). A listener whose
    // first change was read at a document's version or later has it already and is not told.
    void publish(const std::vector<RemoteDocument> &changes);

private:
    struct Listener {
        ListenTarget target;
        std::vector<Order> order;
        TargetSink sink;
        QSet<QString> members;
        // A limited query's result in the order its limit counts (from the far end for
        // limitToLast), kept so a change is placed in it without reading the query again.
        std::vector<Order> windowOrder;
        std::vector<RemoteDocument> window;
        qint64 since = 0;  // the version of its root document its first change was read at
        // Under many root documents, whose versions do not compare: its changes carry no one
        // version, and it knows the documents its first change showed, with their versions,
        // until a newer state is told.
        bool manyRoots = false;
        QHash<QString, qint64> firstShown;
    };

    std::vector<RemoteDocument> currentMembers(const Listener &l) const;
    void changeFor(Listener &l, const RemoteDocument &doc, TargetChange &out, bool &rerun) const;
    // Places a changed document in a limited result; sets `rerun` only when a document from
    // beyond the result may have to come in (a member leaves or falls back in a full result).
    void placeInWindow(Listener &l, const RemoteDocument &doc, bool matches, TargetChange &out, bool &rerun) const;
    static void sortWindow(Listener &l);
    void countRoot(const ListenTarget &target, int step);
    void rerunLimited(Listener &l, const std::vector<RemoteDocument> &changes, TargetChange &out) const;

    const Storage &storage_;
    ListenerId nextId_ = 1;
    std::map<ListenerId, std::unique_ptr<Listener>> listeners_;
    QHash<QString, QSet<ListenerId>> byDocument_;
    QHash<QString, QSet<ListenerId>> byCollection_;
    QHash<QString, QSet<ListenerId>> byGroup_;
    QHash<QString, int> byRoot_;  // listeners under each root document
    int underMany_ = 0;           // listeners under many (collection groups, top-level collections)
};

}  // namespace cloud::engine
