// A restaurant in the UAE and its delivery partners' week, across real processes on zerbano-cloud:
// the owner's phone signs in with a UAE number, turns Talabat and Deliveroo on in Settings → Online
// Channels and sets each one's commission and charges; the desktop till keys partner orders at the
// counter through the channel picker (billed as the partner's settlement) beside a cash sale, and
// the owner raises Talabat's rate on the till between two of its orders. The X report and the
// closed shift keep the settlement bills out of the drawer and in the sales; WEEKLY SETTLEMENTS on
// the phone and the till show, per partner, the gross, commission, charges and payout this test
// works out to the fils from the cloud's stored bills and settings; a received amount saved short
// is stored with its variance.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/parcel_sale.h"
#include "steps/partner_settlement.h"
#include "steps/receipts.h"

#include "features/cashier/tables/object_names.h"
#include "features/channels/object_names.h"
#include "features/dayclose/object_names.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace channels = features::channels::names;
namespace cashier = features::cashier::names;
namespace dayclose = features::dayclose::names;

// The signing-in person is the owner; the cashier below is a separate person with a separate
// mobile, added later from the owner's phone.
const OwnerPhone kUaeOwner{QStringLiteral("AE"), QStringLiteral("501234567"), QStringLiteral("Omar Haddad")};
// The same name goes to the onboarding and to the till's pairing, so both steps speak of one
// restaurant.
const Business kDuneGrill{QStringLiteral("Dune Grill"), QStringLiteral("Al Wasl Road, Dubai")};
// The shift opens by the day's cashier name and PIN; the mobile is a UAE one.
const StaffMember kUaeCashier{kCashier.name, QStringLiteral("501112233"), kCashier.pin};

// A charge as the owner types it: the basis chip's place (0 % of sales, 1 % of commission,
// 2 per order, 3 per week) and the value.
struct TypedCharge {
    // Free text typed into the charge dialog; it takes no part in choosing how the charge is
    // worked out, which is the basis alone.
    QString name;
    // Goes to chargeBasisChip as it stands, with no range check here, so it has to stay within 0
    // to 3.
    int basis = 0;
    // Kept as text so that the field receives exactly these characters, "1.25" for example, with
    // no number formatting in between.
    QString value;
};

// On the open online channels list: turns the partner on when it is off, opens its page, types
// the commission and adds the charges, and saves back to the list.
void setUpPartner(Device &device, const QString &partner, const QString &rate, const QList<TypedCharge> &charges) {
    // The steps below begin on the list and end on it again, which is what lets two calls follow
    // each other without opening the page anew.
    device.waitFor(channels::kOnlineChannels);
    // The footer is the only sign read for a partner's state. Everything after " on: " is kept, so
    // "2 on: Talabat, Deliveroo." gives "Talabat, Deliveroo."; a footer without that mark gives an
    // empty text and so counts as off. Case is ignored because the partners are passed in lower
    // case.
    const auto isOn = [&] {
        // "2 on: Talabat, Deliveroo."
        return device.text(channels::kChannelsFooter).section(QStringLiteral(" on: "), 1).contains(partner, Qt::CaseInsensitive);
    };
    // The switch is clicked only for a partner that is off, since a click on one already on would
    // turn it off. The till's later call for Talabat relies on this: the phone has turned it on by
    // then.
    if (!isOn()) {
        device.click(channels::kPartnerSwitch + partner);
        if (!waitUntil(isOn, Device::kWaitMs))
            throw DriverError(QStringLiteral("the switch did not turn %1 on: the footer reads \"%2\"")
                                  .arg(partner, device.text(channels::kChannelsFooter)));
    }
    // The row opens the partner's own page, while the switch clicked above belongs to the list;
    // both are named by the partner's id.
    device.click(channels::kPartnerRow + partner);
    device.waitFor(channels::kChannelSettings);
    // Selects the rate already in the field so that the typing replaces it. Without this, typing
    // 20 over a stored 18.5 would join the two into one text.
    device.key(QStringLiteral("Ctrl+A"), channels::kRateField);
    device.type(channels::kRateField, rate);
    // Charges are only ever added here, never changed or cleared, so repeating a call with the
    // same list would add them a second time. An empty list leaves the partner's charges alone, as
    // when only the rate is raised.
    for (const TypedCharge &charge : charges) {
        device.click(channels::kAddCharge);
        device.type(channels::kChargeName, charge.name);
        device.click(channels::chargeBasisChip(charge.basis));
        device.type(channels::kChargeValue, charge.value);
        device.click(channels::kChargeSave);
        // The dialog has to be gone before the next charge is added or the page is saved, as both
        // are clicks on the page behind it.
        device.waitGone(channels::kChargeDialog);
    }
    // Saving the page is a step apart from saving each charge, and it is the one that follows the
    // typed rate.
    device.click(channels::kEditorSave);
    device.waitGone(channels::kChannelSettings);
    device.waitFor(channels::kOnlineChannels);
}

