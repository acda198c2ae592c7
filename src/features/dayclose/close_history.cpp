/*
 * Loads past day closes and shifts and turns them into report inputs. The two history lists share
 * one query helper, which takes the newest records by a field and gives an empty list on failure;
 * shifts can also be fetched by id, side by side. The report functions do no reading: they compute
 * the figures from the records they are given, for a whole day or for one shift.
 */
#include "features/dayclose/close_history.h"

#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_documents.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/session_figures.h"

namespace features::dayclose {

namespace {

constexpr int kHistoryLimit = 60;
constexpr int64_t kDaySeconds = 86'400;

// An exception_ptr gives no access to its message, so it is thrown again here to read it.
// Something that is not a std::exception gets a fixed text.
QString errorOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return utils::errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The newest records of `col` by `orderField`, each read from its map; one that does not read
// is skipped, a failed query reads as none. `tag` names them in the log.
template <typename Record>
QCoro::Task<std::vector<Record>> newestRecords(cloud::CollectionReference col, QString orderField, QString tag) {
    std::vector<Record> records;
    std::exception_ptr failure;
    try {
        auto query = col.orderBy(orderField, cloud::Desc).limit(kHistoryLimit).get();
        const cloud::QuerySnapshot snap = co_await query;
        records =
            detail::readableRecords<Record>(snap.docs(), QLatin1Char('[') + tag + QStringLiteral("] %1 skipped: %2"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logLine(QStringLiteral("[%1] load failed: %2").arg(tag, errorOf(failure)));
        co_return {};
    }
    co_return records;
}

// Handles its own failure, so one shift that cannot be read does not end loadShifts for the
// others. Missing and failed both give none, but only the failure is logged.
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
    if (!col) co_return {};
    auto loading = newestRecords<DayClose>(*col, QStringLiteral("date"), QStringLiteral("DayCloseHistory"));
    std::vector<DayClose> days = co_await loading;
    sortDayCloses(days);
    co_return days;
}

QCoro::Task<std::vector<CashSession>> CashSessionService::loadZHistory() const {
    const auto col = docs_.sessions();
    if (!col) co_return {};
    auto loading = newestRecords<CashSession>(*col, QStringLiteral("openedAt"), QStringLiteral("ZHistory"));
    // The limit applies before the filter: if 2 of the 60 newest shifts are still open, 58 are
    // returned.
    co_return closedShifts(co_await loading);
}

QCoro::Task<std::vector<CashSession>> CashSessionService::loadShifts(QStringList sessionIds) const {
    const auto col = docs_.sessions();
    std::vector<CashSession> shifts;
    if (!col || sessionIds.isEmpty()) co_return shifts;
    // Every read starts here, before the first is awaited.
    std::vector<QCoro::Task<std::optional<CashSession>>> reads;
    for (const QString &id : sessionIds) reads.push_back(readShift(col->doc(id)));
    // Awaited in the order of the ids, so the result keeps that order whichever read ends first;
    // shifts left out close the gap, so positions need not match the ids.
    for (auto &read : reads) {
        std::optional<CashSession> shift = co_await read;
        if (shift) shifts.push_back(std::move(*shift));
    }
    co_return shifts;
}

// The figures cover the shifts the day close names and a window of 86,400 seconds from the day's
// start: a start at 05:00 gives an end 24 hours later.
ZReportInputs dayReport(const DayClose &day, const std::vector<CashSession> &shifts,
                        const std::vector<PurchaseBill> &purchases) {
    const DateTime from = dayReportStart(day);
    ZReportData data = computeZReportData(day.shiftIds, purchases, shifts, from, from.addSeconds(kDaySeconds));
    return dayReportInputs(day, shifts, std::move(data));
}

// Works like dayReport with a list of one shift, but passes no time window.
ZReportInputs shiftReport(const CashSession &session, const std::vector<PurchaseBill> &purchases) {
    ZReportData data = computeZReportData(QStringList{session.sessionId}, purchases, {session});
    return shiftReportInputs(session, std::move(data));
}

}  // namespace features::dayclose
