#pragma once

#include "cloud/engine/storage.h"
#include "cloud/model/query_spec.h"

#include <vector>

namespace cloud::engine {

// Answers a query from storage. The leading order field is read through its index (with
// the range the filters allow), so a range filter with a limit stops after the limit
// instead of reading the collection; every candidate is still checked exactly.
std::vector<RemoteDocument> runQuery(const Storage &storage, const QuerySpec &query);

// Number of documents the query matches (within its limit).
qint64 countQuery(const Storage &storage, const QuerySpec &query);

}  // namespace cloud::engine
