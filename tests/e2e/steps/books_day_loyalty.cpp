// The second day's stamp card on the till: the owner turns it on (a lassi earns a stamp, a
// water bottle is the free reward); a customer's two lassi bills each carry their number, and the
// returning visit's receipt prints one stamp more; a bill without a number prints the join QR, which
// decodes to the bill's join link; the customer claims that bill on the site and it carries their
// number in the cloud; their details, left with the number written another way, join the same
// card in the members list. Paid by card: the drawer's count stays the float's.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/books_day_steps.h"
#include "steps/device_boxes.h"
#include "steps/customer_site_tool.h"
#include "steps/loyalty_picker.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/parcel_sale.h"
#include "steps/receipts.h"

#include "core/database/database_service.h"
#include "core/printer/band_reader.h"  // the tests' reader of printed pictures
#include "features/cashier/panel/object_names.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace e2e {

namespace panel = features::cashier::names;

namespace {

const QString kRegular = QStringLiteral("9845033333");
const QString kRegularKey = QStringLiteral("91") + kRegular;  // the card's key: the number with its dial code
const QString kJoiner = QStringLiteral("9845044444");

// The receipt of the bill the ledger noted last.
QByteArray lastReceipt(DayRun &run) {
    const QString number = run.day().bills.last().number;
    const QList<QByteArray> jobs = run.printer().jobs();
    for (qsizetype i = jobs.size() - 1; i >= 0; --i)
        if (isReceipt(jobs.at(i)) && receiptIn(jobs.at(i)).number == number) return jobs.at(i);
    throw DriverError(QStringLiteral("the printer holds no receipt of bill %1").arg(number));
}

// "STAMP CARD 3/5" on the receipt: the count; -1 without the line.
int stampsOn(const QByteArray &receipt) {
    static const QRegularExpression card(QStringLiteral("STAMP CARD (\\d+)/(\\d+)"));
    const QRegularExpressionMatch m = card.match(QString::fromLatin1(receipt));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QVariantMap cloudBill(DayRun &run, const QString &number, const std::function<bool(const QVariantMap &)> &holds) {
    QVariantMap found;
    ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &bills) {
        for (const auto &b : bills)
            if (b.second.value(QStringLiteral("billNumber")).toString() == number) {
                found = b.second;
                found.insert(QStringLiteral("id"), b.first);
                return holds(found);
            }
        return false;
    });
    return found;
}

// The regular's lassi on the two days before: the till's history (kept under the planted ids the
// checks leave out), for today's visit to be a return, more than half an hour after the last.
void plantTheRegularsVisits(DayRun &run) {
    QString lassi;
    for (const auto &doc : ownerCloud(run).documents(QStringLiteral("menu_items")))
        if (doc.second.value(QStringLiteral("name")).toString() == QLatin1String("Lassi")) lassi = doc.first;
    if (lassi.isEmpty()) throw DriverError(QStringLiteral("the cloud's menu has no Lassi"));
    Device &till = run.till();
    till.stop();
    {
        const DeviceBoxes boxes(till);
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> visits;
        for (int daysAgo : {2, 1}) {
            auto bill = std::make_shared<Bill>();
            bill->id = QStringLiteral("e2e-earlier-regular-%1").arg(daysAgo);
            bill->billNumber = QStringLiteral("OLDR%1").arg(daysAgo);
            bill->dateTime = DateTime::now().addDays(-daysAgo);
            bill->orderType = QStringLiteral("Parcel");
            BillItem item;
            item.menuItemId = lassi;
            item.name = QStringLiteral("Lassi");
            item.price = 50;
            item.quantity = 1;
            bill->items.push_back(item);
            bill->subtotal = 50;
            bill->cgst = bill->sgst = 1.25;
            bill->roundOff = 0.5;
            bill->total = 53;
            bill->paymentMethod = QStringLiteral("Card");
            bill->loyaltyPhone = kRegularKey;
            visits.emplace_back(bill->id, std::move(bill));
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(visits)));
    }
    till.start();
    till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
    // Its receipts need the printer back.
    openSettingsPage(till, QStringLiteral("/settings/printer"));
    till.waitForText(QStringLiteral("printer.status.title"), run.printer().host());
}

// One lassi by card, the loyalty number attached when there is one; the card's stamps as the
// bill panel shows them before the bill is paid (-1 without a number).
int lassiByCard(DayRun &run, const QString &step, const QString &phone) {
    ParcelSale sale{step, QStringLiteral("Lassi"), false, QString(), QStringLiteral("Card"), QStringLiteral("₹53"), 53};
    int before = -1;
    if (!phone.isEmpty())
        sale.onTheBill = [phone, &before](Device &till) {
            static const QRegularExpression progress(QStringLiteral("(\\d+) / (\\d+)"));
            till.click(panel::kLoyaltyAttach);
            till.type(panel::kLoyaltyField, phone);
            till.click(panel::kLoyaltyAdd);
            till.waitGone(panel::kLoyaltyDialog);
            // "4 / 12 stamps": the card the bill counts on, as the cashier reads it.
            const Control status = till.waitFor(panel::kLoyaltyStatus, [](const Control &c) {
                return progress.match(c.text).hasMatch();
            });
            before = progress.match(status.text).captured(1).toInt();
        };
    sellParcel(run, sale);
    return before;
}

}  // namespace

