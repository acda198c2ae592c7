#pragma once

// CashSessionService: the shifts of the billing counters ("cash_sessions"), their counter
// locks ("cash_session_locks") and the day closes ("day_closes") under the active root, in the
// cloud client it is given. Each operation resolves the root afresh (no root: its neutral result, no I/O) and
// catches its failures (logged with "[CashSession]"). Opening and closing a shift write the
// session and its lock in one batch that applies only while both are as they were read, so
// two tills can neither open one counter twice nor close one shift twice.

#include "core/state/stream.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_documents.h"
#include "models/cash_session.h"
#include "models/day_close.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace features::dayclose {

struct LegacyShifts {
    int64_t legacyShifts = 0;
    int64_t openLegacyShifts = 0;
    int64_t totalShifts = 0;
    QStringList versionsSeen;
    bool checked = true;  // false: the cloud could not be read
    bool operator==(const LegacyShifts &) const = default;
};

class CashSessionService {
public:
    explicit CashSessionService(cloud::Firestore db) : docs_(std::move(db)) {}

    static inline const QString kAppVersion = QStringLiteral("2.5.38");
    static constexpr int64_t kMovementWaitMs = 6'000;
    static constexpr int64_t kCountWaitMs = 6'000;

    // ---- one shift -------------------------------------------------------------------------
    // Each answers with the user's words when refused (another shift open, not open any more,
    // already counted) or not written; the cause goes to the log.
    QCoro::Task<utils::Result<>> openSession(CashSession session, bool multiCounter) const;
    QCoro::Task<utils::Result<>> closeSession(CashSession session) const;
    // Done also when queued after 6 s without an answer.
    QCoro::Task<utils::Result<>> recordMovement(QString sessionId, bool paidIn, CashMovement movement) const;
    // Done when the count was stored, or is queued after 6 s without an answer.
    QCoro::Task<utils::Result<>> recordCountedCash(QString sessionId, double countedCash,
                                                   double tillSpendAtCount) const;
    QCoro::Task<utils::Result<>> clearCountedCash(QString sessionId) const;

    // ---- open-shift questions --------------------------------------------------------------
    QCoro::Task<std::vector<CashSession>> openSessions() const;
    QCoro::Task<QStringList> openCounters() const;
    // The same; none when the cloud could not be read.
    QCoro::Task<std::optional<QStringList>> openCountersChecked() const;
    QCoro::Task<bool> isShiftOpen(QString sessionId) const;
    QCoro::Task<QStringList> stuckCounterLocks(int64_t billingCounters) const;
    // This counter's open shift, live (with one counter: any open shift).
    state::Stream<std::optional<CashSession>> streamCurrentOpenSession(QString counterId, bool multiCounter) const;

    // ---- windows and day close -------------------------------------------------------------
    QCoro::Task<std::optional<DayClose>> closeDay(int64_t billingCounters, QString closedBy, QString note) const;
    // Closed shifts of the window that no day close names yet, oldest opening first; empty
    // also when the window or the day closes already filed could not be read.
    QCoro::Task<std::vector<CashSession>> getTodaysClosedSessions(DateTime now) const;
    QCoro::Task<int64_t> nextShiftNumber(QString counterId) const;
    QCoro::Task<std::optional<double>> getLastClosingFloat(std::optional<QString> counterId) const;
    QCoro::Task<LegacyShifts> legacyBuildShifts() const;
    state::Stream<std::vector<CashSession>> streamTodaysSessions() const;
    state::Stream<std::vector<DayClose>> streamTodaysDayCloses() const;

    // Pure helpers of the windows.
    static DateTime windowStart(const DateTime &time);
    static QString localDateKey(const DateTime &time);
    static QString shiftSetTag(const std::vector<CashSession> &sessions);
    static QString shiftSetTag(QStringList sessionIds);
    // The lock document id of a counter: "current" for counter 1, else "counter_<id>".
    static QString lockIdFor(const QString &counterId);

    // ---- histories -------------------------------------------------------------------------
    // The 60 latest day closes by date, newest first ("[DayCloseHistory] load failed: ..." on error).
    QCoro::Task<std::vector<DayClose>> loadDayCloseHistory() const;
    // The closed shifts among the 60 most recently opened ("[ZHistory] load failed: ..." on error).
    QCoro::Task<std::vector<CashSession>> loadZHistory() const;
    // The shifts of these ids, all read at once; a missing, failed or unreadable one is left out.
    QCoro::Task<std::vector<CashSession>> loadShifts(QStringList sessionIds) const;

private:
    detail::CashDocuments docs_;
};

}  // namespace features::dayclose
