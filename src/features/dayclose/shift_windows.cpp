/*
 * Works out which shifts still belong to an unfiled day, files them as one DayClose, and supplies
 * the shift number and float for the next shift. A shift counts as filed once a day close lists
 * its id, so most methods here compare a 7-day window of sessions with a 14-day window of day
 * closes. Reads that decide what gets filed give up on any failure, while those that only suggest
 * a number or a float fall back to a default. The two streams use the same windows for live lists.
 */
#include "features/dayclose/cash_session_service.h"

#include "core/device/counter_identity.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_documents.h"
#include "features/waiter/order/live_query.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace features::dayclose {

using namespace detail;

namespace {

const QString kOpenedAt = QStringLiteral("openedAt");
const QString kDate = QStringLiteral("date");
constexpr int64_t kDaySeconds = 86'400;

QVariant stamp(const DateTime &time) {
    return QVariant::fromValue(cloud::Timestamp::fromDateTime(time));
}

// The sessions opened since the window start of `now`; an unreadable one fails the read.
QCoro::Task<std::vector<CashSession>> windowSessions(cloud::CollectionReference sessions, DateTime now) {
    // Taken by value, the collection and `now` live in the coroutine frame, so they stay valid
    // even if the caller's own objects go while the read is pending.
    auto read = sessions.where(kOpenedAt, cloud::Op::GreaterOrEqual, stamp(CashSessionService::windowStart(now))).get();
    const cloud::QuerySnapshot snap = co_await read;
    std::vector<CashSession> result;
    for (const auto &doc : snap.docs()) result.push_back(CashSession::fromMap(doc.data()));
    co_return result;
}

// The reach is twice the 7 days of windowStart(), because a day close is dated by its earliest
// shift. A shift opened 7 days ago may have been filed that same day together with one opened 7
// days before it, so its close is dated 14 days back. A shorter reach would miss that close and
// the shift would look unfiled.
QString consolidationKey(const DateTime &now) {
    return CashSessionService::localDateKey(now.addSeconds(-14 * kDaySeconds));
}

// The ids named by the day closes of the last 14 days. A failed read throws: treating it as
// "nothing filed yet" would file those shifts again and count their sales twice.
QCoro::Task<QSet<QString>> consolidatedShiftIds(cloud::CollectionReference dayCloses, DateTime now) {
    auto read = dayCloses.where(kDate, cloud::Op::GreaterOrEqual, consolidationKey(now)).get();
    const cloud::QuerySnapshot snap = co_await read;
    QSet<QString> ids;
    // A close without a shiftIds list adds nothing, and an id named by two closes is held once.
    for (const auto &doc : snap.docs())
        for (const QVariant &id : doc.data().value(QStringLiteral("shiftIds")).toList()) ids.insert(id.toString());
    co_return ids;
}

// The same, leniently: an empty set on failure.
QCoro::Task<QSet<QString>> consolidatedShiftIdsOrNone(const CashDocuments &docs) {
    const auto col = docs.dayCloses();
    if (!col) co_return {};
    try {
        auto read = consolidatedShiftIds(*col, DateTime::now());
        // The await has to stay inside the try: a failed read throws at the co_await, and handing
        // the task on unawaited would carry the error past the catch.
        co_return co_await read;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("_consolidatedShiftIds"), e);
    }
    co_return {};
}

bool openedBefore(const CashSession &a, const CashSession &b) {
    return a.openedAt.isBefore(b.openedAt);
}

// A live result's readable records, latest `at` first; `skipped` logs one that does not read.
template <typename Record>
std::function<std::vector<Record>(const waiter::LiveResult &)> newestFirst(DateTime Record::*at, QString skipped) {
    return [at, skipped](const waiter::LiveResult &r) {
        std::vector<Record> list = readableRecords<Record>(r.snapshot.docs(), skipped);
        // The sort is stable, so records with equal times keep the order in which the snapshot
        // gave them.
        std::stable_sort(list.begin(), list.end(),
                         [at](const Record &a, const Record &b) { return (a.*at).isAfter(b.*at); });
        return list;
    };
}

}  // namespace

// Goes back 7 days and then down to local midnight, so the whole first day is included: Friday
// 15:00 gives the previous Friday 00:00 local time, returned in UTC.
DateTime CashSessionService::windowStart(const DateTime &time) {
    return time.toLocal().addSeconds(-7 * kDaySeconds).startOfDay().toUtc();
}

// The zero padding makes text order equal date order, which the range queries on `date` depend on.
// Unpadded, month 9 would sort after month 10.
QString CashSessionService::localDateKey(const DateTime &time) {
    const DateTime local = time.toLocal();
    return QStringLiteral("%1-%2-%3")
        .arg(local.year(), 4, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.day(), 2, 10, QLatin1Char('0'));
}

