/*
 * Loads the bills of one calendar month and folds them into totals with one entry per supplier.
 * loadPurchasePeriod takes its range from monthBounds, fetches the bills through the repository
 * and hands them to foldPeriod. A query that fails or takes too long gives the same empty record
 * as a month without bills, so only the log tells them apart.
 */
#include "features/purchases/purchase_period.h"

#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/purchases/purchase_repository.h"
#include "features/purchases/purchases_log.h"

#include <QHash>

#include <algorithm>

namespace features::purchases {

namespace {
constexpr int64_t kPeriodWaitMs = 8'000;
}

DateTime monthStart(const DateTime &at) { return DateTime::local(at.year(), at.month(), 1); }

DateTime shiftMonth(const DateTime &month, int step) {
    // Counting in whole months lets a step cross a year: December 2024 plus 1 is 2024 * 12 + 11 +
    // 1 = 24300, which gives year 2025 and month 0 + 1.
    const int index = month.year() * 12 + (month.month() - 1) + step;
    return DateTime::local(index / 12, index % 12 + 1, 1);
}

std::pair<DateTime, DateTime> monthBounds(const DateTime &month) {
    const DateTime start = monthStart(month);
    return {start, shiftMonth(start, 1)};
}

PurchasePeriodData foldPeriod(const std::vector<PurchaseBill> &bills) {
    PurchasePeriodData data;
    // Supplier name to index in bySupplier; an index stays valid when the vector grows, a pointer
    // would not.
    QHash<QString, int> slot;
    for (const PurchaseBill &bill : bills) {
        data.totalPurchased += bill.grandTotal;
        data.inputTax += bill.vatTotal;
        (bill.paymentType == QLatin1String("Credit") ? data.onCredit : data.paidCash) += bill.grandTotal;
        const QString supplier = bill.supplierName.isEmpty() ? QStringLiteral("(no supplier)") : bill.supplierName;
        auto found = slot.constFind(supplier);
        if (found == slot.constEnd()) {
            found = slot.insert(supplier, int(data.bySupplier.size()));
            data.bySupplier.push_back(SupplierPurchases{0, supplier, 0});
        }
        SupplierPurchases &sums = data.bySupplier[*found];
        sums.count += 1;
        sums.total += bill.grandTotal;
    }
    data.billCount = int64_t(bills.size());
    // Sorted only after the loop, since sorting makes the indexes in `slot` stale. Suppliers with
    // equal totals keep the order in which they first appeared.
    std::stable_sort(data.bySupplier.begin(), data.bySupplier.end(),
                     [](const SupplierPurchases &a, const SupplierPurchases &b) { return a.total > b.total; });
    return data;
}

QCoro::Task<PurchasePeriodData> loadPurchasePeriod(PurchaseRepository repository, DateTime month) {
    const auto [from, to] = monthBounds(month);
    QString failure;
    try {
        // Only what the figures add up: a month is some 1,700 bills of a few kilobytes each.
        const QStringList read{QStringLiteral("date"), QStringLiteral("supplierName"), QStringLiteral("paymentType"),
                               QStringLiteral("vatTotal"), QStringLiteral("grandTotal")};
        // foldPeriod gets only the fields named in `read`, so a new figure may need its field
        // added there.
        auto reading = async::withTimeout(repository.billsDated(from, to, read), kPeriodWaitMs);
        const std::optional<std::vector<PurchaseBill>> bills = co_await reading;
        if (bills) co_return foldPeriod(*bills);
        failure = QStringLiteral("no answer within 8 s");
    } catch (const std::exception &e) {
        failure = utils::errorText(e);
    }
    purchasesLog.debug(QStringLiteral("purchasePeriod query failed: %1").arg(failure));
    co_return PurchasePeriodData{};
}

}  // namespace features::purchases
