/*
 * Compares each delivered list with the previous one kept in `known_`: a first pass finds added
 * and modified documents, a second finds those that vanished or stopped matching.
 */
#include "core/sync/collection_changes.h"

namespace livesync {

bool CollectionChanges::matches(const firebase::DocSnapshot &doc) const {
    return doc.exists && (!filter_ || cloud::matchesFilter(*filter_, doc.data));
}

std::vector<DocumentChange> CollectionChanges::next(const std::vector<firebase::DocSnapshot> &docs) {
    std::vector<DocumentChange> changes;
    std::map<QString, QVariantMap> seen;
    for (const firebase::DocSnapshot &doc : docs) {
        if (!matches(doc)) continue;
        // Noted before the equality check; otherwise an unchanged document would be reported as
        // removed below.
        seen.emplace(doc.path, doc.data);
        auto before = known_.find(doc.path);
        if (before != known_.end() && before->second == doc.data) continue;
        const auto kind = before == known_.end() ? DocumentChange::Kind::added : DocumentChange::Kind::modified;
        changes.push_back(DocumentChange{kind, doc.id, doc.data, doc.hasPendingWrites});
    }
    for (const auto &[path, data] : known_) {
        if (seen.count(path)) continue;
        // Only the path is left to name it: "a/b/c" gives the id "c".
        changes.push_back(DocumentChange{DocumentChange::Kind::removed, path.section(QLatin1Char('/'), -1), {}, false});
    }
    known_ = std::move(seen);
    return changes;
}

}  // namespace livesync
