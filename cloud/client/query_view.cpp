/*
 * Keeps one query's documents both sorted and reachable by path. put() changes the sorted list and
 * the path map together, and slice() cuts the limited result from the sorted list.
 */
#include "cloud/client/query_view.h"

#include <algorithm>

namespace cloud {

QueryView::QueryView(QuerySpec query) : query_(std::move(query)), order_(effectiveOrder(query_)) {}

bool QueryView::matches(const QString &path, const QVariantMap &data) const {
    return inScope(query_, path) && matchesQuery(query_, order_, path, data);
}

int QueryView::compare(const LocalDocument &a, const LocalDocument &b) const {
    return compareDocuments(order_, a.doc.path, a.doc.data, b.doc.path, b.doc.data);
}

void QueryView::put(const QString &path, std::optional<LocalDocument> doc) {
    auto less = [this](const LocalDocument &a, const LocalDocument &b) { return compare(a, b) < 0; };
    auto old = byPath_.find(path);
    if (old != byPath_.end()) {
        // The search uses the stored old copy, because the document's place follows from the data
        // it was inserted with; the new data could sort elsewhere.
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), *old, less);
        if (it != sorted_.end() && it->doc.path == path) sorted_.erase(it);
        byPath_.erase(old);
    }
    if (!doc) return;
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), *doc, less);
    sorted_.insert(at, *doc);
    byPath_.insert(path, std::move(*doc));
}

const LocalDocument *QueryView::find(const QString &path) const {
    auto it = byPath_.constFind(path);
    return it == byPath_.constEnd() ? nullptr : &*it;
}

void QueryView::clear() {
    sorted_.clear();
    byPath_.clear();
}

std::vector<LocalDocument> QueryView::slice() const {
    if (!query_.limit || qint64(sorted_.size()) <= *query_.limit) return sorted_;
    const auto n = std::ptrdiff_t(*query_.limit);
    // With five documents and a limit of 2, limitToLast gives the fourth and fifth, still in query
    // order; without it the first and second are returned.
    if (query_.limitToLast) return {sorted_.end() - n, sorted_.end()};
    return {sorted_.begin(), sorted_.begin() + n};
}

}  // namespace cloud
