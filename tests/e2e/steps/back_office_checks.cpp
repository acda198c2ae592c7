// After the second day, computed here from what the cloud holds, never from the application's own
// totals: each purchase bill adds up, each stock item holds the sum of its movements, the
// supplier's balance is the sum of their entries and the credit purchase is one of them.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace e2e {

namespace {

qint64 paise(double amount) {
    return qint64(std::llround(amount * 100.0));
}

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

double number(const QVariantMap &map, const char *key) {
    return map.value(QString::fromLatin1(key)).toDouble();
}

QString text(const QVariantMap &map, const char *key) {
    return map.value(QString::fromLatin1(key)).toString();
}

// Its lines add up to its total, and so do subtotal - discount + tax + round-off; the total is
// what the test bought (prices include the tax).
void checkPurchaseBill(const QVariantMap &bill) {
    const QString name = QStringLiteral("purchase %1 from %2").arg(text(bill, "number"), text(bill, "supplierName"));
    double lines = 0;
    QString item;
    for (const QVariant &line : bill.value(QStringLiteral("items")).toList()) {
        lines += number(line.toMap(), "total");
        item = text(line.toMap(), "name");
    }
    const double grand = number(bill, "grandTotal");
    if (paise(lines) != paise(grand))
        throw DriverError(QStringLiteral("%1: its lines add up to %2, its total is %3").arg(name, money(lines), money(grand)));
    const double parts = number(bill, "subtotal") - number(bill, "billDiscount") + number(bill, "vatTotal") +
                         number(bill, "roundOff");
    if (paise(parts) != paise(grand))
        throw DriverError(QStringLiteral("%1: subtotal - discount + tax + round-off is %2, its total %3")
                              .arg(name, money(parts), money(grand)));
    for (const Purchase &bought : {kDrawerPurchase, kCreditPurchase})
        if (item == bought.item && paise(grand) != paise(bought.total))
            throw DriverError(QStringLiteral("%1: total %2, the day bought %3 for %4")
                                  .arg(name, money(grand), bought.item, money(bought.total)));
}

}  // namespace

void checkTheBackOffice(DayRun &run) {
    run.step(QStringLiteral("the cloud's purchase bills add up and are the ones the day made"), [&] {
        const CloudDocuments bills = ownerCloud(run).documents(QStringLiteral("purchase_bills"));
        if (bills.size() != 2)
            throw DriverError(QStringLiteral("the cloud holds %1 purchase bills, the day made 2").arg(bills.size()));
        QStringList numbers;
        for (const auto &doc : bills) {
            checkPurchaseBill(doc.second);
            numbers << text(doc.second, "number");
        }
        if (numbers.first() == numbers.last())
            throw DriverError(QStringLiteral("both purchase bills are numbered %1").arg(numbers.first()));
    });
    run.step(QStringLiteral("each stock item holds the sum of its movements; the purchases restocked"), [&] {
        const CloudReader cloud = ownerCloud(run);
        QHash<QString, double> moved;
        for (const auto &doc : cloud.documents(QStringLiteral("inventory_movements"))) {
            const double qty = number(doc.second, "qty");
            moved[text(doc.second, "itemId")] += text(doc.second, "type") == QLatin1String("out") ? -qty : qty;
        }
        QHash<QString, double> stock;
        for (const auto &doc : cloud.documents(QStringLiteral("inventory"))) {
            const double quantity = number(doc.second, "quantity");
            const double sum = moved.value(doc.first);
            if (std::abs(quantity - sum) > 1e-6)
                throw DriverError(QStringLiteral("%1 holds %2 in stock, its movements add up to %3")
                                      .arg(text(doc.second, "name"))
                                      .arg(quantity)
                                      .arg(sum));
            stock[text(doc.second, "name")] = quantity;
        }
        for (const Purchase &bought : {kDrawerPurchase, kCreditPurchase})
            if (stock.value(bought.item, -1) != bought.qty.toDouble())
                throw DriverError(QStringLiteral("%1 holds %2 in stock after buying %3")
                                      .arg(bought.item)
                                      .arg(stock.value(bought.item, -1))
                                      .arg(bought.qty));
    });
    run.step(QStringLiteral("the supplier's balance is the sum of their entries: the credit purchase is owed"), [&] {
        const CloudReader cloud = ownerCloud(run);
        QString ledgerEntry;
        for (const auto &doc : cloud.documents(QStringLiteral("purchase_bills")))
            if (text(doc.second, "paymentType") == QLatin1String("Credit")) ledgerEntry = text(doc.second, "ledgerEntryId");
        if (ledgerEntry.isEmpty()) throw DriverError(QStringLiteral("the credit purchase names no entry in the credit book"));
        const CloudDocuments parties = cloud.documents(QStringLiteral("parties"));
        const auto supplier = std::find_if(parties.begin(), parties.end(),
                                           [](const auto &doc) { return text(doc.second, "name") == kSupplier; });
        if (supplier == parties.end()) throw DriverError(kSupplier + QStringLiteral(" is not in the cloud's parties"));
        double balance = 0;  // what the supplier owes the restaurant: "gave" entries minus the others
        bool found = false;
        for (const QVariant &e : supplier->second.value(QStringLiteral("entries")).toList()) {
            const QVariantMap entry = e.toMap();
            balance += text(entry, "type") == QLatin1String("gave") ? number(entry, "amount") : -number(entry, "amount");
            found = found || (text(entry, "id") == ledgerEntry && paise(number(entry, "amount")) == paise(kCreditPurchase.total));
        }
        if (!found)
            throw DriverError(QStringLiteral("%1's entries hold no %2 for the credit purchase").arg(kSupplier, money(kCreditPurchase.total)));
        if (paise(balance) != -paise(kCreditPurchase.total))
            throw DriverError(QStringLiteral("%1's entries add up to %2, the restaurant owes %3")
                                  .arg(kSupplier, money(balance), money(kCreditPurchase.total)));
    });
}

}  // namespace e2e
