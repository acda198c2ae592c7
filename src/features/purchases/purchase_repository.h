#pragma once

// The restaurant's purchase bills in the cloud collection "purchase_bills" under the active
// root, and the purchase numbers handed out from the root's "lastPurchaseNumber".

#include "cloud/client/firestore.h"
#include "core/state/stream.h"
#include "core/utils/date_time.h"
#include "models/purchase_bill.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace features::purchases {

class PurchaseRepository {
public:
    explicit PurchaseRepository(cloud::Firestore db) : db_(std::move(db)) {}

    static constexpr int kListLimit = 200;
    static constexpr int64_t kNumberWaitMs = 4'000;

    // The newest bills by "createdAt", newest first; one empty list without a root.
    state::Stream<std::vector<PurchaseBill>> stream() const;
    // Starts the whole write of the bill and answers at once; false (nothing written) without
    // a root. A failed write is only logged.
    bool saveBill(const PurchaseBill &bill) const;
    // "PI-" with the next counter value padded to four digits, raised in one cloud transaction.
    // Without a root, past the wait, offline or with a counter that is not a number: the
    // fallback form. Never fails.
    QCoro::Task<QString> nextNumber() const;
    // "PI-" yyMMdd (year without a leading zero) "-" HHmmss of `at`.
    static QString fallbackNumber(const DateTime &at);
    // The bills whose "date" text lies in [from, to); throws on a failed read. With `fields`, the
    // cloud sends only those fields of each bill and the rest read as absent.
    QCoro::Task<std::vector<PurchaseBill>> billsDated(DateTime from, DateTime to, QStringList fields = {}) const;

private:
    std::optional<cloud::CollectionReference> bills() const;

    cloud::Firestore db_;
};

}  // namespace features::purchases
