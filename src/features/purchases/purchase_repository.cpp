/*
 * Stores and reads a restaurant's purchase bills in Firestore and hands out bill numbers.
 * Everything hangs on FirebaseService::restaurantDoc(): without it the stream and the dated query
 * give empty lists, saveBill returns false and nextNumber makes a number from the clock. The bills
 * sit in a collection below that document, while the counter is a field of the document itself and
 * is raised in a transaction. Saving does not wait for the write, and numbering waits only for a
 * limited time.
 */
#include "features/purchases/purchase_repository.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/live_query_list.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/purchases/purchases_log.h"

#include <QMetaType>

#include <memory>
#include <optional>

namespace features::purchases {

namespace {

const QString kCollection = QStringLiteral("purchase_bills");
const QString kCounter = QStringLiteral("lastPurchaseNumber");

// Looks at the stored type without converting, so a text such as "12" does not count as a number.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Exceptions of the write end here as a log line. `failure` stays null unless one was caught,
// which is how success is told apart.
QCoro::Task<> logFailure(QCoro::Task<> write, QString what) {
    QString failure;
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        failure = utils::errorText(e);
    }
    if (!failure.isNull()) purchasesLog(QStringLiteral("%1: %2").arg(what, failure));
}

// What the numbering transaction found; shared with its body, which may run again.
struct Numbering {
    bool abandoned = false;  // the caller stopped waiting: a late run must not raise the counter
    std::optional<int64_t> next;
    std::optional<QString> notANumber;  // the stored counter, when it is not a number
};

}  // namespace

std::optional<cloud::CollectionReference> PurchaseRepository::bills() const {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db_.collection(*root + QLatin1Char('/') + kCollection);
}

state::Stream<std::vector<PurchaseBill>> PurchaseRepository::stream() const {
    const auto c = bills();
    if (!c) return state::Stream<std::vector<PurchaseBill>>::value({});
    return firebase::liveQueryList<PurchaseBill>(c->orderBy(QStringLiteral("createdAt"), cloud::Desc).limit(kListLimit),
                                                 &PurchaseBill::fromMap);
}

bool PurchaseRepository::saveBill(const PurchaseBill &bill) const {
    const auto c = bills();
    if (!c) return false;
    // The caller is not held up by the write, so true means only that it was started; a later
    // failure shows up in the log alone.
    async::fireAndForget(logFailure(c->doc(bill.id).set(bill.toMap()), QStringLiteral("purchase save failed")),
                         QStringLiteral("purchases"));
    return true;
}

QString PurchaseRepository::fallbackNumber(const DateTime &at) {
    // 5 March 2024 at 09:07:02 gives PI-240305-090702.
    return QStringLiteral("PI-") + QString::number(at.year() % 100) + two(at.month()) + two(at.day()) +
           QLatin1Char('-') + two(at.hour()) + two(at.minute()) + two(at.second());
}

QCoro::Task<QString> PurchaseRepository::nextNumber() const {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return fallbackNumber(DateTime::now());
    const cloud::Firestore db = db_;  // the transaction may run again once this repository is gone
    // Shared ownership, because the body may still run after this coroutine has given up and its
    // locals are gone.
    auto numbering = std::make_shared<Numbering>();
    std::function<QCoro::Task<void>(cloud::Transaction &)> body =
        [db, path = *root, numbering](cloud::Transaction &t) -> QCoro::Task<void> {
        const cloud::DocumentReference ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        // Each run starts clean; otherwise a rerun that stops early would leave the result of an
        // earlier attempt standing.
        numbering->next.reset();
        numbering->notANumber.reset();
        // Tested after the read, the body's only wait, so giving up during the read is still
        // noticed before the counter is set.
        if (numbering->abandoned) co_return;
        const QVariant raw = snap.exists() ? snap.data().value(kCounter) : QVariant();
        // A missing document or field counts as 0, so the first number is PI-0001.
        int64_t last = 0;
        if (raw.isValid() && !raw.isNull()) {
            if (!isNumber(raw)) {
                numbering->notANumber = raw.toString();
                co_return;
            }
            // Going through double accepts whole and floating values alike; a fraction is cut off,
            // so 41.7 counts as 41.
            last = static_cast<int64_t>(raw.toDouble());
        }
        // Merging leaves the document's other fields alone; a plain set would replace them all.
        t.set(ref, {{kCounter, qlonglong(last + 1)}}, cloud::SetOptions::merge());
        numbering->next = last + 1;
    };
    QString failure;
    try {
        auto running = async::withTimeout(db.runTransaction(body), kNumberWaitMs);
        const bool answered = co_await running;
        if (!answered) {
            numbering->abandoned = true;
            failure = QStringLiteral("no answer within 4 s");
        } else if (numbering->notANumber) {
            failure = QStringLiteral("the counter is not a number: %1").arg(*numbering->notANumber);
        } else if (numbering->next) {
            // A stored 41 gives PI-0042. Four digits are a minimum, so 10000 is written in full.
            co_return QStringLiteral("PI-") + QStringLiteral("%1").arg(*numbering->next, 4, 10, QLatin1Char('0'));
        } else {
            failure = QStringLiteral("no counter value");
        }
    } catch (const std::exception &e) {
        numbering->abandoned = true;
        failure = utils::errorText(e);
    }
    purchasesLog(QStringLiteral("purchase nextNumber failed: %1").arg(failure));
    co_return fallbackNumber(DateTime::now());
}

QCoro::Task<std::vector<PurchaseBill>> PurchaseRepository::billsDated(DateTime from, DateTime to,
                                                                     QStringList fields) const {
    const auto c = bills();
    if (!c) co_return {};
    const QString field = QStringLiteral("date");
    // The dates are compared as text, so the bounds must have the same ISO form as the stored
    // dates. The upper bound is excluded, which keeps a bill dated exactly at `to` out of this
    // range and in the next.
    cloud::Query dated =
        c->where(field, cloud::Op::GreaterOrEqual, from.toIso8601String()).where(field, cloud::Op::Less, to.toIso8601String());
    // An empty list reads whole bills; otherwise fromMap sees only the named fields.
    if (!fields.isEmpty()) dated = dated.select(fields);
    auto reading = dated.get();
    const cloud::QuerySnapshot snapshot = co_await reading;
    std::vector<PurchaseBill> found;
    found.reserve(snapshot.docs().size());
    for (const auto &doc : snapshot.docs()) found.push_back(PurchaseBill::fromMap(doc.data()));
    co_return found;
}

}  // namespace features::purchases
