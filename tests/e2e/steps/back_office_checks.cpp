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

// Amounts are compared as whole hundredths, because sums of doubles drift: 0.1 + 0.2 is not equal
// to 0.3, yet both give 30 here.
qint64 paise(double amount) {
    // llround takes halves away from zero, so a negative amount rounds as its positive twin does;
    // the supplier's balance below relies on that when it is compared with a negated total.
    return qint64(std::llround(amount * 100.0));
}

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// A key that is missing or holds no number reads as 0, so a bill without a discount or round-off
// still adds up.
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
        // Overwritten on each pass: after the loop this is the last line's name, and the
        // comparison with the day's purchases goes by it.
        item = text(line.toMap(), "name");
    }
    const double grand = number(bill, "grandTotal");
    // A bill without lines adds up to 0, so it fails here unless its total is 0 too.
    if (paise(lines) != paise(grand))
        throw DriverError(QStringLiteral("%1: its lines add up to %2, its total is %3").arg(name, money(lines), money(grand)));
    // The round-off carries its own sign and is added: 100 - 10 + 4.50 + 0.50 makes 95, and with a
    // round-off of -0.50 it makes 94.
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

// Stock from the records, each on its own: the movements' sum; and opening + purchase lines −
// fulfilled requests − stock used by hand. Each fulfilled request has exactly one movement.
void checkStock(const CloudReader &cloud) {
    // These tables are filled with operator[], which starts a new item at 0, and are read with
    // value(), which gives 0 for an unknown item without adding it.
    QHash<QString, double> moved;       // by item id: the movements' sum
    QHash<QString, double> opening;     // by item id
    QHash<QString, double> used;        // by item id: taken out by hand
    QHash<QString, int> requestMoves;   // by item id: "request" movements
    QHash<QString, double> requestQty;  // by item id: what the "request" movements took
    for (const auto &doc : cloud.documents(QStringLiteral("inventory_movements"))) {
        const double qty = number(doc.second, "qty");
        const QString item = text(doc.second, "itemId");
        const bool out = text(doc.second, "type") == QLatin1String("out");
        const QString source = text(doc.second, "source");
        // Only "out" subtracts; every other type adds its quantity. In 10, then out 3, leaves 7.
        moved[item] += out ? -qty : qty;
        if (source == QLatin1String("opening")) opening[item] += qty;
        // A manual movement inwards goes into the movements' sum alone, so it would make the
        // second comparison below fail: that sum has no term for stock added by hand.
        if (source == QLatin1String("manual") && out) used[item] += qty;
        if (source == QLatin1String("request")) {
            ++requestMoves[item];
            requestQty[item] += qty;
        }
    }
    QHash<QString, double> bought;  // by item id
    // Purchases are counted from the bills' lines, not from the movements, so the second sum can
    // disagree with the first. Lines for the same item add up across bills.
    for (const auto &doc : cloud.documents(QStringLiteral("purchase_bills")))
        for (const QVariant &line : doc.second.value(QStringLiteral("items")).toList())
            bought[text(line.toMap(), "inventoryItemId")] += number(line.toMap(), "qty");
    QHash<QString, double> fulfilled;  // by item id
    QHash<QString, int> fulfilments;
    // A request in any other status is left out here, so a "request" movement made for it shows up
    // as a mismatch below.
    for (const auto &doc : cloud.documents(QStringLiteral("inventory_requests")))
        if (text(doc.second, "status") == QLatin1String("fulfilled")) {
            fulfilled[text(doc.second, "itemId")] += number(doc.second, "qty");
            ++fulfilments[text(doc.second, "itemId")];
        }
    for (const auto &doc : cloud.documents(QStringLiteral("inventory"))) {
        const QString name = text(doc.second, "name");
        const double quantity = number(doc.second, "quantity");
        // Quantities may be fractions, so they are compared within a millionth and not exactly. An
        // item without movements has to hold 0.
        if (std::abs(quantity - moved.value(doc.first)) > 1e-6)
            throw DriverError(QStringLiteral("%1 holds %2 in stock, its movements add up to %3")
                                  .arg(name)
                                  .arg(quantity)
                                  .arg(moved.value(doc.first)));
        // For example, opening 10, bought 5, requests fulfilled 3 and used 2 must leave 10 in
        // stock.
        const double expected = opening.value(doc.first) + bought.value(doc.first) - fulfilled.value(doc.first) -
                                used.value(doc.first);
        if (std::abs(quantity - expected) > 1e-6)
            throw DriverError(QStringLiteral("%1 holds %2 in stock; opening %3 + bought %4 - requests fulfilled %5 - "
                                             "used %6 is %7")
                                  .arg(name)
                                  .arg(quantity)
                                  .arg(opening.value(doc.first))
                                  .arg(bought.value(doc.first))
                                  .arg(fulfilled.value(doc.first))
                                  .arg(used.value(doc.first))
                                  .arg(expected));
        // Both the count and the quantity have to agree. Requests for 2 and 3 answered by a single
        // movement of 5 match in quantity, but 1 movement against 2 requests still fails.
        if (requestMoves.value(doc.first) != fulfilments.value(doc.first) ||
            std::abs(requestQty.value(doc.first) - fulfilled.value(doc.first)) > 1e-6)
            throw DriverError(QStringLiteral("%1: %2 requests fulfilled for %3, the stock moved %4 times for %5")
                                  .arg(name)
                                  .arg(fulfilments.value(doc.first))
                                  .arg(fulfilled.value(doc.first))
                                  .arg(requestMoves.value(doc.first))
                                  .arg(requestQty.value(doc.first)));
    }
    // The table is keyed by item id while a Purchase carries a name, so the search goes over the
    // quantities. Each one is an item's total from the bills, so the purchase has to match that
    // whole total, not one line of it.
    for (const Purchase &purchase : {kDrawerPurchase, kCreditPurchase})
        if (std::none_of(bought.cbegin(), bought.cend(), [&](double qty) { return qty == purchase.qty.toDouble(); }))
            throw DriverError(QStringLiteral("no stock item was restocked by the %1 %2 bought").arg(purchase.qty, purchase.item));
}

}  // namespace

