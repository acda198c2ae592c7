#pragma once

// What the parts of the cash-session service share: the scoped collections and the counter
// locks in the device's cloud, and the read of the open shifts.

#include "cloud/client/firestore.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "models/cash_session.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace features::dayclose::detail {

// The shift documents under the active root; each answers none without a root.
class CashDocuments {
public:
    explicit CashDocuments(cloud::Firestore db) : db_(std::move(db)) {}

    std::optional<cloud::CollectionReference> sessions() const;
    std::optional<cloud::CollectionReference> dayCloses() const;
    // The lock document of a counter.
    std::optional<cloud::DocumentReference> lockFor(const QString &counterId) const;
    // Counter 1's lock and, with more than one billing counter, those of counters 2 to 9.
    std::vector<cloud::DocumentReference> lockRefsFor(int64_t billingCounters) const;
    cloud::WriteBatch batch() const { return db_.batch(); }

private:
    std::optional<cloud::CollectionReference> underRoot(const QString &name) const;

    cloud::Firestore db_;
};

// The records of the documents, in their order; one that does not read is logged with `skipped`
// ("… %1: %2", the document's id and the error) and left out.
template <typename Record, typename Docs>
std::vector<Record> readableRecords(const Docs &docs, const QString &skipped) {
    std::vector<Record> records;
    for (const auto &doc : docs) {
        try {
            records.push_back(Record::fromMap(doc.data()));
        } catch (...) {
            logLine(skipped.arg(doc.id(), utils::currentCause()));
        }
    }
    return records;
}

// The open shifts (at most `limit`); a document that cannot be read stands as a placeholder
// open shift of counter 1. A failed query throws.
QCoro::Task<std::vector<CashSession>> openShifts(cloud::CollectionReference sessions, int limit);
CashSession placeholderSession(const QString &id);

void logFailure(const QString &operation, const std::exception &e);
bool isConflict(const std::exception &e);

}  // namespace features::dayclose::detail
