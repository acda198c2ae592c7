// The owner voids the card parcel bill on the dashboard with the day's void PIN; a parcel bill
// settles its kitchen order, which the void cancels. (A counter's dining bill names no kitchen
// order: its rounds stay billed.) The figures drop on the owner's phone and the till, and the
// order leaves the kitchen's board.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"
#include "steps/kitchen_board.h"
#include "steps/money_checks.h"
#include "steps/owner_cloud.h"

#include "features/dashboard/object_names.h"
#include "features/void_confirm/object_names.h"

#include <algorithm>
#include <optional>

namespace e2e {

namespace dashboard = features::dashboard::names;
namespace voiding = features::void_confirm::object_names;

namespace {

// Gives the first match, or an empty map when there is none. Reading isCancelled from an empty map
// yields false, so callers can poll for a bill that has not arrived.
QVariantMap byField(const CloudDocuments &docs, const QString &field, const QString &value) {
    for (const auto &d : docs)
        if (d.second.value(field).toString() == value) return d.second;
    return {};
}

// The dashboard's order count as the ledger expects it: voided bills are left out, so three bills
// with one voided read "2 orders".
QString liveOrders(const DayLedger &ledger) {
    const auto live = std::count_if(ledger.bills.begin(), ledger.bills.end(), [](const auto &b) { return !b.voided; });
    return QStringLiteral("%1 orders").arg(live);
}

}  // namespace

void ownerVoidsABill(DayRun &run) {
    Device &owner = run.owner();
    const QString made = QStringLiteral("parcel sale after the kill");
    run.step(QStringLiteral("owner voids the card parcel bill on the dashboard; the sales drop on every device"), [&] {
        // A reference, not a copy: the number and the voided flag set below must land in the run's
        // ledger, where the totals and the next step read them.
        auto &bills = run.day().bills;
        const auto voided =
            std::find_if(bills.begin(), bills.end(), [&](const DayLedger::Bill &b) { return b.step == made; });
        if (voided == bills.end()) throw DriverError(QStringLiteral("the day made no \"%1\" to void").arg(made));
        // A number found in the cloud is written back to the ledger, because the next step looks
        // the bill up by it.
        if (voided->number.isEmpty()) {
            // The step read no number: the cloud's only parcel bill with its total.
            for (const auto &d : ownerCloud(run).documents(QStringLiteral("bills")))
                if (d.second.value(QStringLiteral("total")).toDouble() == voided->total &&
                    d.second.value(QStringLiteral("orderType")).toString() == QLatin1String("Parcel"))
                    voided->number = d.second.value(QStringLiteral("billNumber")).toString();
            if (voided->number.isEmpty())
                throw DriverError(QStringLiteral("the cloud holds no bill of \"%1\"").arg(made));
        }
        const QString number = voided->number;
        const QString parcelTitle = QStringLiteral("PARCEL · Counter");
        // A voided ticket stays a few seconds under its void banner, its box reading "DELIVERED".
        const auto parcelsToMake = [&] {
            const QList<BoardTicket> tickets = boardTickets(run.kitchen());
            return std::count_if(tickets.begin(), tickets.end(), [&](const BoardTicket &t) {
                return t.title == parcelTitle && !t.action.contains(QStringLiteral("DELIVERED"));
            });
        };
        // Taken before the void, as the final check expects exactly one parcel fewer. With none on
        // the board, that check could not show anything.
        const auto parcelTickets = parcelsToMake();
        if (parcelTickets == 0) throw DriverError(QStringLiteral("the kitchen display shows no parcel to cancel"));
        openTab(owner, QStringLiteral("dashboard"));
        // The figures before the void are awaited first, so the lower ones seen afterwards are a
        // real change and not a dashboard that was still catching up.
        owner.waitForText(dashboard::salesTotal, QStringLiteral("₹%1").arg(liveSales(run.day())));
        owner.waitForText(dashboard::orders, liveOrders(run.day()));
        // The row's menu opens from the mark at its right edge.
        owner.clickAtRight(dashboard::billRow(number), 16);
        owner.click(dashboard::menuEntry(QStringLiteral("void")));
        owner.click(voiding::reasonPrefix + QStringLiteral("0"));
        owner.type(voiding::pin, kVoidPin);
        owner.click(voiding::confirm);
        owner.waitGone(voiding::dialog);
        // Set once the dialog has closed. From here liveSales and liveOrders leave the bill out:
        // with bills of 100, 200 and 300 and the second voided, ₹600 and 3 orders become ₹400 and
        // 2 orders.
        voided->voided = true;
        owner.waitForText(dashboard::salesTotal, QStringLiteral("₹%1").arg(liveSales(run.day())));
        owner.waitForText(dashboard::orders, liveOrders(run.day()));
        owner.waitFor(dashboard::voidedRow(number));
        Device &till = run.till();
        openTab(till, QStringLiteral("dashboard"));
        // The void was made on the phone, so the till has to learn of it by itself. The waits give
        // it time to do so.
        till.waitForText(dashboard::salesTotal, QStringLiteral("₹%1").arg(liveSales(run.day())));
        till.waitForText(dashboard::orders, liveOrders(run.day()));
        if (!waitUntil([&] { return parcelsToMake() == parcelTickets - 1; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the voided parcel's order stays on the kitchen display"));
    });
    run.step(QStringLiteral("the cloud holds the bill voided and its kitchen order cancelled"), [&] {
        // Relies on the step above having marked a bill: the result is used without testing for
        // the end of the list. The first voided bill is taken, so that one should be the only one.
        const QString number = std::find_if(run.day().bills.begin(), run.day().bills.end(), [](const auto &b) {
                                   return b.voided;
                               })->number;
        const auto bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
            return byField(docs, QStringLiteral("billNumber"), number).value(QStringLiteral("isCancelled")).toBool();
        });
        const QVariantMap bill = byField(bills, QStringLiteral("billNumber"), number);
        // Tested again because the wait above returns documents whether or not the condition was
        // met. A bill that is missing altogether also reads as not voided.
        if (!bill.value(QStringLiteral("isCancelled")).toBool())
            throw DriverError(QStringLiteral("the cloud's bill %1 is not voided").arg(number));
        // The bill's own reference leads to its kitchen order, so the check follows this very
        // order and not just some cancelled one.
        const QString orderId = bill.value(QStringLiteral("kitchenOrderId")).toString();
        if (orderId.isEmpty())
            throw DriverError(QStringLiteral("the parcel bill %1 names no kitchen order").arg(number));
        // An empty optional means that the order is not there, which is kept apart from an order
        // with another status. It compares unequal to "cancelled", so the polling goes on in both
        // cases.
        const auto statusIn = [&](const CloudDocuments &docs) -> std::optional<QString> {
            for (const auto &d : docs)
                if (d.first == orderId) return d.second.value(QStringLiteral("status")).toString();
            return std::nullopt;
        };
        const auto orders = ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &docs) {
            return statusIn(docs) == QStringLiteral("cancelled");
        });
        // Evaluated once more on the documents returned, so that a missing order and one with the
        // wrong status each get their own error.
        const std::optional<QString> status = statusIn(orders);
        if (!status) throw DriverError(QStringLiteral("the cloud holds no kitchen order %1").arg(orderId));
        if (*status != QLatin1String("cancelled"))
            throw DriverError(
                QStringLiteral("the voided bill's kitchen order %1 is \"%2\", not cancelled").arg(orderId, *status));
    });
}

}  // namespace e2e
