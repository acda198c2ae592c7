/*
 * Locates the cash-session documents in the cloud and reads the open shifts. Collection paths hang
 * off the restaurant's root document, which is asked for anew at each call, so a missing root
 * yields no reference instead of a wrong path. The free functions read shifts, log failures and
 * sort conflicts from other errors.
 */
#include "features/dayclose/cash_documents.h"

#include "cloud/value/error.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_session_service.h"

namespace features::dayclose::detail {

std::optional<cloud::CollectionReference> CashDocuments::underRoot(const QString &name) const {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db_.collection(*root + QLatin1Char('/') + name);
}

std::optional<cloud::CollectionReference> CashDocuments::sessions() const {
    return underRoot(QStringLiteral("cash_sessions"));
}

std::optional<cloud::CollectionReference> CashDocuments::dayCloses() const {
    return underRoot(QStringLiteral("day_closes"));
}

std::optional<cloud::DocumentReference> CashDocuments::lockFor(const QString &counterId) const {
    const auto locks = underRoot(QStringLiteral("cash_session_locks"));
    if (!locks) return std::nullopt;
    // The id comes from CashSessionService, so the rule that maps a counter to its lock lives in
    // one place.
    return locks->doc(CashSessionService::lockIdFor(counterId));
}

std::vector<cloud::DocumentReference> CashDocuments::lockRefsFor(int64_t billingCounters) const {
    std::vector<cloud::DocumentReference> refs;
    // The exact count does not matter beyond one: 2 billing counters already give the locks of 1
    // to 9, while 1, 0 or a negative count gives counter 1 alone. Without a root the list stays
    // empty.
    const int last = billingCounters > 1 ? 9 : 1;
    for (int n = 1; n <= last; ++n)
        if (auto ref = lockFor(QString::number(n))) refs.push_back(*ref);
    return refs;
}

CashSession placeholderSession(const QString &id) {
    CashSession s;
    s.sessionId = id;
    s.status = QStringLiteral("open");
    // The real opening time is unknown, so the moment of the read stands in for it.
    s.openedAt = DateTime::now();
    return s;
}

QCoro::Task<std::vector<CashSession>> openShifts(cloud::CollectionReference sessions, int limit) {
    auto read = sessions.where(QStringLiteral("status"), cloud::Op::Equal, QStringLiteral("open")).limit(limit).get();
    const cloud::QuerySnapshot snap = co_await read;
    std::vector<CashSession> open;
    for (const auto &doc : snap.docs()) {
        // Caught per document, so one unreadable shift neither hides the others nor drops out
        // itself; callers still see that a shift is open.
        try {
            open.push_back(CashSession::fromMap(doc.data()));
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[CashSession] unparsable open session %1: %2").arg(doc.id(), utils::errorText(e)));
            open.push_back(placeholderSession(doc.id()));
        }
    }
    co_return open;
}

void logFailure(const QString &operation, const std::exception &e) {
    logLine(QStringLiteral("[CashSession] %1 failed: %2").arg(operation, utils::errorText(e)));
}

bool isConflict(const std::exception &e) {
    // The pointer form of dynamic_cast gives null for an exception of another type, which then
    // counts as no conflict.
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&e);
    return cloudError &&
           (cloudError->code() == cloud::ErrorCode::FailedPrecondition ||
            cloudError->code() == cloud::ErrorCode::AlreadyExists || cloudError->code() == cloud::ErrorCode::Aborted);
}

}  // namespace features::dayclose::detail
