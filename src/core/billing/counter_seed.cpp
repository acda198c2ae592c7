/*
 * Raises the locally stored last number of a counter's series to the one published in the
 * restaurant's cloud document, and never lowers it. The restaurant, business and counter can
 * change while the cloud is being read, so they are compared again afterwards and a mismatch
 * abandons the seeding. An exception during the read or the storing is logged and not passed to
 * the caller.
 */
#include "core/billing/counter_seed.h"

#include "core/billing/bill_number_allocator.h"
#include "core/billing/counter_series.h"
#include "core/billing/settings_record.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/cloud_deadline.h"
#include "core/device/counter_identity.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "models/map_read.h"

namespace {

constexpr int64_t kRootReadWaitMs = 8'000;

struct Scope {
    std::optional<QString> uid;
    QString businessId;
    bool operator==(const Scope &) const = default;
};

Scope currentScope() {
    // A missing business id becomes the empty string, so two readings without a business compare
    // as equal.
    return Scope{FirebaseService::safeRestaurantUid(),
                 FirebaseService::activeBusinessId().value_or(QString()).trimmed()};
}

// The published number as a whole number (a fraction is cut toward zero); 0 when missing.
int64_t publishedNumber(const QVariantMap &root, const QString &field) {
    return MapReader(root, QStringLiteral("the restaurant root")).truncated(field);
}

}  // namespace

QCoro::Task<> seedCounterFromCloud(QString counterId) {
    const QString id = CounterSeries::normaliseCounterId(counterId);
    // Done ahead of every early return, so the next allocation reads the stored bills again even
    // when nothing is seeded.
    BillNumberAllocator::invalidateIssuedFloor();
    if (id == QLatin1String("1")) co_return;
    const QString field = QStringLiteral("lastBillNumberC") + id;
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return;
    // Noted before the first suspension, as the state the answer will belong to.
    const Scope scope = currentScope();
    try {
        firebase::CloudStore *store = FirebaseService::store();
        if (!store) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
        auto reading = device::withinDeadline(store->get(*root), kRootReadWaitMs);
        const firebase::DocSnapshot snap = co_await reading;
        const int64_t published = publishedNumber(snap.data, field);
        // A missing field reads as 0 and ends here as well.
        if (published < 1) co_return;

        if (currentScope() != scope) {
            logLine(QStringLiteral("seedCounterFromCloud(%1) abandoned: scope changed").arg(id));
            co_return;
        }
        const QString deviceCounter = CounterIdentity::cachedCounterId();
        if (deviceCounter != id) {
            const QString now =
                deviceCounter.isEmpty() ? QStringLiteral("unassigned") : QStringLiteral("counter ") + deviceCounter;
            logLine(QStringLiteral("seedCounterFromCloud(%1) abandoned: device is now %2").arg(id, now));
            co_return;
        }
        // Read only after the cloud has answered, so changes made to the settings meanwhile are
        // seen. Nothing suspends between the checks above and the assignments below.
        const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
        // A number stored for another counter counts as 0. With 57 stored for counter 2, seeding
        // counter 3 from a published 12 stores 12; with 20 already stored for counter 3, nothing
        // changes.
        const int64_t current = settings->lastBillNumberCounterId == id ? settings->lastBillNumberCounter : 0;
        if (current >= published) co_return;
        settings->lastBillNumberCounter = published;
        // Number and id are set together, because the number counts only for the counter named
        // beside it.
        settings->lastBillNumberCounterId = id;
        auto storing = billing::detail::storeSettingsRecord(settings);
        co_await storing;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("seedCounterFromCloud(%1) skipped: %2").arg(id, QString::fromUtf8(e.what())));
    }
}
