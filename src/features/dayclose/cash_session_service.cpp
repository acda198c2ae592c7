/*
 * Reads and writes the shifts and counter locks in the cloud. Opening and closing read the shift
 * and lock state, judge it, and commit both documents in one batch with preconditions; a conflict
 * sends them back to reading, up to kJudgements times. Cash moves and counts first check that the
 * shift still takes cash, then write with a bounded wait, so a till without connection can go on
 * with the write queued. The open-shift questions share one query of at most 20 shifts, and the
 * live stream applies the same status filter and limit.
 */
#include "features/dayclose/cash_session_service.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_documents.h"
#include "features/dayclose/cash_inout_model.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/shift_close_model.h"
#include "features/waiter/order/live_query.h"

#include <QSet>

#include <algorithm>

namespace features::dayclose {

using namespace detail;

namespace {

const QString kShiftNotOpenedText = QStringLiteral("Could not start the shift — check your connection.");
const QString kCountNotClearedText = QStringLiteral("Could not clear the count — check your connection.");
const QString kNotTakingCash = QStringLiteral("the shift is not open or already counted");


const QString kStatus = QStringLiteral("status");
const QString kOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");
const QString kSessionId = QStringLiteral("sessionId");
const QString kCountedAt = QStringLiteral("countedAt");
// Writes of another till met between the read and the batch before the open or close gives up.
constexpr int kJudgements = 3;

// The whole content of a lock. It is set without merge, so the previous holder's fields do not
// survive. The time is the server's, not the till's.
QVariantMap lockData(const QString &sessionId, const QString &status) {
    return {{kSessionId, sessionId},
            {kStatus, status},
            {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()}};
}

// Serves shifts and locks alike, as both carry "status". A missing document is not open.
bool isOpen(const cloud::DocumentSnapshot &snap) {
    return snap.exists() && snap.data().value(kStatus).toString() == kOpen;
}

// A null countedAt means not counted, which is what clearCountedCash leaves behind. The amount is
// no test, since a counted drawer may hold 0.
bool isCounted(const cloud::DocumentSnapshot &snap) {
    const QVariant at = snap.data().value(kCountedAt);
    return at.isValid() && !at.isNull();
}

// The lock may be written by this session: no data, no session named, or this one.
bool lockOwnedBy(const QVariantMap &lock, const QString &sessionId) {
    if (lock.isEmpty()) return true;
    const QString holder = lock.value(kSessionId).toString();
    return holder.isEmpty() || holder == sessionId;
}

// Commits a batch of writes with preconditions; false when a document changed since it was
// read (the caller reads and judges again).
QCoro::Task<bool> committed(cloud::WriteBatch batch) {
    try {
        auto commit = batch.commit();
        co_await commit;
        co_return true;
    } catch (const std::exception &e) {
        // Only a conflict becomes false and leads to another judgement. Other failures go on to
        // the caller's catch, which logs them and ends the attempt.
        if (!isConflict(e)) throw;
    }
    co_return false;
}

// A shift takes money moves and a count only while it is open and its cash not yet counted.
QCoro::Task<bool> takesCash(cloud::DocumentReference ref) {
    auto read = ref.get();
    const cloud::DocumentSnapshot snap = co_await read;
    co_return isOpen(snap) && !isCounted(snap);
}

// A blank counter means counter 1, and " 2 " matches "2".
QString wantedCounter(const QString &counterId) {
    const QString trimmed = counterId.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("1") : trimmed;
}

}  // namespace

QString CashSessionService::lockIdFor(const QString &counterId) {
    const QString id = counterId.trimmed();
    if (id.isEmpty() || id == QLatin1String("1")) return QStringLiteral("current");
    return QStringLiteral("counter_") + id;
}

// Refuses when an open shift or the counter's lock stands in the way, and otherwise creates the
// shift and takes the lock together. The session id must be new: the batch does not overwrite an
// existing shift.
QCoro::Task<utils::Result<>> CashSessionService::openSession(CashSession session, bool multiCounter) const {
    const CashDocuments docs = docs_;  // the batch is made after the reads, when this may be gone
    const auto col = docs.sessions();
    const QString counter = session.effectiveCounterId();
    const auto lock = docs.lockFor(counter);
    if (!col || !lock) co_return utils::Failure{kShiftNotOpenedText, QStringLiteral("no restaurant signed in")};
    QVariantMap data = session.toMap();
    data.insert(QStringLiteral("appVersion"), kAppVersion);
    const auto sessionRef = col->doc(session.sessionId);
    try {
        // Each pass reads everything again, since a conflict means the earlier answers are out of
        // date. After the third conflict the loop ends in "not written".
        for (int judgement = 0; judgement < kJudgements; ++judgement) {
            // With one counter a single open shift already blocks, so one is enough to read. With
            // several, the shifts must be compared by counter.
            auto readOpen = openShifts(*col, multiCounter ? 20 : 1);
            const std::vector<CashSession> open = co_await readOpen;
            // With shifts open on counters 1 and 3, counter 2 may open in multi-counter mode; with
            // one counter either shift blocks it.
            const bool blocked = std::any_of(open.begin(), open.end(), [&](const CashSession &s) {
                return !multiCounter || s.effectiveCounterId() == counter;
            });
            if (blocked) co_return utils::Failure{kShiftNotOpenedText, QStringLiteral("another open shift holds the counter")};

            // The lock names the counter's last shift: while that one is open, the counter is taken.
            auto readLock = lock->get();
            const cloud::DocumentSnapshot lockSnap = co_await readLock;
            const QString holder = lockSnap.data().value(kSessionId).toString().trimmed();
            // A lock that names this same session does not block. One naming another shift blocks
            // only while that shift is open; if it is closed or gone, the lock is left over and is
            // overwritten below.
            if (!holder.isEmpty() && holder != session.sessionId) {
                auto readHolder = col->doc(holder).get();
                const cloud::DocumentSnapshot holderSnap = co_await readHolder;
                if (isOpen(holderSnap)) co_return utils::Failure{kShiftNotOpenedText, QStringLiteral("the counter's lock names an open shift")};
            }

            auto batch = docs.batch();
            // Two tills may both find the counter free. The first commit changes the lock, so the
            // second one's precondition fails, and its next pass finds the new open shift and
            // refuses. Both writes belong in this one batch, or a shift could exist without its
            // lock.
            batch.set(sessionRef, data, {}, cloud::Precondition::missing());
            batch.set(*lock, lockData(session.sessionId, kOpen), {}, cloud::unchangedSince(lockSnap));
            auto commit = committed(batch);
            if (co_await commit) co_return utils::Result<>();
        }
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("openSession"), e);
    }
    co_return utils::Failure{kShiftNotOpenedText, QStringLiteral("not written")};
}

