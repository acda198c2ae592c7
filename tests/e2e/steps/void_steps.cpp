// The owner voids the dining bill on the dashboard with the day's void PIN.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/owner_cloud.h"

#include "features/dashboard/object_names.h"
#include "features/void_confirm/object_names.h"

#include <algorithm>
#include <optional>

namespace e2e {

namespace dashboard = features::dashboard::names;
namespace voiding = features::void_confirm::object_names;

namespace {

QVariantMap byField(const CloudDocuments &docs, const QString &field, const QString &value) {
    for (const auto &d : docs)
        if (d.second.value(field).toString() == value) return d.second;
    return {};
}

double liveSales(const DayLedger &ledger) {
    double sum = 0;
    for (const DayLedger::Bill &b : ledger.bills)
        if (!b.voided) sum += b.total;
    return sum;
}

}  // namespace

void ownerVoidsTheDiningBill(DayRun &run) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner voids the dining bill on the dashboard; the sales drop"), [&] {
        auto &bills = run.day().bills;
        const auto dining = std::find_if(bills.begin(), bills.end(),
                                         [](const DayLedger::Bill &b) { return b.step == QLatin1String("dining"); });
        if (dining == bills.end() || dining->number.isEmpty())
            throw DriverError(QStringLiteral("the day made no dining bill to void"));
        const QString number = dining->number;
        owner.click(QStringLiteral("shell.rail.dashboard"));
        owner.waitForText(dashboard::salesTotal, QStringLiteral("₹%1").arg(liveSales(run.day())));
        // The row's menu opens from the mark at its right edge.
        owner.clickAtRight(dashboard::billRow(number), 16);
        owner.click(dashboard::menuEntry(QStringLiteral("void")));
        owner.click(voiding::reasonPrefix + QStringLiteral("0"));
        owner.type(voiding::pin, kVoidPin);
        owner.click(voiding::confirm);
        owner.waitGone(voiding::dialog);
        dining->voided = true;
        owner.waitForText(dashboard::salesTotal, QStringLiteral("₹%1").arg(liveSales(run.day())));
        owner.waitFor(dashboard::voidedRow(number));
    });
    run.step(QStringLiteral("the cloud holds the dining bill voided and its kitchen order cancelled"), [&] {
        const QString number = std::find_if(run.day().bills.begin(), run.day().bills.end(), [](const auto &b) {
                                   return b.voided;
                               })->number;
        const auto bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
            return byField(docs, QStringLiteral("billNumber"), number).value(QStringLiteral("isCancelled")).toBool();
        });
        const QVariantMap bill = byField(bills, QStringLiteral("billNumber"), number);
        if (!bill.value(QStringLiteral("isCancelled")).toBool())
            throw DriverError(QStringLiteral("the cloud's bill %1 is not voided").arg(number));
        const QString orderId = bill.value(QStringLiteral("kitchenOrderId")).toString();
        if (orderId.isEmpty()) {
            run.figure(QStringLiteral("voided bill %1 names no kitchen order").arg(number));
            return;
        }
        const auto statusIn = [&](const CloudDocuments &docs) -> std::optional<QString> {
            for (const auto &d : docs)
                if (d.first == orderId) return d.second.value(QStringLiteral("status")).toString();
            return std::nullopt;
        };
        const auto orders = ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &docs) {
            return statusIn(docs) == QStringLiteral("cancelled");
        });
        const std::optional<QString> status = statusIn(orders);
        if (!status) throw DriverError(QStringLiteral("the cloud holds no kitchen order %1").arg(orderId));
        if (*status != QLatin1String("cancelled"))
            throw DriverError(
                QStringLiteral("the voided bill's kitchen order %1 is \"%2\", not cancelled").arg(orderId, *status));
    });
}

}  // namespace e2e