// The settings as the cloud holds them: the restaurant's root document.
QVariantMap cloudSettings(DayRun &run) {
    return ownerCloud(run).document(QString());
}

// Every stored bill with its fields, without the document ids. The cash sale is among them, so it
// is left to partnerWeeks to keep it out of the partners' weeks.
QList<QVariantMap> cloudBills(DayRun &run) {
    QList<QVariantMap> bills;
    for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills"))) bills.append(doc.second);
    return bills;
}

// A partner order keyed at the counter.
struct PartnerOrder {
    // Picks the channel in the picker and also names the order in error messages and in the day's
    // list of bills.
    QString partner;      // "talabat"
    QString method;       // the bill's payment method, "TalabatSettlement"
    QString reference;    // the partner's order ref
    QStringList dishes;   // searched, the top match added, one each
    // For the first Talabat order the dishes come to 230.00 and the VAT to 11.50, so 241.50.
    double total = 0;     // computed here: the dishes plus 5 % VAT
    // In percent, so 18.5 stands for 18.5 %, the same form as the bill's commissionRate it is
    // compared with.
    double rate = 0;      // the commission frozen on the bill
};

// Keys the order through the channel picker and sends it; the bill prints with its total and the
// cloud stores it as the partner's settlement with its rate. Its number.
QString keyPartnerOrder(DayRun &run, const PartnerOrder &order) {
    Device &till = run.till();
    // The till may stand on a settings page, as it does after the owner raises the rate, so the
    // counter is opened first each time.
    openTab(till, QStringLiteral("cashier"));
    till.click(QStringLiteral("cashier.pill.online"));
    till.click(cashier::onlineChannel(order.partner));
    till.type(cashier::kOnlineOrderRef, order.reference);
    till.click(cashier::kOnlineOrderSave);
    till.waitGone(cashier::kOnlineOrder);
    for (int i = 0; i < order.dishes.size(); ++i) {
        till.type(QStringLiteral("cashier.search"), order.dishes.at(i));
        till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
        answerOne(till, QStringLiteral("cashier.line.%1").arg(i));
    }
    // Taken before the order is sent, so that receipts of earlier bills are passed over and a
    // quickly printed new one is not missed.
    const qsizetype before = run.printer().jobs().size();
    // The button's wording shows that the counter treats the bill as a partner's delivery;
    // clicking sooner could send it as another kind of bill.
    till.waitForText(QStringLiteral("cashier.printBill"), QStringLiteral("SEND DELIVERY"));
    till.click(QStringLiteral("cashier.printBill"));
    Receipt printed;
    // The wait runs this process's event loop, and the loopback printer lives in this process, so
    // the job can arrive while the lambda is being asked again and again.
    const bool arrived = waitUntil(
        [&] {
            const QList<QByteArray> jobs = run.printer().jobs();
            // Jobs that are not receipts are skipped, and the first receipt after the remembered
            // count is taken as this order's.
            for (qsizetype i = before; i < jobs.size(); ++i)
                if (isReceipt(jobs.at(i))) {
                    printed = receiptIn(jobs.at(i));
                    return true;
                }
            return false;
        },
        Device::kWaitMs);
    if (!arrived) throw DriverError(QStringLiteral("the %1 order's bill reached no printer").arg(order.partner));
    // Half a fils is the tolerance: the totals are doubles, and anything closer than 0.005 is the
    // same amount to the fils. The number must be there too, as the cloud's copy is looked up by
    // it.
    if (printed.number.isEmpty() || std::abs(printed.total - order.total) >= 0.005)
        throw DriverError(QStringLiteral("the %1 order's bill %2 printed a total of %3, not %4")
                              .arg(order.partner, printed.number)
                              .arg(printed.total)
                              .arg(order.total));
    // Once the first line is gone the counter has cleared the bill, and the next order can count
    // its lines from 0.
    till.waitGone(QStringLiteral("cashier.line.0"));
    QVariantMap stored;
    // The lambda does two jobs: it keeps the bill whose number was printed, and it ends the wait
    // by returning true once there is one. The check that follows covers a wait that ended without
    // it.
    ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &docs) {
        for (const auto &d : docs)
            if (d.second.value(QStringLiteral("billNumber")).toString() == printed.number) stored = d.second;
        return !stored.isEmpty();
    });
    if (stored.isEmpty()) throw DriverError(QStringLiteral("bill %1 never reached the cloud").arg(printed.number));
    // The rate is compared with the one expected when this order was keyed, so the second Talabat
    // order fails here if it was still billed at 18.5 instead of 20.
    if (stored.value(QStringLiteral("paymentMethod")).toString() != order.method ||
        std::abs(stored.value(QStringLiteral("commissionRate")).toDouble() - order.rate) > 1e-9 ||
        stored.value(QStringLiteral("aggregatorRef")).toString() != order.reference)
        throw DriverError(QStringLiteral("bill %1 is stored paid \"%2\" at %3 % commission with ref \"%4\", not \"%5\" "
                                         "at %6 % with \"%7\"")
                              .arg(printed.number, stored.value(QStringLiteral("paymentMethod")).toString())
                              .arg(stored.value(QStringLiteral("commissionRate")).toDouble())
                              .arg(stored.value(QStringLiteral("aggregatorRef")).toString(), order.method)
                              .arg(order.rate)
                              .arg(order.reference));
    // Reached only when the printed and the stored bill both agree with the order, so a failed
    // order is never listed.
    run.day().bills.append({order.partner + QStringLiteral(" order"), printed.number, order.total});
    return printed.number;
}