// The tag depends on which ids are in the set and not on their order, because the by-value copy is
// sorted before hashing. "b,a" and "a,b" therefore give the same tag, and adding or removing a
// shift normally gives another.
QString CashSessionService::shiftSetTag(QStringList sessionIds) {
    // Plain code-unit order, not a locale's.
    std::sort(sessionIds.begin(), sessionIds.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    const QString joined = sessionIds.join(QLatin1Char(','));
    // This is 32-bit FNV-1a, fed whole UTF-16 units instead of bytes. The unsigned type matters,
    // since the multiplication is meant to wrap at 32 bits; any change here changes the document
    // ids that closeDay() builds.
    quint32 hash = 0x811c9dc5u;
    for (const QChar unit : joined) {
        hash ^= quint32(unit.unicode());
        hash *= 16777619u;
    }
    return QString::number(hash, 36);
}

QString CashSessionService::shiftSetTag(const std::vector<CashSession> &sessions) {
    QStringList ids;
    for (const auto &s : sessions) ids << s.sessionId;
    return shiftSetTag(ids);
}

// Returns an empty list both when nothing is waiting and when a read fails, so callers can't tell
// the two apart.
QCoro::Task<std::vector<CashSession>> CashSessionService::getTodaysClosedSessions(DateTime now) const {
    const auto col = docs_.sessions();
    const auto closes = docs_.dayCloses();
    if (!col || !closes) co_return {};
    try {
        // Uses the strict read: if the filed ids can't be fetched, the exception leads to an empty
        // result instead of offering filed shifts again.
        auto readFiled = consolidatedShiftIds(*closes, now);
        const QSet<QString> filed = co_await readFiled;
        auto readWindow = windowSessions(*col, now);
        std::vector<CashSession> window = co_await readWindow;
        std::vector<CashSession> closed;
        for (auto &s : window)
            if (s.status == QLatin1String("closed") && !filed.contains(s.sessionId)) closed.push_back(std::move(s));
        // Oldest first is a promise to closeDay(), which takes the day's date from the front
        // element.
        std::stable_sort(closed.begin(), closed.end(), openedBefore);
        co_return closed;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("getTodaysClosedSessions"), e);
    }
    co_return {};
}

// Gives none for every outcome but a completed write: collections or lock refs not available, no
// closed shift waiting, a shift still open, or a failed read or write.
QCoro::Task<std::optional<DayClose>> CashSessionService::closeDay(int64_t billingCounters, QString closedBy,
                                                                  QString note) const {
    const auto closes = docs_.dayCloses();
    const auto col = docs_.sessions();
    const bool multiCounter = billingCounters > 1;
    if (!closes || !col || docs_.lockRefsFor(billingCounters).empty()) co_return std::nullopt;
    auto readClosed = getTodaysClosedSessions(DateTime::now());
    const std::vector<CashSession> closed = co_await readClosed;
    if (closed.empty()) co_return std::nullopt;
    // The date comes from the earliest shift, not from the moment of closing: a shift opened
    // Monday 22:00 and closed on Tuesday is filed under Monday.
    const QString date = localDateKey(closed.front().openedAt);
    // Date plus tag makes the id repeatable. Two counters closing the same shifts, or a retry
    // after an unclear failure, write to one document instead of counting the sales in two.
    const QString id = date + QLatin1Char('-') + shiftSetTag(closed);
    const DayClose day = DayClose::fromClosedSessions(closed, closedBy, date, note);
    try {
        // A single open shift stops the close, because `day` is built from closed shifts only.
        auto readOpen = openShifts(*col, multiCounter ? 20 : 1);
        const std::vector<CashSession> open = co_await readOpen;
        if (!open.empty()) co_return std::nullopt;
        auto write = closes->doc(id).set(day.toMap());
        co_await write;
        co_return day;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("closeDay"), e);
    }
    co_return std::nullopt;
}

// Counts this counter's unfiled shifts in the window, open or closed, and adds 1, so numbering
// starts over after a day close. With 5 shifts in the window and 3 of them filed, the next is
// number 3.
QCoro::Task<int64_t> CashSessionService::nextShiftNumber(QString counterId) const {
    const auto col = docs_.sessions();
    if (!col) co_return 1;
    const QString counter = counterId.trimmed().isEmpty() ? QStringLiteral("1") : counterId.trimmed();
    try {
        // The lenient read is enough here: without the filed ids the number merely comes out
        // higher, and nothing is filed from it.
        auto readFiled = consolidatedShiftIdsOrNone(docs_);
        const QSet<QString> filed = co_await readFiled;
        auto readWindow = windowSessions(*col, DateTime::now());
        const std::vector<CashSession> window = co_await readWindow;
        const auto count = std::count_if(window.begin(), window.end(), [&](const CashSession &s) {
            return !filed.contains(s.sessionId) && s.effectiveCounterId() == counter;
        });
        co_return int64_t(count) + 1;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("nextShiftNumber"), e);
    }
    co_return 1;
}

