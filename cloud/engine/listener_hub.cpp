#include "cloud/engine/listener_hub.h"

#include "cloud/engine/query_runner.h"
#include "cloud/value/path.h"
#include "core/utils/log.h"

namespace cloud::engine {

std::vector<RemoteDocument> ListenerHub::currentMembers(const Listener &l) const {
    if (l.target.query) return runQuery(storage_, *l.target.query);
    if (auto d = storage_.get(l.target.documentPath)) return {*d};
    return {};
}

std::pair<ListenerId, TargetChange> ListenerHub::add(const ListenTarget &target, TargetSink sink, qint64 version) {
    auto l = std::make_unique<Listener>();
    l->target = target;
    l->sink = std::move(sink);
    const ListenerId id = nextId_++;
    TargetChange first;
    first.reset = true;
    first.version = version;
    if (target.query) {
        l->order = effectiveOrder(*target.query);
        first.members = currentMembers(*l);
        if (target.query->collectionGroup)
            byGroup_[target.query->collectionId].insert(id);
        else
            byCollection_[target.query->collectionPath()].insert(id);
    } else {
        first.members = currentMembers(*l);
        if (first.members.empty())
            first.departed.push_back(RemoteDocument{target.documentPath, false, {}, version, {}, {}});
        byDocument_[target.documentPath].insert(id);
    }
    for (const auto &d : first.members) l->members.insert(d.path);
    listeners_.emplace(id, std::move(l));
    return {id, first};
}

void ListenerHub::remove(ListenerId id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    const ListenTarget &t = it->second->target;
    if (!t.query)
        byDocument_[t.documentPath].remove(id);
    else if (t.query->collectionGroup)
        byGroup_[t.query->collectionId].remove(id);
    else
        byCollection_[t.query->collectionPath()].remove(id);
    listeners_.erase(it);
}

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
        // A limited result may take in or push out other documents: read it again.
        if (matches || wasMember) rerun = true;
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

void ListenerHub::rerunLimited(Listener &l, const std::vector<RemoteDocument> &changes, TargetChange &out) const {
    const std::vector<RemoteDocument> now = runQuery(storage_, *l.target.query);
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

void ListenerHub::publish(const std::vector<RemoteDocument> &changes, qint64 version) {
    std::map<ListenerId, TargetChange> events;
    std::map<ListenerId, bool> reruns;
    auto visit = [&](const QSet<ListenerId> *ids, const RemoteDocument &doc) {
        if (!ids) return;
        for (ListenerId id : *ids) {
            auto it = listeners_.find(id);
            if (it == listeners_.end()) continue;
            TargetChange &ev = events[id];
            ev.version = version;
            bool rerun = false;
            changeFor(*it->second, doc, ev, rerun);
            if (rerun) reruns[id] = true;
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
    for (const auto &[id, _] : reruns) {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) rerunLimited(*it->second, changes, events[id]);
    }
    for (auto &[id, ev] : events) {
        if (ev.members.empty() && ev.departed.empty()) continue;
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        const TargetSink sink = it->second->sink;  // the sink may remove its own listener
        try {
            sink(ev);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[cloud] listener failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

}  // namespace cloud::engine
