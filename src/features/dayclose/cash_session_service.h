#pragma once

// CashSessionService: the shifts of the billing counters ("cash_sessions"), their counter
// locks ("cash_session_locks") and the day closes ("day_closes") under the active root.
// Static operations; each resolves the root afresh (no root: its neutral result, no I/O) and
// catches its failures (logged with "[CashSession]"). Opening and closing a shift write the
// session and its lock in one batch that applies only while both are as they were read, so
// two tills can neither open one counter twice nor close one shift twice.

#include "core/state/stream.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "models/cash_session.h"
#include "models/day_close.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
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
    CashSessionService() = delete;

    static inline const QString kAppVersion = QStringLiteral("2.5.38");
    static constexpr int64_t kMovementWaitMs = 6'000;
    static constexpr int64_t kCountWaitMs = 6'000;

    // ---- one shift -------------------------------------------------------------------------
    // Each answers with the user's words when refused (another shift open, not open any more,
    // already counted) or not written; the cause goes to the log.
    static QCoro::Task<utils::Result<>> openSession(CashSession session, bool multiCounter);
    static QCoro::Task<utils::Result<>> closeSession(CashSession session);
    // Done also when queued after 6 s without an answer.
    static QCoro::Task<utils::Result<>> recordMovement(QString sessionId, bool paidIn, CashMovement movement);
    // Done when the count was stored, or is queued after 6 s without an answer.
    static QCoro::Task<utils::Result<>> recordCountedCash(QString sessionId, double countedCash,
                                                          double tillSpendAtCount);
    static QCoro::Task<utils::Result<>> clearCountedCash(QString sessionId);

    // ---- open-shift questions --------------------------------------------------------------
    static QCoro::Task<std::vector<CashSession>> openSessions();
    static QCoro::Task<QStringList> openCounters();
    // The same; none when the cloud could not be read.
    static QCoro::Task<std::optional<QStringList>> openCountersChecked();
    static QCoro::Task<bool> isShiftOpen(QString sessionId);
    static QCoro::Task<QStringList> stuckCounterLocks(int64_t billingCounters);
    // This counter's open shift, live (with one counter: any open shift).
    static state::Stream<std::optional<CashSession>> streamCurrentOpenSession(QString counterId, bool multiCounter);

    // ---- windows and day close -------------------------------------------------------------
    static QCoro::Task<std::optional<DayClose>> closeDay(int64_t billingCounters, QString closedBy, QString note);
    // Closed shifts of the window that no day close names yet, oldest opening first; empty
    // also when the window or the day closes already filed could not be read.
    static QCoro::Task<std::vector<CashSession>> getTodaysClosedSessions(DateTime now);
    static QCoro::Task<int64_t> nextShiftNumber(QString counterId);
    static QCoro::Task<std::optional<double>> getLastClosingFloat(std::optional<QString> counterId);
    static QCoro::Task<LegacyShifts> legacyBuildShifts();
    static state::Stream<std::vector<CashSession>> streamTodaysSessions();
    static state::Stream<std::vector<DayClose>> streamTodaysDayCloses();

    // Pure helpers of the windows.
    static DateTime windowStart(const DateTime &time);
    static QString localDateKey(const DateTime &time);
    static QString shiftSetTag(const std::vector<CashSession> &sessions);
    static QString shiftSetTag(QStringList sessionIds);
    // The lock document id of a counter: "current" for counter 1, else "counter_<id>".
    static QString lockIdFor(const QString &counterId);
};

}  // namespace features::dayclose
