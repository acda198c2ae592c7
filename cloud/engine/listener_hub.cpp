/*
 * Keeps the result set of each live listener and works out what a commit changed in it. add files
 * a listener by document path, collection path or collection group id and keeps its first result;
 * publish finds the listeners of each changed document through those maps, and changeFor updates
 * their members. A limited query also keeps a sorted window, and when that cannot tell which
 * document moves in, rerunLimited reads the query again. The commit must be in storage before
 * publish runs, since reruns read it there. Sinks are called last, when the members are up to
 * date.
 */
#include "cloud/engine/listener_hub.h"

#include "cloud/engine/query_runner.h"
#include "cloud/value/path.h"
#include "core/utils/log.h"

#include <algorithm>

namespace cloud::engine {

namespace {

bool before(const std::vector<Order> &order, const RemoteDocument &a, const RemoteDocument &b) {
    return compareDocuments(order, a.path, a.data, b.path, b.data) < 0;
}

// One commit may move a document out of a result and back in (or the other way): the change
// names each document once, in the list of where it ends.
void enter(TargetChange &out, const RemoteDocument &doc) {
    std::erase_if(out.departed, [&](const RemoteDocument &d) { return d.path == doc.path; });
    std::erase_if(out.members, [&](const RemoteDocument &d) { return d.path == doc.path; });
    out.members.push_back(doc);
}

void leave(TargetChange &out, const RemoteDocument &doc) {
    std::erase_if(out.members, [&](const RemoteDocument &d) { return d.path == doc.path; });
    std::erase_if(out.departed, [&](const RemoteDocument &d) { return d.path == doc.path; });
    out.departed.push_back(doc);
}

}  // namespace

void ListenerHub::sortWindow(Listener &l) {
    std::sort(l.window.begin(), l.window.end(),
              [&](const RemoteDocument &a, const RemoteDocument &b) { return before(l.windowOrder, a, b); });
}

std::vector<RemoteDocument> ListenerHub::currentMembers(const Listener &l) const {
    if (l.target.query) return runQuery(storage_, *l.target.query);
    if (auto d = storage_.get(l.target.documentPath)) return {*d};
    return {};
}

std::pair<ListenerId, TargetChange> ListenerHub::add(const ListenTarget &target, TargetSink sink, qint64 version,
                                                     const std::optional<RemoteDocument> *document) {
    auto l = std::make_unique<Listener>();
    l->target = target;
    l->sink = std::move(sink);
    l->since = version;
    l->manyRoots = orderRoot(target).isEmpty();
    const ListenerId id = nextId_++;
    TargetChange first;
    first.reset = true;
    first.version = version;
    if (target.query) {
        l->order = effectiveOrder(*target.query);
        first.members = currentMembers(*l);
        if (target.query->limit) {
            // The window's last entry must be the one to drop out first. For the last 2 of 1 to 5
            // the result is 4, 5 but the window is 5, 4, so a new 6 pushes out 4.
            l->windowOrder = target.query->limitToLast ? effectiveOrder(reversed(*target.query)) : l->order;
            l->window = first.members;
            sortWindow(*l);
        }
        if (target.query->collectionGroup)
            byGroup_[target.query->collectionId].insert(id);
        else
            byCollection_[target.query->collectionPath()].insert(id);
    } else {
        // A null pointer means the document still has to be read here; a pointer to an empty
        // optional means it was read and is absent.
        if (document)
            first.members = *document ? std::vector<RemoteDocument>{**document} : std::vector<RemoteDocument>{};
        else
            first.members = currentMembers(*l);
        // An absent document is told as departed, so the first change still names it.
        if (first.members.empty())
            first.departed.push_back(RemoteDocument{target.documentPath, false, {}, version, {}, {}});
        byDocument_[target.documentPath].insert(id);
    }
    for (const auto &d : first.members) {
        l->members.insert(d.path);
        if (l->manyRoots) l->firstShown.insert(d.path, d.version);
    }
    countRoot(target, 1);
    listeners_.emplace(id, std::move(l));
    return {id, first};
}

// Called with 1 on add and -1 on remove; a root's entry goes away at zero, so byRoot_ holds only
// roots with listeners.
void ListenerHub::countRoot(const ListenTarget &target, int step) {
    const QString root = orderRoot(target);
    if (root.isEmpty()) {
        underMany_ += step;
        return;
    }
    int &n = byRoot_[root];
    n += step;
    if (n <= 0) byRoot_.remove(root);
}

void ListenerHub::remove(ListenerId id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    // t points into the listener, so the listener is erased only after the maps and counts are
    // done with it.
    const ListenTarget &t = it->second->target;
    if (!t.query)
        byDocument_[t.documentPath].remove(id);
    else if (t.query->collectionGroup)
        byGroup_[t.query->collectionId].remove(id);
    else
        byCollection_[t.query->collectionPath()].remove(id);
    countRoot(t, -1);
    listeners_.erase(it);
}

// Updates the members and adds to the change in one of three ways: a document target is told each
// new state, an unlimited query checks the match against the old membership, and a limited one
// goes to placeInWindow. A document that still matches is sent again as a member, since its data
// may have changed.
void ListenerHub::changeFor(Listener &l, const RemoteDocument &doc, TargetChange &out, bool &rerun) const {
    const bool wasMember = l.members.contains(doc.path);
    if (!l.target.query) {
        if (doc.exists)
            out.members.push_back(doc);
        else
            out.departed.push_back(doc);
        if (doc.exists)
            l.members.insert(doc.path);
        else
            l.members.remove(doc.path);
        return;
    }
    const QuerySpec &q = *l.target.query;
    const bool matches = doc.exists && matchesQuery(q, l.order, doc.path, doc.data);
    if (q.limit) {
        placeInWindow(l, doc, matches, out, rerun);
        return;
    }
    if (matches) {
        l.members.insert(doc.path);
        out.members.push_back(doc);
    } else if (wasMember) {
        l.members.remove(doc.path);
        out.departed.push_back(doc);
    }
}

// Takes the document out of the window and puts it back where its new state sorts. With limit 3
// and a window of 10, 20, 30, a new 25 goes in and pushes out 30, a new 40 is ignored, and a 20
// that becomes 35 asks for a rerun, because an unseen 32 might now come first.
void ListenerHub::placeInWindow(Listener &l, const RemoteDocument &doc, bool matches, TargetChange &out,
                                bool &rerun) const {
    if (rerun) return;  // the result is read again anyway
    // A negative limit counts as 0, where the window is always full and stays empty.
    const auto limit = size_t(std::max<qint64>(0, *l.target.query->limit));
    const bool full = l.window.size() >= limit;
    auto it =
        std::find_if(l.window.begin(), l.window.end(), [&](const RemoteDocument &d) { return d.path == doc.path; });
    const bool wasMember = it != l.window.end();
    if (!wasMember && !matches) return;
    // Every document beyond a full result sorts after its last member.
    const RemoteDocument boundary = full && !l.window.empty() ? l.window.back() : RemoteDocument{};
    if (wasMember) l.window.erase(it);
    if (!matches) {
        if (full) {
            rerun = true;  // the first document beyond the result moves in
            return;
        }
        l.members.remove(doc.path);
        leave(out, doc);
        return;
    }
    if (full && limit > 0) {
        // It belongs to the result when it sorts no later than the old last member (for that
        // member itself: when it did not fall back behind its own old place).
        const bool fitsBefore = !before(l.windowOrder, boundary, doc);
        if (!fitsBefore) {
            if (wasMember) rerun = true;  // it fell back: a document beyond may now come first
            return;
        }
    } else if (limit == 0) {
        return;
    }
    l.window.insert(
        std::upper_bound(l.window.begin(), l.window.end(), doc,
                         [&](const RemoteDocument &a, const RemoteDocument &b) { return before(l.windowOrder, a, b); }),
        doc);
    l.members.insert(doc.path);
    enter(out, doc);
    // Only a newcomer to a full window makes it too long; a document that was in it has been taken
    // out above first.
    if (l.window.size() > limit) {
        const RemoteDocument pushedOut = l.window.back();
        l.window.pop_back();
        l.members.remove(pushedOut.path);
        leave(out, pushedOut);
    }
}

// Compares the fresh result with the members at the start of the commit. With limit 2 and members
// a and b, deleting b lets c in: c is a member, b has departed, and a is not named unless it
// changed too.
void ListenerHub::rerunLimited(Listener &l, const std::vector<RemoteDocument> &changes, TargetChange &out) const {
    const std::vector<RemoteDocument> now = runQuery(storage_, *l.target.query);
    l.window = now;
    sortWindow(l);
    QSet<QString> changed;
    for (const auto &c : changes) changed.insert(c.path);
    QSet<QString> next;
    for (const auto &d : now) {
        next.insert(d.path);
        if (!l.members.contains(d.path) || changed.contains(d.path)) out.members.push_back(d);
    }
    for (const auto &path : std::as_const(l.members)) {
        if (next.contains(path)) continue;
        auto state = storage_.get(path);
        if (state)
            out.departed.push_back(*state);
        else
            out.departed.push_back(RemoteDocument{path, false, {}, out.version, {}, {}});
    }
    l.members = next;
}

void ListenerHub::publish(const std::vector<RemoteDocument> &changes) {
    std::map<ListenerId, TargetChange> events;
    std::map<ListenerId, bool> reruns;
    std::map<ListenerId, QSet<QString>> startMembers;
    auto visit = [&](const QSet<ListenerId> *ids, const RemoteDocument &doc) {
        if (!ids) return;
        for (ListenerId id : *ids) {
            auto it = listeners_.find(id);
            if (it == listeners_.end()) continue;
            Listener &l = *it->second;
            // Under one root the versions compare, so one check covers all that the first change
            // was read with; under many roots each shown document is checked by its own version
            // below.
            if (!l.manyRoots && l.since >= doc.version) continue;
            if (const auto shown = l.firstShown.find(doc.path); shown != l.firstShown.end()) {
                if (*shown >= doc.version) continue;
                l.firstShown.erase(shown);
            }
            TargetChange &ev = events[id];
            if (!l.manyRoots) ev.version = std::max(ev.version, doc.version);
            const bool limited = l.target.query && l.target.query->limit;
            // Taken before this commit first touches the listener, since a rerun must compare with
            // what the listener was last told.
            if (limited && !startMembers.contains(id)) startMembers.emplace(id, l.members);
            bool rerun = reruns.contains(id);
            changeFor(l, doc, ev, rerun);
            if (rerun && !reruns.contains(id)) {
                // Read again from where this commit found it: what was placed so far is dropped.
                reruns[id] = true;
                l.members = startMembers[id];
                ev.members.clear();
                ev.departed.clear();
            }
        }
    };
    auto find = [](const QHash<QString, QSet<ListenerId>> &h, const QString &key) -> const QSet<ListenerId> * {
        auto it = h.constFind(key);
        return it == h.constEnd() ? nullptr : &*it;
    };
    for (const auto &doc : changes) {
        const QString parent = paths::parentOf(doc.path);
        visit(find(byDocument_, doc.path), doc);
        visit(find(byCollection_, parent), doc);
        visit(find(byGroup_, paths::lastSegment(parent)), doc);
    }
    // Reruns wait until all changes are visited, so a query is read once however many documents
    // touched it.
    for (const auto &[id, _] : reruns) {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) rerunLimited(*it->second, changes, events[id]);
    }
    for (auto &[id, ev] : events) {
        if (ev.members.empty() && ev.departed.empty()) continue;
        // An earlier sink in this loop may have removed this listener.
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        const TargetSink sink = it->second->sink;  // the sink may remove its own listener
        // A sink that throws a std::exception is logged, and the listeners after it are still
        // told.
        try {
            sink(ev);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[cloud] listener failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

}  // namespace cloud::engine
