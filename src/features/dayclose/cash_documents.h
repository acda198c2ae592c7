#pragma once

// What the parts of the cash-session service share: the scoped collections, the counter
// locks and the read of the open shifts.

#include "cloud/client/firestore.h"
#include "models/cash_session.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace features::dayclose::detail {

std::optional<cloud::CollectionReference> sessions();
std::optional<cloud::CollectionReference> dayCloses();
// The lock document of a counter; none without a root.
std::optional<cloud::DocumentReference> lockFor(const QString &counterId);
// Counter 1's lock and, with more than one billing counter, those of counters 2 to 9.
std::vector<cloud::DocumentReference> lockRefsFor(int64_t billingCounters);

// The open shifts (at most `limit`); a document that cannot be read stands as a placeholder
// open shift of counter 1. A failed query throws.
QCoro::Task<std::vector<CashSession>> openShifts(cloud::CollectionReference sessions, int limit);
CashSession placeholderSession(const QString &id);

void logFailure(const QString &operation, const std::exception &e);
bool isConflict(const std::exception &e);

}  // namespace features::dayclose::detail
