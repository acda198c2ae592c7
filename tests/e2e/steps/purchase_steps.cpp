// The second morning at the till: a new supplier, a purchase paid out of the drawer, a second one
// on credit with the same supplier; the credit book shows what is owed.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/dashboard/object_names.h"
#include "features/parties/object_names.h"
#include "features/purchases/object_names.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmath>

namespace e2e {

namespace purchases = features::purchases::names;
namespace dashboard = features::dashboard::names;
namespace parties = features::parties::names;

namespace {

void openFromDashboard(Device &till, const QString &path) {
    openTab(till, QStringLiteral("dashboard"));
    till.click(dashboard::tile(path));
}

int storedPurchases(DayRun &run) {
    return int(ownerCloud(run).documents(QStringLiteral("purchase_bills")).size());
}

// The supplier's card in the picker (the only one with a party id after the fixed entries).
QString supplierCard(Device &till) {
    for (const Control &c : till.shownStartingWith(purchases::supplierPicker + QLatin1Char('.')))
        if (c.name != purchases::supplierSearch && c.name != purchases::newSupplier) return c.name;
    return {};
}

void fillTheRow(Device &till, const Purchase &line) {
    till.type(purchases::row(0, "item"), line.item);
    till.type(purchases::row(0, "qty"), line.qty);
    till.type(purchases::row(0, "unitCost"), line.unitCost);
    till.click(purchases::inclusive);
}

// Saves the open entry and waits until the cloud holds one more purchase bill.
void saveThePurchase(DayRun &run, const QString &what) {
    Device &till = run.till();
    const int before = storedPurchases(run);
    QElapsedTimer timer;
    timer.start();
    till.click(purchases::save);
    if (!waitUntil([&] { return storedPurchases(run) == before + 1; }, Device::kWaitMs))
        throw DriverError(what + QStringLiteral(" did not reach the cloud"));
    run.figure(QStringLiteral("%1: tap to stored in the cloud %2 ms").arg(what).arg(timer.elapsed()));
    till.waitGone(purchases::entry);
}

// A quantity past its bound, typed key by key, is answered under the field at once; a tap on
// Save stores nothing; the quantity is then taken out again.
void refuseAQuantityPastItsBound(DayRun &run) {
    Device &till = run.till();
    const QString qty = purchases::row(0, "qty");
    const int before = storedPurchases(run);
    till.type(qty, QStringLiteral("150000"));
    till.waitForText(qty + QStringLiteral(".message"), QStringLiteral("Quantity can be at most 1,00,000"));
    till.click(purchases::save);
    till.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Check the figures marked in red"));
    if (storedPurchases(run) != before || !till.isShown(purchases::entry))
        throw DriverError(QStringLiteral("a purchase of 150000 was saved"));
    till.key(QStringLiteral("Ctrl+A"), qty);
    till.key(QStringLiteral("Backspace"), qty);
    till.waitGone(qty + QStringLiteral(".message"));
}

}  // namespace

void morningPurchases(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: a new supplier and a purchase paid out of the drawer"), [&] {
        openFromDashboard(till, QStringLiteral("/purchases"));
        till.click(purchases::newPurchase);
        till.waitFor(purchases::entry);
        till.click(purchases::supplier);
        till.click(purchases::newSupplier);
        till.type(purchases::newSupplierName, kSupplier);
        till.type(purchases::newSupplierPhone, kSupplierPhone);
        till.click(purchases::newSupplierAdd);
        till.waitForText(purchases::supplier, kSupplier);
        refuseAQuantityPastItsBound(run);
        fillTheRow(till, kDrawerPurchase);
        till.click(purchases::cash);
        // Only a shift open on this till offers to pay out of its drawer.
        till.click(purchases::paidFromTill);
        saveThePurchase(run, QStringLiteral("the drawer purchase"));
    });
    run.step(QStringLiteral("till: a second purchase from the same supplier, on credit"), [&] {
        till.click(purchases::newPurchase);
        till.waitFor(purchases::entry);
        till.click(purchases::credit);
        if (till.isShown(purchases::paidFromTill))
            throw DriverError(QStringLiteral("a credit purchase offers to be paid out of the drawer"));
        till.click(purchases::supplier);
        QString card;
        if (!waitUntil([&] { return !(card = supplierCard(till)).isEmpty(); }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the supplier picker does not list %1").arg(kSupplier));
        till.click(card);
        till.waitForText(purchases::supplier, kSupplier);
        fillTheRow(till, kCreditPurchase);
        saveThePurchase(run, QStringLiteral("the credit purchase"));
    });
    run.step(QStringLiteral("till: the credit book shows what is owed to the supplier"), [&] {
        openFromDashboard(till, QStringLiteral("/credit-book"));
        till.waitFor(parties::toPay, [&](const Control &c) {
            QString digits = c.text;
            digits.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
            return std::abs(digits.toDouble() - kCreditPurchase.total) < 0.005;
        });
    });
}

}  // namespace e2e