void stampCardDay(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: the owner turns the stamp card on: a lassi earns a stamp, a water bottle is free"), [&] {
        plantTheRegularsVisits(run);
        openSettingsPage(till, QStringLiteral("/settings/loyalty"));
        till.click(QStringLiteral("loyaltySettings.on.switch"));
        pickLoyaltyItem(till, QStringLiteral("earnItems"), QStringLiteral("Lassi"), true);
        pickLoyaltyItem(till, QStringLiteral("rewardItem"), QStringLiteral("Water Bottle"), false);
        till.click(QStringLiteral("loyaltySettings.save"));
        const QVariantMap settings = [&] {
            QVariantMap root;
            waitUntil(
                [&] {
                    root = ownerCloud(run).document(QString());
                    return !root.value(QStringLiteral("loyaltyEarnItemIds")).toList().isEmpty();
                },
                Device::kWaitMs);
            return root;
        }();
        if (settings.value(QStringLiteral("loyaltyEarnItemIds")).toList().isEmpty())
            throw DriverError(QStringLiteral("the stamp card's earning items did not reach the cloud"));
    });
    run.step(QStringLiteral("till: a regular who came on the two days before buys a lassi: the card the cashier "
                            "finds shows their stamps, the receipt one more"),
             [&] {
                 const int before = lassiByCard(run, QStringLiteral("the regular returns"), kRegular);
                 const int after = stampsOn(lastReceipt(run));
                 if (before < 1 || after != before + 1)
                     throw DriverError(QStringLiteral("the regular's card showed %1 stamps, the receipt prints %2, not one more")
                                           .arg(before)
                                           .arg(after));
                 const QVariantMap bill = cloudBill(run, run.day().bills.last().number, [](const QVariantMap &b) {
                     return !b.value(QStringLiteral("loyaltyPhone")).toString().isEmpty();
                 });
                 if (bill.value(QStringLiteral("loyaltyPhone")).toString() != kRegularKey)
                     throw DriverError(QStringLiteral("the regular's bill %1 counts on \"%2\", not %3")
                                           .arg(run.day().bills.last().number,
                                                bill.value(QStringLiteral("loyaltyPhone")).toString(), kRegularKey));
             });
    run.step(QStringLiteral("till: a bill without a number prints the join QR, which decodes to its join link on the "
                            "ordering host the server names; the customer's phone hands that link to the site, and "
                            "the bill carries their number"),
             [&] {
                 lassiByCard(run, QStringLiteral("a lassi for a new customer"), QString());
                 const QString number = run.day().bills.last().number;
                 const QByteArray receipt = lastReceipt(run);
                 if (!receipt.contains("Scan to join"))
                     throw DriverError(QStringLiteral("bill %1's receipt has no join QR").arg(number));
                 const QString billId = cloudBill(run, number, [](const QVariantMap &) { return true; })
                                            .value(QStringLiteral("id"))
                                            .toString();
                 const QString link = QStringLiteral("https://%1/o/%2/j/%3").arg(CloudServer::kOrderingHost, ownerUid(run), billId);
                 QStringList decoded;
                 for (const BandRun &qr : readBandRuns(receipt)) decoded << zbarDecode(qr.image).trimmed();
                 const auto joins = std::find_if(decoded.cbegin(), decoded.cend(), [&](const QString &d) {
                     return d == link;
                 });
                 if (billId.isEmpty() || joins == decoded.cend())
                     throw DriverError(QStringLiteral("bill %1's QR codes read \"%2\", none the join link %3")
                                           .arg(number, decoded.join(QStringLiteral("\", \"")), link));
                 QElapsedTimer claimed;
                 claimed.start();
                 customerSite(run, QStringLiteral("claim"), {QStringLiteral("--link"), *joins, QStringLiteral("--phone"), kJoiner});
                 const QVariantMap bill = cloudBill(run, number, [](const QVariantMap &b) {
                     return !b.value(QStringLiteral("loyaltyPhone")).toString().isEmpty();
                 });
                 if (!bill.value(QStringLiteral("loyaltyPhone")).toString().endsWith(kJoiner))
                     throw DriverError(QStringLiteral("the claimed bill %1 counts on \"%2\", not %3")
                                           .arg(number, bill.value(QStringLiteral("loyaltyPhone")).toString(), kJoiner));
                 run.figure(QStringLiteral("loyalty claim on the site to the bill in the cloud %1 ms").arg(claimed.elapsed()));
             });
    run.step(QStringLiteral("site: the joiner leaves their details with the number written another way; the till's "
                            "members list shows them once, their card and details together"),
             [&] {
                 customerSite(run, QStringLiteral("member"),
                              {QStringLiteral("--phone"), QStringLiteral("+91 98450-44444"), QStringLiteral("--customer"),
                               QStringLiteral("Deepa"), QStringLiteral("--dob"), QStringLiteral("1990-03-14")});
                 openSettingsPage(till, QStringLiteral("/settings/loyalty-members"));
                 const QString joinerKey = QStringLiteral("91") + kJoiner;
                 till.waitForText(QStringLiteral("members.name.") + joinerKey, QStringLiteral("Deepa"));
                 for (const QString &number : {kJoiner, kRegular}) {
                     QStringList rows;
                     for (const Control &row : till.shownStartingWith(QStringLiteral("members.row.")))
                         if (row.name.endsWith(number)) rows << row.name;
                     if (rows.size() != 1)
                         throw DriverError(QStringLiteral("the members list shows %1 as \"%2\", not one member")
                                               .arg(number, rows.join(QStringLiteral("\", \""))));
                 }
             });
}

}  // namespace e2e
