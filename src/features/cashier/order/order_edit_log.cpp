/*
 * Builds, writes and streams the audit records kept under "order_edits". One field list drives
 * both the map that is written and the record that is read back, so the two cannot drift apart.
 * logCancellation only shapes a record and hands it to logRemoval, which stamps the time, derives
 * the id from it and does the bounded write. streamRange queries the same collection by the text
 * of "at" and sorts the result in memory. Writing and streaming both start from collectionPath and
 * touch no cloud collection when it gives none.
 */
#include "features/cashier/order/order_edit_log.h"
#include "core/state/business_scoped.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "features/cashier/order/cashier_log.h"
#include "models/map_read.h"
#include "models/record_fields.h"

#include <algorithm>
#include <memory>

namespace features::cashier {

namespace {

const QString kAt = QStringLiteral("at");

// Tested by code unit, so a letter outside ASCII is not kept, though Unicode calls it a letter.
bool keptInId(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

// Used for a record without "at". It is a fixed time, not the current one, so that reading the
// same record twice gives equal values.
DateTime missingTime() {
    return DateTime::local(2000, 1, 1);
}

// Visited for writing and for reading alike: a key changed here changes both. The id is not listed
// because it is the document's own name, and fromMap sets it from there.
constexpr auto orderEditFields = [](auto &e, auto &&field) {
    using namespace record_fields;
    field({"orderId"}, e.orderId);
    field({"orderNumber"}, e.orderNumber);
    field({"billNumber"}, e.billNumber);
    field({"itemName"}, e.itemName);
    field({"quantity", cutToWhole}, e.quantity);
    field({"price"}, e.price);
    field({"reason"}, e.reason);
    field({"by"}, e.by);
    field({"at", textDate}, e.at, missingTime());
    field({"action"}, e.action, "removed");
};

}  // namespace

QVariantMap OrderEdit::toMap() const {
    return record_fields::toMap(*this, orderEditFields);
}

OrderEdit OrderEdit::fromMap(const QString &id, const QVariantMap &map) {
    OrderEdit edit;
    record_fields::readMap(edit, orderEditFields, MapReader(map, QStringLiteral("order_edits/%1").arg(id)));
    edit.id = id;
    return edit;
}

QString OrderEditService::documentId(const QString &orderId, int64_t micros, const QString &itemName) {
    // Order "A1", 1700000000000000 µs and "Paneer Tikka (L)" give
    // "A1_1700000000000000_Paneer_Tikka__L_". The slash has to go in any case, as it separates the
    // parts of a Firestore path. Different names can fold to the same text, so the order id and
    // the time are what keep ids apart.
    QString id = orderId + QLatin1Char('_') + QString::number(micros) + QLatin1Char('_') + itemName;
    for (QChar &c : id) {
        if (!keptInId(c)) c = QLatin1Char('_');
    }
    return id;
}

std::optional<QString> OrderEditService::collectionPath() {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return *root + QStringLiteral("/order_edits");
}

QCoro::Task<> OrderEditService::logRemoval(OrderEditEntry entry) const {
    const auto path = collectionPath();
    // Without a cloud scope the removal goes unlogged and the calling flow carries on.
    if (!path) co_return;
    OrderEdit edit = std::move(entry);
    edit.id.clear();
    edit.at = DateTime::now();  // one instant gives both "at" and the id's microseconds
    const QString id = documentId(edit.orderId, edit.at.microsecondsSinceEpoch(), edit.itemName);
    try {
        const auto ref = db_.collection(*path).doc(id);
        auto bounded = async::withTimeout(ref.set(edit.toMap()), kWriteMs);
        // The limit ends only the wait. Neither a missing answer nor a std::exception from the
        // write reaches the awaiting flow; both end in the cashier log.
        if (!co_await bounded)
            cashierLog(
                QStringLiteral("OrderEditService.logRemoval failed: no answer within %1 ms (the write stays queued)")
                    .arg(kWriteMs));
    } catch (const std::exception &e) {
        cashierLog(QStringLiteral("OrderEditService.logRemoval failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<> OrderEditService::logCancellation(OrderCancellation c) const {
    OrderEditEntry entry;
    entry.orderId = c.orderId;
    entry.orderNumber = c.orderNumber;
    entry.billNumber = c.billNumber;
    entry.itemName = c.itemName;
    entry.quantity = c.quantity;
    // The record holds a price per piece, while the cancel flows know the total: 3 pieces for 45.0
    // are logged at 15.0. With a quantity of 0 the total itself becomes the price, which also
    // avoids a division by zero.
    entry.price = c.quantity >= 1 ? c.total / double(c.quantity) : c.total;
    entry.reason = c.reason;
    entry.by = c.by;
    entry.action = QStringLiteral("cancelled");
    co_await logRemoval(std::move(entry));
}

state::Stream<std::vector<OrderEdit>> OrderEditService::streamRange(DateTime first, DateTime last) const {
    using Edits = std::vector<OrderEdit>;
    const auto path = collectionPath();
    if (!path) return state::Stream<Edits>::value({});
    const DateTime lowerDay = first.toLocal();
    const DateTime upperDay = last.toLocal();
    // The time of day in `first` does not matter, only its local date. The bounds are text
    // compared with the stored text of "at", so the order of the strings has to be the order of
    // the times.
    const QString lower = DateTime::local(lowerDay.year(), lowerDay.month(), lowerDay.day()).toIso8601String();
    // Up to the next midnight, not included: an edit in the last second of the day still counts.
    const QString upper = DateTime::local(upperDay.year(), upperDay.month(), upperDay.day() + 1).toIso8601String();
    const cloud::Query query =
        db_.collection(*path).where(kAt, cloud::Op::GreaterOrEqual, lower).where(kAt, cloud::Op::Less, upper);
    return state::Stream<Edits>([query](state::Stream<Edits>::OnData onData, state::Stream<Edits>::OnError onError) {
        auto registration = std::make_shared<cloud::ListenerRegistration>(query.listen(
            [onData, onError](const cloud::QuerySnapshot &snapshot) {
                Edits edits;
                // One record that cannot be read fails the whole snapshot: the error is sent on
                // and no partial list is given.
                try {
                    edits.reserve(snapshot.size());
                    for (const auto &doc : snapshot.docs()) edits.push_back(OrderEdit::fromMap(doc.id(), doc.data()));
                } catch (...) {
                    onError(std::current_exception());
                    return;
                }
                // The swapped arguments put the latest first; records of the same instant keep the
                // order of the snapshot.
                std::stable_sort(edits.begin(), edits.end(),
                                 [](const OrderEdit &a, const OrderEdit &b) { return b.at.isBefore(a.at); });
                onData(edits);
            },
            [onError](const cloud::Error &error) { onError(std::make_exception_ptr(error)); }));
        // The subscription shares ownership of the registration, and cancelling it removes the
        // cloud listener.
        return state::Subscription([registration] { registration->remove(); });
    });
}

const state::Family<state::StreamProvider<std::vector<OrderEdit>>, OrderEditRange> orderEditsProvider =
    state::StreamProvider<std::vector<OrderEdit>>::family<OrderEditRange>(
        QStringLiteral("orderEdits"), [](state::Ref &ref, const OrderEditRange &range) {
            return ref.watch(orderEditServiceProvider).streamRange(range.first, range.last);
        });
ZERBANO_BUSINESS_SCOPED_FAMILY(orderEditsProvider, state::ScopedSlot::orderEdits);

}  // namespace features::cashier
