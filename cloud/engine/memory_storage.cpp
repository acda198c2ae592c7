/*
 * Keeps documents by path, with the paths of each collection and group and a sorted set of (key,
 * path) entries for each indexed field. commit applies its writes through put and remove, which
 * keep docs_ and these side structures in step; scan picks one structure, walks it in either
 * direction and hands over documents until the visitor returns false. Each listed path must have a
 * document, because docs_.at throws otherwise.
 */
#include "cloud/engine/memory_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/value/path.h"

#include <algorithm>

namespace cloud::engine {

std::optional<RemoteDocument> MemoryStorage::get(const QString &path) const {
    auto it = docs_.find(path);
    if (it == docs_.end()) return std::nullopt;
    return it->second;
}

namespace {

// Passes an empty key, as no index is read here; forward and reverse iterators both fit the
// template.
template <typename It>
bool visitPaths(It begin, It end, const std::map<QString, RemoteDocument> &docs, const ScanVisitor &visit) {
    for (auto it = begin; it != end; ++it)
        if (!visit(QByteArray(), docs.at(it->second))) return false;
    return true;
}

}  // namespace

void MemoryStorage::scan(const ScanRequest &request, const ScanVisitor &visit) const {
    if (!request.collectionGroup.isEmpty()) {
        auto g = groups_.constFind(request.collectionGroup);
        if (g == groups_.constEnd()) return;
        if (request.descending)
            visitPaths(g->rbegin(), g->rend(), docs_, visit);
        else
            visitPaths(g->begin(), g->end(), docs_, visit);
        return;
    }
    auto c = collections_.constFind(request.collectionPath);
    if (c == collections_.constEnd()) return;
    if (!request.range) {
        if (request.descending)
            visitPaths(c->paths.rbegin(), c->paths.rend(), docs_, visit);
        else
            visitPaths(c->paths.begin(), c->paths.end(), docs_, visit);
        return;
    }
    auto idx = c->index.find(request.range->field);
    if (idx == c->index.end()) return;
    const IndexSet &set = idx->second;
    // An empty path sorts before each real one, so entries whose key equals the lower bound are
    // included.
    auto first = request.range->lower ? set.lower_bound({*request.range->lower, QByteArray()}) : set.begin();
    // The upper key plus a zero byte is the very next key in byte order, so entries equal to the
    // upper bound are included whatever their path: for 30 61 the range ends before 30 61 00.
    auto last = request.range->upper ? set.lower_bound({*request.range->upper + char(0), QByteArray()}) : set.end();
    auto deliver = [&](const std::pair<QByteArray, QByteArray> &e) {
        return visit(e.first, docs_.at(QString::fromUtf8(e.second)));
    };
    if (request.descending) {
        for (auto it = std::make_reverse_iterator(last); it != std::make_reverse_iterator(first); ++it)
            if (!deliver(*it)) return;
    } else {
        for (auto it = first; it != last; ++it)
            if (!deliver(*it)) return;
    }
}

void MemoryStorage::remove(const QString &path) {
    auto it = docs_.find(path);
    if (it == docs_.end()) return;
    const QString parent = paths::parentOf(path);
    const QByteArray utf8 = path.toUtf8();
    Collection &c = collections_[parent];
    // The entries are worked out again from the stored data, so this comes before docs_.erase.
    for (const auto &[field, key] : indexEntries(it->second.data)) c.index[field].erase({key, utf8});
    c.paths.erase(utf8);
    groups_[paths::lastSegment(parent)].erase(utf8);
    docs_.erase(it);
}

void MemoryStorage::put(const RemoteDocument &doc) {
    // Without this the old keys would stay: a price going from 5 to 7 would still be found under
    // 5.
    remove(doc.path);
    const QString parent = paths::parentOf(doc.path);
    const QByteArray utf8 = doc.path.toUtf8();
    Collection &c = collections_[parent];
    for (const auto &[field, key] : indexEntries(doc.data)) c.index[field].insert({key, utf8});
    c.paths.emplace(utf8, doc.path);
    groups_[paths::lastSegment(parent)].emplace(utf8, doc.path);
    docs_[doc.path] = doc;
}

void MemoryStorage::commit(const std::vector<StorageWrite> &writes, const RootVersions &versions,
                           Timestamp commitTime, const std::optional<AppliedBatch> &batch) {
    // Writes go in order, so the later of two to one path wins.
    for (const auto &w : writes) {
        if (w.document)
            put(*w.document);
        else
            remove(w.path);
    }
    for (const auto &[root, version] : versions) {
        roots_[root] = version;
        version_ = std::max(version_, version);
    }
    lastCommitTime_ = commitTime;
    // Only a client's latest batch is kept.
    if (batch) batches_.insert(batch->clientId, *batch);
}

std::optional<AppliedBatch> MemoryStorage::lastBatch(const QString &clientId) const {
    auto it = batches_.constFind(clientId);
    if (it == batches_.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace cloud::engine