// Stores the closed shift and releases its lock. The status and figures come from `session` as the
// caller filled it; nothing here marks the shift itself as closed.
QCoro::Task<utils::Result<>> CashSessionService::closeSession(CashSession session) const {
    const CashDocuments docs = docs_;  // the batch is made after the reads, when this may be gone
    const auto col = docs.sessions();
    const auto lock = docs.lockFor(session.effectiveCounterId());
    if (!col || !lock) co_return utils::Failure{kCloseRefusedText, QStringLiteral("no restaurant signed in")};
    const auto sessionRef = col->doc(session.sessionId);
    try {
        for (int judgement = 0; judgement < kJudgements; ++judgement) {
            auto readSession = sessionRef.get();
            const cloud::DocumentSnapshot snap = co_await readSession;
            // Also ends a lost race: when another till closed the shift between read and commit,
            // the next pass finds it closed and refuses instead of writing over the other's
            // figures.
            if (!isOpen(snap)) co_return utils::Failure{kCloseRefusedText, QStringLiteral("the shift is not open")};
            auto readLock = lock->get();
            const cloud::DocumentSnapshot lockSnap = co_await readLock;

            auto batch = docs.batch();
            // Merged, so fields of the stored shift that toMap does not name are kept.
            batch.set(sessionRef, session.toMap(), cloud::SetOptions::merge(), cloud::unchangedSince(snap));
            // A lock that names another session is left alone, and the shift is still closed.
            // Closing A while the lock names B must not free B's counter.
            if (lockOwnedBy(lockSnap.data(), session.sessionId))
                batch.set(*lock, lockData(session.sessionId, kClosed), {}, cloud::unchangedSince(lockSnap));
            auto commit = committed(batch);
            if (co_await commit) co_return utils::Result<>();
        }
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("closeSession"), e);
    }
    co_return utils::Failure{kCloseRefusedText, QStringLiteral("not written")};
}

