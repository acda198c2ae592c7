#pragma once

#include "cloud/model/query_spec.h"
#include "core/firebase/cloud_store.h"

#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

namespace livesync {

// One document's change between two snapshots of a listened collection.
struct DocumentChange {
    enum class Kind { added, modified, removed };
    Kind kind = Kind::added;
    QString id;  // the last segment of the document's path
    QVariantMap data;
    bool hasPendingWrites = false;  // the document holds writes of this device the cloud has not confirmed
};

// Turns the whole lists a collection listener delivers into the changes between them, as a
// query listener reports them: the first list gives every document as added; a document whose
// fields did not change gives nothing. With a filter, documents that do not match count as
// absent, so one that stops matching is removed.
class CollectionChanges {
public:
    explicit CollectionChanges(std::optional<cloud::Filter> filter = std::nullopt) : filter_(std::move(filter)) {}

    std::vector<DocumentChange> next(const std::vector<firebase::DocSnapshot> &docs);
    // The next list counts as the first again.
    void reset() { known_.clear(); }

private:
    bool matches(const firebase::DocSnapshot &doc) const;

    std::optional<cloud::Filter> filter_;
    std::map<QString, QVariantMap> known_;  // by document path
};

}  // namespace livesync