// The amount printed on the line that starts with `label`; -1 without one.
double printedAmount(const QString &text, const QString &label) {
    // The label is escaped because labels such as "+ Cash Sales" and "Talabat (2)" hold characters
    // with a meaning in a pattern. The amount must have two decimals and close the line; a minus
    // sign and thousands commas are allowed. From "TOTAL COLLECTION   1,840.00" it takes
    // "1,840.00".
    const QRegularExpression line(QRegularExpression::escape(label) +
                                  QStringLiteral("[^\\n]*?(-?\\d[\\d,]*\\.\\d\\d)\\s*(?:\\n|$)"));
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toDouble() : -1;
}

// Each figure on a partner's card and the totals card against the week worked out here.
void settlementScreenShows(Device &device, const QList<PartnerWeek> &weeks) {
    // Mismatches are gathered and thrown together at the end, so one failure names every wrong
    // figure. Nothing here waits: the caller must first see the order counts settle on the screen.
    QStringList wrong;
    // Both sides are whole fils, so the comparison is exact and needs no tolerance.
    const auto expect = [&](const QString &name, qint64 fils) {
        const qint64 shown = filsShown(device.text(name));
        if (shown != fils) wrong << QStringLiteral("%1 shows %2 fils, the bills give %3").arg(name).arg(shown).arg(fils);
    };
    qint64 expected = 0;
    for (const PartnerWeek &week : weeks) {
        // The wording is compared whole, and the count is not made singular: a partner with one
        // order must read "1 orders".
        const QString orders = device.text(channels::settlementFigure(week.partner, QStringLiteral("orders")));
        if (orders != QStringLiteral("%1 orders").arg(week.orders))
            wrong << QStringLiteral("%1 reads \"%2\", the week has %3 orders").arg(week.partner, orders).arg(week.orders);
        expect(channels::settlementFigure(week.partner, QStringLiteral("gross")), week.grossFils);
        // PartnerWeek holds the commission and charges as positive amounts, while the screen shows
        // them as deductions, hence the minus sign here and for each charge.
        expect(channels::settlementFigure(week.partner, QStringLiteral("commission")), -week.commissionFils);
        for (int i = 0; i < week.charges.size(); ++i)
            expect(channels::settlementFigure(week.partner, QStringLiteral("charge.%1").arg(i)), -week.charges.at(i).second);
        // Looks one place past the last charge. With two charges, charge.0 and charge.1 are
        // compared above and charge.2 must not be shown, which catches a charge listed twice.
        if (device.isShown(channels::settlementFigure(week.partner, QStringLiteral("charge.%1").arg(week.charges.size()))))
            wrong << QStringLiteral("%1 shows more charges than its %2").arg(week.partner).arg(week.charges.size());
        expect(channels::settlementFigure(week.partner, QStringLiteral("payout")), week.payoutFils);
        expected += week.payoutFils;
    }
    // The totals card has to equal the sum of the payouts worked out here, not the sum of what the
    // cards show, so a wrong card cannot excuse a wrong total.
    expect(channels::settlementTotal(QStringLiteral("expected")), expected);
    if (!wrong.isEmpty()) throw DriverError(device.name() + QStringLiteral("'s weekly settlements: ") + wrong.join("; "));
}