QCoro::Task<utils::Result<>> CashSessionService::recordMovement(QString sessionId, bool paidIn,
                                                                CashMovement movement) const {
    const auto col = docs_.sessions();
    if (!col) co_return utils::Failure{kMovementFailedText, QStringLiteral("no restaurant signed in")};
    try {
        const auto ref = col->doc(sessionId);
        auto checking = takesCash(ref);
        if (!co_await checking) co_return utils::Failure{kMovementFailedText, kNotTakingCash};
        const QString key = paidIn ? QStringLiteral("paidIn") : QStringLiteral("paidOut");
        // arrayUnion adds to the stored list without sending the whole list, so moves from two
        // devices do not replace each other; an element equal to a stored one is not added again.
        // A timeout is no failure: the write stays queued and the answer is success. An error
        // within the wait is a failure.
        auto bounded =
            async::withTimeout(ref.update({{key, cloud::FieldValue::arrayUnion({movement.toMap()})}}), kMovementWaitMs);
        if (!co_await bounded) logLine(QStringLiteral("[CashSession] movement queued offline"));
        co_return utils::Result<>();
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("recordMovement"), e);
    }
    co_return utils::Failure{kMovementFailedText, QStringLiteral("not written")};
}

// Stores the count and thereby stops the shift from taking cash: once countedAt is set, takesCash
// refuses further moves and a second count until clearCountedCash resets it.
QCoro::Task<utils::Result<>> CashSessionService::recordCountedCash(QString sessionId, double countedCash,
                                                                   double tillSpendAtCount) const {
    const auto col = docs_.sessions();
    if (!col) co_return utils::Failure{kLockFailedText, QStringLiteral("no restaurant signed in")};
    const auto ref = col->doc(sessionId);
    try {
        auto checking = takesCash(ref);
        if (!co_await checking) co_return utils::Failure{kLockFailedText, kNotTakingCash};
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("recordCountedCash"), e);
        co_return utils::Failure{kLockFailedText, QStringLiteral("not written")};
    }
    // The count is shown against the expected cash only once it is stored (or queued).
    try {
        // The three fields go in one write, so an amount is not stored without its time. The time
        // is this device's clock in UTC. As with a movement, running out of time means queued and
        // counts as done.
        auto bounded = async::withTimeout(
            ref.set({{QStringLiteral("countedCash"), countedCash},
                     {kCountedAt, QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now().toUtc()))},
                     {QStringLiteral("tillSpendAtCount"), tillSpendAtCount}},
                    cloud::SetOptions::merge()),
            kCountWaitMs);
        if (!co_await bounded) logLine(QStringLiteral("[CashSession] count queued offline"));
        co_return utils::Result<>();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CashSession] countedCash push failed: %1").arg(utils::errorText(e)));
    }
    co_return utils::Failure{kLockFailedText, QStringLiteral("not written")};
}

// Takes a count back so that the shift accepts cash moves and a new count again. It asks only that
// the shift is open, so clearing one that was not counted succeeds too. The write is awaited
// without a time limit, unlike the count itself.
QCoro::Task<utils::Result<>> CashSessionService::clearCountedCash(QString sessionId) const {
    const auto col = docs_.sessions();
    if (!col) co_return utils::Failure{kCountNotClearedText, QStringLiteral("no restaurant signed in")};
    try {
        const auto ref = col->doc(sessionId);
        auto read = ref.get();
        const cloud::DocumentSnapshot snap = co_await read;
        if (!isOpen(snap)) co_return utils::Failure{kCountNotClearedText, QStringLiteral("the shift is not open")};
        auto write = ref.set({{QStringLiteral("countedCash"), 0.0},
                              {kCountedAt, QVariant::fromValue(nullptr)},
                              {QStringLiteral("tillSpendAtCount"), 0.0}},
                             cloud::SetOptions::merge());
        co_await write;
        co_return utils::Result<>();
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("clearCountedCash"), e);
    }
    co_return utils::Failure{kCountNotClearedText, QStringLiteral("not written")};
}

// An empty list can mean no open shift, no root or a failed read. Where the difference matters,
// ask openCountersChecked.
QCoro::Task<std::vector<CashSession>> CashSessionService::openSessions() const {
    const auto col = docs_.sessions();
    if (!col) co_return {};
    try {
        auto read = openShifts(*col, 20);
        co_return co_await read;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("openSessions"), e);
    }
    co_return {};
}

// Turns "could not be read" into an empty list, so a caller cannot take empty as proof that all
// counters are closed.
QCoro::Task<QStringList> CashSessionService::openCounters() const {
    auto asking = openCountersChecked();
    const std::optional<QStringList> open = co_await std::move(asking);
    co_return open.value_or(QStringList());
}

