#include "features/dayclose/close_history.h"

#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/session_figures.h"

namespace features::dayclose {

namespace {

constexpr int kHistoryLimit = 60;
constexpr int64_t kDaySeconds = 86'400;

QString errorOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return utils::errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<std::optional<CashSession>> readShift(cloud::DocumentReference ref) {
    try {
        auto reading = ref.get();
        const cloud::DocumentSnapshot snap = co_await reading;
        if (snap.exists()) co_return CashSession::fromMap(snap.data());
    } catch (...) {
        logLine(QStringLiteral("[ZHistory] shift not read: %1").arg(utils::currentCause()));
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::vector<DayClose>> CashSessionService::loadDayCloseHistory() const {
    const auto col = docs_.dayCloses();
    std::vector<DayClose> days;
    if (!col) co_return days;
    std::exception_ptr failure;
    try {
        auto query = col->orderBy(QStringLiteral("date"), cloud::Desc).limit(kHistoryLimit).get();
        const cloud::QuerySnapshot snap = co_await query;
        for (const auto &doc : snap.docs()) {
            try {
                days.push_back(DayClose::fromMap(doc.data()));
            } catch (...) {
                logLine(QStringLiteral("[DayCloseHistory] %1 skipped: %2").arg(doc.id(), utils::currentCause()));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logLine(QStringLiteral("[DayCloseHistory] load failed: %1").arg(errorOf(failure)));
        co_return {};
    }
    sortDayCloses(days);
    co_return days;
}

QCoro::Task<std::vector<CashSession>> CashSessionService::loadZHistory() const {
    const auto col = docs_.sessions();
    std::vector<CashSession> sessions;
    if (!col) co_return sessions;
    std::exception_ptr failure;
    try {
        auto query = col->orderBy(QStringLiteral("openedAt"), cloud::Desc).limit(kHistoryLimit).get();
        const cloud::QuerySnapshot snap = co_await query;
        for (const auto &doc : snap.docs()) {
            try {
                sessions.push_back(CashSession::fromMap(doc.data()));
            } catch (...) {
                logLine(QStringLiteral("[ZHistory] %1 skipped: %2").arg(doc.id(), utils::currentCause()));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logLine(QStringLiteral("[ZHistory] load failed: %1").arg(errorOf(failure)));
        co_return {};
    }
    co_return closedShifts(std::move(sessions));
}

QCoro::Task<std::vector<CashSession>> CashSessionService::loadShifts(QStringList sessionIds) const {
    const auto col = docs_.sessions();
    std::vector<CashSession> shifts;
    if (!col || sessionIds.isEmpty()) co_return shifts;
    // Every read starts here, before the first is awaited.
    std::vector<QCoro::Task<std::optional<CashSession>>> reads;
    for (const QString &id : sessionIds) reads.push_back(readShift(col->doc(id)));
    for (auto &read : reads) {
        std::optional<CashSession> shift = co_await read;
        if (shift) shifts.push_back(std::move(*shift));
    }
    co_return shifts;
}

ZReportInputs dayReport(const DayClose &day, const std::vector<CashSession> &shifts,
                        const std::vector<PurchaseBill> &purchases) {
    const DateTime from = dayReportStart(day);
    ZReportData data = computeZReportData(day.shiftIds, purchases, shifts, from, from.addSeconds(kDaySeconds));
    return dayReportInputs(day, shifts, std::move(data));
}

ZReportInputs shiftReport(const CashSession &session, const std::vector<PurchaseBill> &purchases) {
    ZReportData data = computeZReportData(QStringList{session.sessionId}, purchases, {session});
    return shiftReportInputs(session, std::move(data));
}

}  // namespace features::dayclose