void checkTheBackOffice(DayRun &run) {
    run.step(QStringLiteral("the cloud's purchase bills add up and are the ones the day made"), [&] {
        const CloudDocuments bills = ownerCloud(run).documents(QStringLiteral("purchase_bills"));
        // The exact count also guards the code below: first() and last() need a list that isn't
        // empty, and with two bills they are the only pair to compare.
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
    run.step(QStringLiteral("each stock item holds the sum of its movements, and its opening plus what was bought "
                            "less the requests fulfilled and what was used; each fulfilled request moved it once"),
             [&] { checkStock(ownerCloud(run)); });
    run.step(QStringLiteral("the supplier's balance is the sum of their entries: the credit purchase is owed"), [&] {
        const CloudReader cloud = ownerCloud(run);
        QString ledgerEntry;
        // The entry's id ties the bill to the supplier's book. It stays empty both when no bill is
        // on credit and when the credit bill names no entry, and either case fails next.
        for (const auto &doc : cloud.documents(QStringLiteral("purchase_bills")))
            if (text(doc.second, "paymentType") == QLatin1String("Credit")) ledgerEntry = text(doc.second, "ledgerEntryId");
        if (ledgerEntry.isEmpty()) throw DriverError(QStringLiteral("the credit purchase names no entry in the credit book"));
        // Kept in a local because supplier is an iterator into it and is still used in the loop
        // over the entries.
        const CloudDocuments parties = cloud.documents(QStringLiteral("parties"));
        const auto supplier = std::find_if(parties.begin(), parties.end(),
                                           [](const auto &doc) { return text(doc.second, "name") == kSupplier; });
        if (supplier == parties.end()) throw DriverError(kSupplier + QStringLiteral(" is not in the cloud's parties"));
        double balance = 0;  // what the supplier owes the restaurant: "gave" entries minus the others
        bool found = false;
        for (const QVariant &e : supplier->second.value(QStringLiteral("entries")).toList()) {
            const QVariantMap entry = e.toMap();
            balance += text(entry, "type") == QLatin1String("gave") ? number(entry, "amount") : -number(entry, "amount");
            // The id and the amount have to match on the same entry; the right id with another
            // amount doesn't count.
            found = found || (text(entry, "id") == ledgerEntry && paise(number(entry, "amount")) == paise(kCreditPurchase.total));
        }
        if (!found)
            throw DriverError(QStringLiteral("%1's entries hold no %2 for the credit purchase").arg(kSupplier, money(kCreditPurchase.total)));
        // Owing the supplier makes the balance negative: one entry of 500 that isn't "gave" gives
        // -500. Other entries pass only if they cancel each other out, so the whole balance comes
        // down to the credit purchase.
        if (paise(balance) != -paise(kCreditPurchase.total))
            throw DriverError(QStringLiteral("%1's entries add up to %2, the restaurant owes %3")
                                  .arg(kSupplier, money(balance), money(kCreditPurchase.total)));
    });
}

}  // namespace e2e
