#pragma once

// The audit log of what left a kitchen ticket after it went out: removed lines, cancelled
// orders and bills revised after printing. Records live only in the cloud ("order_edits" under
// the active root, in the client the service is given); writing them never holds up or fails
// the flow that logs.

#include "cloud/client/firestore.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace features::cashier {

struct OrderEdit {
    QString id;  // the document's id; empty in a record being written
    QString orderId;
    QString orderNumber;
    QString billNumber;
    QString itemName;
    int64_t quantity = 0;
    double price = 0;
    QString reason;
    QString by;
    DateTime at;
    QString action = QStringLiteral("removed");  // "removed", "cancelled" or "bill_revised"

    // Exactly the ten stored keys.
    QVariantMap toMap() const;
    // Missing keys take their defaults; a value of another kind throws MapReadError.
    static OrderEdit fromMap(const QString &id, const QVariantMap &map);
    bool operator==(const OrderEdit &) const = default;
};

// A record to log: its time is taken when it is logged and its id is not stored.
using OrderEditEntry = OrderEdit;

// A cancelled order as the cancel flows know it.
struct OrderCancellation {
    QString billNumber;
    QString by;
    int64_t quantity = 0;  // pieces
    QString itemName;
    QString orderId;
    QString orderNumber;
    double total = 0;
    QString reason;
};

class OrderEditService {
public:
    static constexpr int64_t kWriteMs = 6'000;

    explicit OrderEditService(cloud::Firestore db) : db_(std::move(db)) {}

    // "<orderId>_<µs>_<itemName>", every character but ASCII letters, digits, "_" and "-" as "_".
    static QString documentId(const QString &orderId, int64_t micros, const QString &itemName);
    // "<root>/order_edits", or none without a cloud scope.
    static std::optional<QString> collectionPath();

    // One plain write of the record, bounded at 6 s; failures are only logged.
    QCoro::Task<> logRemoval(OrderEditEntry entry) const;
    QCoro::Task<> logCancellation(OrderCancellation cancellation) const;
    // The records logged from local midnight of `first`'s date up to (not including) the midnight
    // after `last`'s date, latest first, live.
    state::Stream<std::vector<OrderEdit>> streamRange(DateTime first, DateTime last) const;

private:
    cloud::Firestore db_;
};

// The audit log in the device's cloud.
inline const auto orderEditServiceProvider = state::Provider<OrderEditService>(
    "orderEditService", [](state::Ref &ref) { return OrderEditService(ref.watch(cloudClientProvider)); });

struct OrderEditRange {
    DateTime first;
    DateTime last;
    bool operator==(const OrderEditRange &) const = default;
};
inline size_t qHash(const OrderEditRange &range, size_t seed = 0) {
    return qHashMulti(seed, range.first.microsecondsSinceEpoch(), range.last.microsecondsSinceEpoch());
}

extern const state::Family<state::StreamProvider<std::vector<OrderEdit>>, OrderEditRange> orderEditsProvider;

}  // namespace features::cashier