// Each counter is listed once, in text order, so "10" comes before "2".
QCoro::Task<std::optional<QStringList>> CashSessionService::openCountersChecked() const {
    const auto col = docs_.sessions();
    if (!col) co_return std::nullopt;
    try {
        auto read = openShifts(*col, 20);
        const std::vector<CashSession> open = co_await read;
        QStringList counters;
        for (const auto &s : open)
            if (!counters.contains(s.effectiveCounterId())) counters << s.effectiveCounterId();
        counters.sort();
        co_return counters;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("openCounters"), e);
    }
    co_return std::nullopt;
}

// Goes through openSessions, so a failed read answers false just like a closed shift.
QCoro::Task<bool> CashSessionService::isShiftOpen(QString sessionId) const {
    const QString id = sessionId.trimmed();
    if (id.isEmpty()) co_return false;
    auto read = openSessions();
    const std::vector<CashSession> open = co_await read;
    co_return std::any_of(open.begin(), open.end(), [&](const CashSession &s) { return s.sessionId == id; });
}

// Finds counters whose lock says open while no open shift backs it: if lock 2 names shift A and A
// is not among the open shifts, "2" is listed. Empty also when there are fewer than two counters
// or a read failed.
QCoro::Task<QStringList> CashSessionService::stuckCounterLocks(int64_t billingCounters) const {
    const CashDocuments docs = docs_;  // the locks are read after the shifts, when this may be gone
    const auto col = docs.sessions();
    if (!col || billingCounters < 2) co_return {};
    try {
        auto read = openShifts(*col, 20);
        const std::vector<CashSession> open = co_await read;
        QSet<QString> openIds;
        for (const auto &s : open) openIds.insert(s.sessionId);
        QStringList stuck;
        // Tries the numbers 1 to 9 whatever billingCounters is, so a lock left on a counter above
        // the present number is found too.
        for (int n = 1; n <= 9; ++n) {
            const auto lock = docs.lockFor(QString::number(n));
            if (!lock) co_return {};
            auto readLock = lock->get();
            const cloud::DocumentSnapshot snap = co_await readLock;
            if (!isOpen(snap)) continue;
            const QString id = snap.data().value(kSessionId).toString().trimmed();
            // An open lock that names no shift counts as stuck, as nothing could ever match it.
            if (!id.isEmpty() && openIds.contains(id)) continue;
            stuck << QString::number(n);
        }
        co_return stuck;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("stuckCounterLocks"), e);
    }
    co_return {};
}

// The query function holds its own copy of the documents helper, so the stream does not depend on
// this service staying alive, and it looks up the root when it is run. No root means no query.
state::Stream<std::optional<CashSession>> CashSessionService::streamCurrentOpenSession(QString counterId,
                                                                                       bool multiCounter) const {
    const QString wanted = wantedCounter(counterId);
    return waiter::liveQuery<std::optional<CashSession>>(
        QStringLiteral("[CashSession] streamCurrentOpenSession"),
        [docs = docs_]() -> std::optional<cloud::Query> {
            const auto col = docs.sessions();
            if (!col) return std::nullopt;
            return col->where(kStatus, cloud::Op::Equal, kOpen).limit(20);
        },
        [wanted, multiCounter](const waiter::LiveResult &r) -> std::optional<CashSession> {
            // One counter has one open shift; a device that has not yet heard that counters were
            // turned on elsewhere sees several and takes the lowest counter's, as the shop-wide
            // fallback does, never whichever the store lists first.
            std::optional<CashSession> lowest;
            for (const auto &doc : r.snapshot.docs()) {
                // Caught per document, so one unreadable shift is logged and passed over while the
                // others still count.
                try {
                    CashSession s = CashSession::fromMap(doc.data());
                    if (multiCounter && s.effectiveCounterId() == wanted) return s;
                    // Counters compare as text: with "3" and "2" open, the shift of "2" is taken
                    // in whatever order they arrive.
                    if (!multiCounter && (!lowest || s.effectiveCounterId() < lowest->effectiveCounterId()))
                        lowest = std::move(s);
                } catch (const std::exception &e) {
                    logLine(QStringLiteral("[CashSession] skip %1: %2").arg(doc.id(), utils::errorText(e)));
                }
            }
            return lowest;
        });
}

}  // namespace features::dayclose