QCoro::Task<std::optional<double>> CashSessionService::getLastClosingFloat(std::optional<QString> counterId) const {
    const auto col = docs_.sessions();
    if (!col) co_return std::nullopt;
    const std::optional<QString> counter = counterId ? std::optional<QString>(counterId->trimmed()) : std::nullopt;
    try {
        // The counter is filtered after the read, so a given counter id needs a longer list to
        // find its own last shift among those of other counters.
        auto read = col->orderBy(kOpenedAt, cloud::Desc).limit(counter ? 40 : 10).get();
        const cloud::QuerySnapshot snap = co_await read;
        for (const auto &doc : snap.docs()) {
            const CashSession s = CashSession::fromMap(doc.data());
            if (counter && !counter->isEmpty() && s.effectiveCounterId() != *counter) continue;
            if (s.status != QLatin1String("closed")) continue;
            // The newest closed shift decides alone. If it closed with 0, the answer is none, even
            // if an older one closed with 150.
            if (s.closingFloat > 0) co_return s.closingFloat;
            co_return std::nullopt;
        }
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("getLastClosingFloat"), e);
    }
    co_return std::nullopt;
}

// Counts shifts whose document has no app version. `checked = false` marks a count that couldn't
// be made, which is different from a count of 0.
QCoro::Task<LegacyShifts> CashSessionService::legacyBuildShifts() const {
    const auto col = docs_.sessions();
    if (!col) co_return LegacyShifts{.checked = false};
    try {
        // Keyed by document id, so a shift found by both queries counts once. If A and B are open,
        // and the second query finds A and C, the total is 3; with no version on A and C, two are
        // legacy and one of those is open.
        QMap<QString, QVariantMap> seen;
        QSet<QString> openIds;
        auto readOpen = col->where(QStringLiteral("status"), cloud::Op::Equal, QStringLiteral("open")).limit(20).get();
        const cloud::QuerySnapshot open = co_await readOpen;
        for (const auto &doc : open.docs()) {
            seen.insert(doc.id(), doc.data());
            openIds.insert(doc.id());
        }
        if (const std::optional<DateTime> aware = CounterIdentity::counterAwareSince()) {
            const DateTime start = windowStart(DateTime::now());
            // Takes the later of the two times, so shifts from before counter awareness are looked
            // at only if they are still open.
            const DateTime from = aware->isAfter(start) ? *aware : start;
            auto readSince = col->where(kOpenedAt, cloud::Op::GreaterOrEqual, stamp(from)).get();
            const cloud::QuerySnapshot since = co_await readSince;
            for (const auto &doc : since.docs()) seen.insert(doc.id(), doc.data());
        }
        LegacyShifts result;
        QSet<QString> versions;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            const QString version = it.value().value(QStringLiteral("appVersion")).toString().trimmed();
            if (!version.isEmpty()) {
                versions.insert(version);
                continue;
            }
            ++result.legacyShifts;
            if (openIds.contains(it.key())) ++result.openLegacyShifts;
        }
        result.totalShifts = seen.size();
        result.versionsSeen = QStringList(versions.begin(), versions.end());
        // QSet has no fixed order; sorting keeps the list the same from one call to the next.
        result.versionsSeen.sort();
        co_return result;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("legacyBuildShifts"), e);
    }
    co_return LegacyShifts{.checked = false};
}

state::Stream<std::vector<CashSession>> CashSessionService::streamTodaysSessions() const {
    return waiter::liveQuery<std::vector<CashSession>>(
        QStringLiteral("[CashSession] streamTodaysSessions"),
        [docs = docs_]() -> std::optional<cloud::Query> {
            // The lambda holds its own copy of `docs_`, so it doesn't depend on this service
            // staying alive, and it works out the window start when it runs.
            const auto col = docs.sessions();
            if (!col) return std::nullopt;
            return col->where(kOpenedAt, cloud::Op::GreaterOrEqual, stamp(windowStart(DateTime::now())));
        },
        newestFirst<CashSession>(&CashSession::openedAt, QStringLiteral("[CashSession] skip %1: %2")));
}

state::Stream<std::vector<DayClose>> CashSessionService::streamTodaysDayCloses() const {
    return waiter::liveQuery<std::vector<DayClose>>(
        QStringLiteral("[CashSession] streamTodaysDayCloses"),
        [docs = docs_]() -> std::optional<cloud::Query> {
            const auto col = docs.dayCloses();
            if (!col) return std::nullopt;
            // Selected by the date of the earliest shift but sorted by closing time, so the latest
            // close comes first even if it covers older shifts.
            return col->where(kDate, cloud::Op::GreaterOrEqual, consolidationKey(DateTime::now()));
        },
        newestFirst<DayClose>(&DayClose::closedAt, QStringLiteral("[CashSession] skip dayclose %1: %2")));
}

}  // namespace features::dayclose