// The database the cloud runs on; the whole week is played once on each.
enum class Backend { Sqlite, Postgres };

// Holds no state of its own: whatever a run shares between its steps lives in the DayRun inside
// the test body.
class PartnerWeekTest : public ::testing::TestWithParam<Backend> {};

TEST_P(PartnerWeekTest, SettlementFiguresMatchThePartnerBillsAndStayOutOfTheDrawer) {
    const bool postgres = GetParam() == Backend::Postgres;
    const QString postgresUrl = qEnvironmentVariable("ZERBANO_TEST_POSTGRES");
    // Only the PostgreSQL case depends on the variable, so the SQLite case runs everywhere. The
    // skip returns from the test before any process is set up.
    if (postgres && postgresUrl.isEmpty())
        GTEST_SKIP() << "ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to run on (scripts/test starts one)";
    // The steps report trouble by throwing DriverError, which ends the week at the first failed
    // step. The run is declared inside the block, so it is torn down before the failure is
    // reported.
    try {
        DayRun run(postgres ? QStringLiteral("partners-postgres") : QStringLiteral("partners-sqlite"),
                   postgres ? postgresUrl : QString());
        Device &owner = run.owner();
        Device &till = run.till();
        run.step(QStringLiteral("the owner's phone, the till and the kitchen display start"), [&] {
            // All the devices are started before any of them is waited for.
            for (Device *d : run.devices()) d->start();
            owner.waitFor(QStringLiteral("login.submit"));
            run.kitchen().waitFor(QStringLiteral("login.submit"));
            // Seeing the till's button is not enough; it must also be enabled before the till
            // counts as ready.
            till.waitFor(QStringLiteral("windowsLogin.submit"), [](const Control &c) { return c.enabled; });
        });
        ownerSignsIn(run, kUaeOwner);
        ownerOnboards(run, kDuneGrill);
        // This comes before the till's shift, which is opened with this cashier's name and PIN.
        run.step(QStringLiteral("owner adds a cashier with a PIN"), [&] {
            openSettingsPage(owner, QStringLiteral("/settings/staff"));
            addStaff(owner, kUaeCashier, StaffRoleChip::cashier);
        });
        run.step(QStringLiteral("owner turns Talabat and Deliveroo on in Online Channels with their commission and "
                                "charges"),
                 [&] {
                     openSettingsPage(owner, QStringLiteral("/settings/online-channels"));
                     // Between them the two partners use all four bases: Talabat a share of the
                     // commission and a fee per order, Deliveroo a share of the sales, a share of
                     // the commission and a weekly sum.
                     setUpPartner(owner, QStringLiteral("talabat"), QStringLiteral("18.5"),
                                  {{QStringLiteral("VAT on commission"), 1, QStringLiteral("5")},
                                   {QStringLiteral("Order fee"), 2, QStringLiteral("1.25")}});
                     setUpPartner(owner, QStringLiteral("deliveroo"), QStringLiteral("22.5"),
                                  {{QStringLiteral("Marketing fee"), 0, QStringLiteral("2.5")},
                                   {QStringLiteral("VAT on commission"), 1, QStringLiteral("5")},
                                   {QStringLiteral("Subscription"), 3, QStringLiteral("35")}});
                     owner.waitForText(channels::kChannelsFooter, QStringLiteral("2 on: Talabat, Deliveroo."));
                     // Stored and pushed: the cloud's settings carry both rates and five charges.
                     QVariantMap settings;
                     // The rates must match in text and in order, while of the charges only the
                     // number is compared: two for Talabat and three for Deliveroo. The settings
                     // are kept outside the lambda so that the message can show the last ones
                     // read.
                     if (!waitUntil(
                             [&] {
                                 settings = cloudSettings(run);
                                 return settings.value(QStringLiteral("channelCommission")).toStringList() ==
                                            QStringList{QStringLiteral("talabat:18.5"), QStringLiteral("deliveroo:22.5")} &&
                                        settings.value(QStringLiteral("channelCharges")).toList().size() == 5;
                             },
                             Device::kWaitMs))
                         throw DriverError(QStringLiteral("the cloud's settings hold the rates \"%1\" and %2 charges")
                                               .arg(settings.value(QStringLiteral("channelCommission")).toStringList().join(", "))
                                               .arg(settings.value(QStringLiteral("channelCharges")).toList().size()));
                 });
        // The printer has to be in place before the first sale, because keyPartnerOrder takes the
        // bill's number from the printed receipt.
        tillPairs(run, ownerMakesPairingCode(run), kDuneGrill.name);
        tillAddsThePrinter(run);
        tillOpensTheShift(run);

        // 5 % VAT on top of the menu's prices.
        run.step(QStringLiteral("till: a cash sale"), [&] {
            // 140.00 plus 7.00 VAT makes 147.00, the only money of the day that goes into the
            // drawer.
            sellParcel(run, {QStringLiteral("cash sale"), QStringLiteral("Veg Biryani"), false, QString(),
                             QStringLiteral("Cash"), QStringLiteral("AED 147.00"), 147, false});
        });
        const PartnerOrder talabat1{QStringLiteral("talabat"), QStringLiteral("TalabatSettlement"), QStringLiteral("TB1001"),
                                    {QStringLiteral("Chicken Biryani"), QStringLiteral("Lassi")}, 241.50, 18.5};
        // The dishes come to 160.00 and the VAT to 8.00.
        const PartnerOrder deliveroo1{QStringLiteral("deliveroo"), QStringLiteral("DeliverooSettlement"),
                                      QStringLiteral("DR2001"), {QStringLiteral("Paneer 65"), QStringLiteral("Water Bottle")},
                                      168.00, 22.5};
        // 270.00 and 13.50 VAT. The rate of 20 holds only after the owner's change on the till, so
        // this order must not be keyed before that step.
        const PartnerOrder talabat2{QStringLiteral("talabat"), QStringLiteral("TalabatSettlement"), QStringLiteral("TB1002"),
                                    {QStringLiteral("Mutton Biryani"), QStringLiteral("Soft Drink")}, 283.50, 20};
        run.step(QStringLiteral("till: a Talabat and a Deliveroo order keyed through the channel picker, billed as "
                                "their settlements"),
                 [&] {
                     keyPartnerOrder(run, talabat1);
                     keyPartnerOrder(run, deliveroo1);
                 });
        run.step(QStringLiteral("owner raises Talabat's commission to 20 % on the till; the next Talabat order is "
                                "billed at 20 %, the first keeps 18.5 %"),
                 [&] {
                     openSettingsPage(till, QStringLiteral("/settings/online-channels"));
                     // With no charges passed, Talabat's two existing ones stay as the phone
                     // entered them and only the rate changes.
                     setUpPartner(till, QStringLiteral("talabat"), QStringLiteral("20"), {});
                     keyPartnerOrder(run, talabat2);
                 });

        const double cashSales = 147;
        // 147.00 + 241.50 + 168.00 + 283.50 = 840.00, partners included; the drawer below takes
        // just the cash sale on top of the float.
        const double sales = 147 + talabat1.total + deliveroo1.total + talabat2.total;
        const double drawer = kOpeningFloat.toDouble() + cashSales;
        run.step(QStringLiteral("till: the shift closes on a count of the float and the cash sale; its Z report and the "
                                "cloud's shift keep the partners' settlements out of the drawer and in the sales"),
                 [&] {
                     openSettingsPage(till, QStringLiteral("/settings/day-close"));
                     // The count typed is exactly what the drawer should hold, so the variance
                     // must come out as 0. The text has no decimals, which asks for a float in
                     // whole dirhams.
                     till.type(dayclose::kDayCloseCounted, QString::number(drawer, 'f', 0));
                     till.click(dayclose::kDayCloseReconcile);
                     till.click(QStringLiteral("confirmDialog.confirm"));  // "Lock & reveal"
                     till.click(dayclose::kDayCloseCloseShift);
                     till.waitFor(dayclose::kZReport);
                     // The screen's text is turned into fils and compared exactly: 840.00 is
                     // 84000.
                     const qint64 totalShown =
                         filsShown(till.text(dayclose::zReportSalesValue(QStringLiteral("Total sales"))));
                     if (totalShown != filsOf(sales))
                         throw DriverError(QStringLiteral("the Z report screen's total sales are %1 fils, the bills give %2")
                                               .arg(totalShown)
                                               .arg(filsOf(sales)));
                     // Remembered before the click, so that only a job finished afterwards ends
                     // the wait; the last job is then read as the report.
                     const int before = run.printer().finished();
                     till.click(dayclose::kZReportPrint);
                     if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
                         throw DriverError(QStringLiteral("the Z report reached no printer"));
                     const QString text = QString::fromUtf8(run.printer().jobs().last());
                     // Each partner's sum is looked for twice, on its "(settle)" line and on the
                     // line with its number of orders: Talabat's two orders make 525.00 on both,
                     // Deliveroo's one makes 168.00.
                     const struct {
                         QString label;
                         double amount;
                     } lines[] = {{QStringLiteral("+ Cash Sales"), cashSales},
                                  {QStringLiteral("EXPECTED"), drawer},
                                  {QStringLiteral("TOTAL COLLECTION"), sales},
                                  {QStringLiteral("Talabat (settle)"), talabat1.total + talabat2.total},
                                  {QStringLiteral("Deliveroo (settle)"), deliveroo1.total},
                                  {QStringLiteral("Talabat (2)"), talabat1.total + talabat2.total},
                                  {QStringLiteral("Deliveroo (1)"), deliveroo1.total}};
                     for (const auto &line : lines)
                         if (const double printed = printedAmount(text, line.label); std::abs(printed - line.amount) >= 0.005)
                             throw DriverError(QStringLiteral("the Z report prints \"%1\" %2, the bills give %3")
                                                   .arg(line.label)
                                                   .arg(printed)
                                                   .arg(line.amount));
                     QVariantMap shift;
                     // The day has a single shift, so the one closed document is the shift just
                     // counted; until it shows as closed the wait goes on.
                     ownerDocumentsUntil(run, QStringLiteral("cash_sessions"), [&](const CloudDocuments &docs) {
                         for (const auto &d : docs)
                             if (d.second.value(QStringLiteral("status")).toString() == QLatin1String("closed"))
                                 shift = d.second;
                         return !shift.isEmpty();
                     });
                     // The partners' 693.00 appears in totalSales alone: it must raise neither the
                     // expected cash nor the card sales.
                     const struct {
                         const char *field;
                         double value;
                     } figures[] = {{"expectedCash", drawer}, {"countedCash", drawer}, {"variance", 0},
                                    {"cashSales", cashSales}, {"cardSales", 0},       {"totalSales", sales}};
                     for (const auto &f : figures)
                         if (std::abs(shift.value(QLatin1String(f.field)).toDouble() - f.value) >= 0.005)
                             throw DriverError(QStringLiteral("the cloud's closed shift stores %1 %2, the bills give %3")
                                                   .arg(QLatin1String(f.field))
                                                   .arg(shift.value(QLatin1String(f.field)).toDouble())
                                                   .arg(f.value));
                     // The report has to be closed before the till can be taken to the settlements
                     // page.
                     till.click(dayclose::kZReportDone);
                     till.waitGone(dayclose::kZReport);
                 });

        // Read once, so that the week's start, its id on the screens and the key of the stored
        // settlement all come from the same day.
        const QDate today = QDate::currentDate();
        const QDateTime start = weekStartOf(today);
        QList<PartnerWeek> weeks;
        run.step(QStringLiteral("the week's figures worked out from the cloud's bills and settings"), [&] {
            // The figures come from the cloud's stored bills and settings, not from a device's
            // screen, so the screens are checked against a separate calculation.
            weeks = partnerWeeks(cloudBills(run), cloudSettings(run), start, start.addDays(7));
            // The size is tested first, which keeps at(0) and at(1) within the list. It also fixes
            // the order that later steps count on: Talabat first, Deliveroo second. A third week
            // would mean that the cash sale was taken for a partner's.
            if (weeks.size() != 2 || weeks.at(0).orders != 2 || weeks.at(1).orders != 1)
                throw DriverError(QStringLiteral("the cloud's bills give %1 partners' weeks, not Talabat's 2 orders "
                                                 "and Deliveroo's 1")
                                      .arg(weeks.size()));
            for (const PartnerWeek &w : weeks) {
                QStringList charges;
                for (const auto &[name, fils] : w.charges) charges << QStringLiteral("%1 %2").arg(name).arg(fils);
                run.figure(QStringLiteral("%1 week %2: %3 orders, gross %4, commission %5, %6, payout %7 (fils)")
                               .arg(w.partner, weekIdOf(today))
                               .arg(w.orders)
                               .arg(w.grossFils)
                               .arg(w.commissionFils)
                               .arg(charges.join(", "))
                               .arg(w.payoutFils));
            }
        });
        // Both devices are held to the same weeks. The phone is left on the settlements page,
        // where the next step goes on.
        for (Device *device : {&owner, &till}) {
            run.step(QStringLiteral("%1: WEEKLY SETTLEMENTS shows each partner's week as the bills give it")
                         .arg(device->name()),
                     [&] {
                         // The owner's phone still stands on My Businesses, where it made the till's code.
                         if (device->isShown(QStringLiteral("myBusinesses.back")))
                             device->click(QStringLiteral("myBusinesses.back"));
                         openSettingsPage(*device, QStringLiteral("/settings/online-channels"));
                         device->click(channels::kWeeklySettlements);
                         device->waitForText(channels::kWeekId, weekIdOf(today));
                         // The phone counts the bills its own box has received.
                         for (const PartnerWeek &w : weeks)
                             device->waitForText(channels::settlementFigure(w.partner, QStringLiteral("orders")),
                                                 QStringLiteral("%1 orders").arg(w.orders));
                         settlementScreenShows(*device, weeks);
                     });
        }
        run.step(QStringLiteral("owner: Deliveroo's payout entered 1.00 short reads SHORT BY and is stored with its "
                                "variance"),
                 [&] {
                     const PartnerWeek &deliveroo = weeks.at(1);
                     // Amounts are in fils, so 100 is the 1.00 missing from the payout.
                     const qint64 received = deliveroo.payoutFils - 100;
                     owner.click(channels::kEnterReceived + deliveroo.partner);
                     // Back from fils to the text an owner types: 12345 would be entered as
                     // "123.45".
                     owner.type(channels::kReceivedAmount, QString::number(double(received) / 100, 'f', 2));
                     owner.type(channels::kReceivedNote, QStringLiteral("One order refunded"));
                     owner.click(channels::kReceivedSave);
                     owner.waitGone(channels::kReceivedDialog);
                     owner.waitForText(channels::settlementFigure(deliveroo.partner, QStringLiteral("verdict")),
                                       QStringLiteral("1.00"));
                     // Talabat has no received amount entered, so the total difference is
                     // Deliveroo's shortfall alone.
                     if (filsShown(owner.text(channels::settlementTotal(QStringLiteral("difference")))) != -100)
                         throw DriverError(QStringLiteral("the totals' shortfall reads \"%1\", not 1.00 short")
                                               .arg(owner.text(channels::settlementTotal(QStringLiteral("difference")))));
                     // The document's id is the partner and the week joined by an underscore, so a
                     // partner has one settlement a week.
                     const QString key = deliveroo.partner + QLatin1Char('_') + weekIdOf(today);
                     QVariantMap saved;
                     ownerDocumentsUntil(run, QStringLiteral("settlements"), [&](const CloudDocuments &docs) {
                         for (const auto &d : docs)
                             if (d.first == key) saved = d.second;
                         return !saved.isEmpty();
                     });
                     // The screen lists the charges one by one, but the stored settlement holds
                     // them as one sum.
                     qint64 charges = 0;
                     for (const auto &entry : deliveroo.charges) charges += entry.second;
                     // The variance is the received amount less the expected payout, so a short
                     // payment is negative. All the values are whole numbers and are compared
                     // exactly.
                     const struct {
                         const char *field;
                         qint64 value;
                     } figures[] = {{"ordersCount", deliveroo.orders},
                                    {"grossFils", deliveroo.grossFils},
                                    {"commissionFils", deliveroo.commissionFils},
                                    {"otherChargesFils", charges},
                                    {"expectedPayoutFils", deliveroo.payoutFils},
                                    {"actualReceivedFils", received},
                                    {"varianceFils", -100}};
                     for (const auto &f : figures)
                         if (saved.value(QLatin1String(f.field)).toLongLong() != f.value)
                             throw DriverError(QStringLiteral("the stored settlement %1 holds %2 %3, not %4")
                                                   .arg(key, QLatin1String(f.field), saved.value(QLatin1String(f.field)).toString())
                                                   .arg(f.value));
                 });
        // Reached only when every step has passed; the logs are checked while the run still
        // exists, before it is finished.
        checkLogs(run);
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

// The lambda names the two cases by their database instead of by index, so that a failure shows at
// once which store it was on.
INSTANTIATE_TEST_SUITE_P(Store, PartnerWeekTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
}  // namespace e2e
