// Settings follow every device, across real processes on zerbano-cloud: the owner's phone and two
// desktop tills. A limit and a void PIN set on the phone hold on both tills within two seconds (an
// open settings page shows the limit; a discount above it asks for the new PIN, not the old); the
// Quick Bill switch turned on at till 1 shows QUICK BILL on till 2; the phone's GST, Fast Add and
// a new payment method show on till 2's open bill; the stamp card, a UPI id and a new bill prefix
// and footer set on the phone print on till 1's next bill, on till 1's own printer. No device puts
// back what it only received: after each device's own save the cloud still holds the others'.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/discount_pin.h"
#include "steps/loyalty_picker.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/parcel_sale.h"
#include "steps/receipts.h"

#include "core/printer/band_reader.h"  // the tests' reader of printed pictures
#include "features/cashier/panel/object_names.h"
#include "features/signin/object_names.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace panel = features::cashier::names;
namespace signin = features::signin::names;

enum class Backend { Sqlite, Postgres };

// How soon a setting saved on one device holds on the others.
constexpr int kFollowsWithinMs = 2'000;
const QString kNewVoidPin = QStringLiteral("8765");
const QString kFooter = QStringLiteral("Thank you from Spice Route");
const QString kRegular = QStringLiteral("9845055555");
const QString kUpiId = QStringLiteral("spiceroute@okaxis");
const QString kPrefix = QStringLiteral("SR");

// Waits for `holds` on the device that follows; fails when it takes longer than two seconds.
void followsWithin(DayRun &run, const QString &what, const std::function<bool()> &holds) {
    QElapsedTimer waited;
    waited.start();
    if (!waitUntil(holds, kFollowsWithinMs))
        throw DriverError(QStringLiteral("%1: not within %2 ms").arg(what).arg(kFollowsWithinMs));
    run.figure(QStringLiteral("%1: %2 ms").arg(what).arg(waited.elapsed()));
}

// A dish on the counter's bill by its search.
void addDish(Device &till, const QString &dish, int line) {
    openTab(till, QStringLiteral("cashier"));
    till.type(QStringLiteral("cashier.search"), dish);
    till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
    answerOne(till, QStringLiteral("cashier.line.%1").arg(line));
}

void openTheRestaurant(DayRun &run) {
    run.step(QStringLiteral("the owner's phone and till 1 start"), [&] {
        run.owner().start();
        run.till().start();
        run.owner().waitFor(signin::kLoginSubmit);
        run.till().waitFor(signin::kWindowsSubmit, [](const Control &c) { return c.enabled; });
    });
    ownerSignsIn(run);
    ownerOnboards(run);
    ownerSetsUpTheRestaurant(run);
    tillPairs(run, ownerMakesPairingCode(run));
    tillAddsThePrinter(run);
    tillOpensTheShift(run);
    // The phone goes back from My Restaurants, where the first code was made.
    if (run.owner().isShown(QStringLiteral("myBusinesses.back")))
        run.owner().click(QStringLiteral("myBusinesses.back"));
    const QString code = ownerMakesPairingCode(run);
    run.step(QStringLiteral("till 2 pairs and bills on counter 1's shift"), [&] {
        if (run.owner().isShown(QStringLiteral("myBusinesses.back")))
            run.owner().click(QStringLiteral("myBusinesses.back"));
        Device &second = run.addDevice(QStringLiteral("till2"), {}, QSize(1366, 768));
        second.key(QStringLiteral("Ctrl+A"), QLatin1String(signin::kWindowsCode));
        second.type(QLatin1String(signin::kWindowsCode), code);
        second.click(QLatin1String(signin::kWindowsSubmit));
        second.waitForText(QStringLiteral("dashboard.title"), kSpiceRoute.name);
        addDish(second, QStringLiteral("Veg Biryani"), 0);
    });
}

void limitAndPinFollow(DayRun &run) {
    Device &till = run.till();
    Device &second = run.device(QStringLiteral("till2"));
    run.step(QStringLiteral("phone: the discount limit goes to 5 % and the void PIN changes; till 1's open security "
                            "page shows the limit, and till 2's 8 % discount asks for the new PIN"),
             [&] {
                 openSettingsPage(till, QStringLiteral("/settings/security"));
                 till.waitForText(QStringLiteral("security.maxDiscount"), QStringLiteral("10"));
                 ownerSetsLimitAndPin(run.owner(), QStringLiteral("5"), kNewVoidPin);
                 followsWithin(run, QStringLiteral("the phone's limit on till 1's open security page"),
                               [&] { return till.text(QStringLiteral("security.maxDiscount")) == QLatin1String("5"); });
                 const qint64 ms =
                     discountAsksForPin(second, QStringLiteral("8"), kVoidPin, kNewVoidPin, kFollowsWithinMs);
                 run.figure(QStringLiteral("the phone's PIN to till 2's PIN prompt: %1 ms").arg(ms));
             });
}

void quickBillFollows(DayRun &run) {
    Device &till = run.till();
    Device &second = run.device(QStringLiteral("till2"));
    run.step(QStringLiteral("till 1 turns Quick Bill on; till 2's bill button reads QUICK BILL"), [&] {
        if (second.text(panel::kBillButton).startsWith(QLatin1String("QUICK BILL")))
            throw DriverError(QStringLiteral("till 2 shows QUICK BILL before it is on"));
        openSettingsPage(till, QStringLiteral("/settings/bill"));
        till.click(QStringLiteral("billSettings.quickBill"));
        followsWithin(run, QStringLiteral("till 1's Quick Bill on till 2"),
                      [&] { return second.text(panel::kBillButton).startsWith(QLatin1String("QUICK BILL")); });
        // Till 1 stored its whole record: one that had not followed the phone would have put the old limit back.
        const QVariant limit = ownerCloud(run).document(QString()).value(QStringLiteral("maxDiscountPercent"));
        if (limit.toDouble() != 5)
            throw DriverError(QStringLiteral("the cloud's limit reads %1 after till 1's save, not the phone's 5")
                                  .arg(limit.toString()));
    });
}

void taxFastAddAndMethodsFollow(DayRun &run) {
    Device &owner = run.owner();
    Device &second = run.device(QStringLiteral("till2"));
    run.step(QStringLiteral("phone: GST 12 %, Fast Add on and a Paytm payment method; till 2's open bill shows the "
                            "new total and a Paytm chip, and a tapped dish goes straight on the bill"),
             [&] {
                 const QString before = second.text(panel::kBillButton);
                 openSettingsPage(owner, QStringLiteral("/settings/tax"));
                 owner.key(QStringLiteral("Ctrl+A"), QStringLiteral("taxSettings.percent"));
                 owner.type(QStringLiteral("taxSettings.percent"), QStringLiteral("12"));
                 owner.click(QStringLiteral("taxSettings.save"));
                 // 140 less 8 % is 128.80: 5 % GST brings it to 135.24, 12 % to 144.26, each rounded off.
                 followsWithin(run, QStringLiteral("the phone's GST on till 2's open bill"), [&] {
                     const QString shown = second.text(panel::kBillButton);
                     return shown.startsWith(QLatin1String("QUICK BILL")) && shown != before;
                 });
                 if (!second.text(panel::kBillButton).contains(QStringLiteral("14")))
                     throw DriverError(QStringLiteral("till 2's bill reads \"%1\" with 12 % GST on 128.80")
                                           .arg(second.text(panel::kBillButton)));

                 openSettingsPage(owner, QStringLiteral("/settings/payment-methods"));
                 owner.type(QStringLiteral("paymentMethods.name"), QStringLiteral("Paytm"));
                 owner.click(QStringLiteral("paymentMethods.add"));
                 followsWithin(run, QStringLiteral("the phone's Paytm on till 2's payment chips"),
                               [&] { return second.isShown(panel::paymentChip(QStringLiteral("Paytm"))); });

                 openSettingsPage(owner, QStringLiteral("/settings/bill"));
                 owner.click(QStringLiteral("billSettings.fastAdd"));
                 owner.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Fast Add ON"));
                 // Nothing on the counter shows Fast Add but the tap itself: it is made once the time is up.
                 pump(kFollowsWithinMs);
                 second.clickItem(QStringLiteral("cashier.grid"), QStringLiteral("Lassi"));
                 if (!waitUntil([&] { return second.isShown(QStringLiteral("cashier.line.1")); }, Device::kWaitMs) ||
                     second.isShown(QStringLiteral("dialPad")))
                     throw DriverError(
                         QStringLiteral("till 2 asked the quantity of a tapped dish with the phone's Fast Add on"));
             });
}

void stampCardAndFooterFollow(DayRun &run) {
    Device &owner = run.owner();
    Device &till = run.till();
    Device &second = run.device(QStringLiteral("till2"));
    run.step(QStringLiteral("phone: the stamp card on (a lassi earns a stamp), a UPI id, a new bill prefix and "
                            "footer; till 2 keeps QUICK BILL"),
             [&] {
                 openSettingsPage(owner, QStringLiteral("/settings/loyalty"));
                 owner.click(QStringLiteral("loyaltySettings.on.switch"));
                 pickLoyaltyItem(owner, QStringLiteral("earnItems"), QStringLiteral("Lassi"), true);
                 pickLoyaltyItem(owner, QStringLiteral("rewardItem"), QStringLiteral("Water Bottle"), false);
                 owner.click(QStringLiteral("loyaltySettings.save"));
                 openTab(owner, QStringLiteral("settings"));
                 owner.key(QStringLiteral("Ctrl+A"), QStringLiteral("settings.upi"));
                 owner.type(QStringLiteral("settings.upi"), kUpiId);
                 owner.click(QStringLiteral("settings.save"));
                 owner.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Settings saved"));
                 openSettingsPage(till, QStringLiteral("/settings/bill"));
                 openSettingsPage(owner, QStringLiteral("/settings/bill"));
                 owner.key(QStringLiteral("Ctrl+A"), QStringLiteral("billSettings.prefix"));
                 owner.type(QStringLiteral("billSettings.prefix"), kPrefix);
                 owner.key(QStringLiteral("Ctrl+A"), QStringLiteral("billSettings.footer"));
                 owner.type(QStringLiteral("billSettings.footer"), kFooter);
                 owner.click(QStringLiteral("billSettings.save"));
                 followsWithin(run, QStringLiteral("the phone's footer on till 1's open bill settings"),
                               [&] { return till.text(QStringLiteral("billSettings.footer")) == kFooter; });
                 // The phone stored its whole record: one it had not followed would have turned Quick Bill off.
                 if (!ownerCloud(run).document(QString()).value(QStringLiteral("quickBill")).toBool() ||
                     !second.text(panel::kBillButton).startsWith(QLatin1String("QUICK BILL")))
                     throw DriverError(QStringLiteral("the phone's save turned Quick Bill off"));
             });
    run.step(QStringLiteral("till 1: a lassi for a customer prints the stamp line, the phone's prefix, footer and UPI "
                            "code on till 1's own printer"),
             [&] {
                 // 50 with the phone's 12 % GST.
                 ParcelSale sale{QStringLiteral("a lassi on the stamp card"), QStringLiteral("Lassi")};
                 sale.confirmTotal = QStringLiteral("₹56");
                 sale.total = 56;
                 sale.quick = true;
                 sale.onTheBill = [](Device &t) {
                     t.click(panel::kLoyaltyAttach);
                     t.type(panel::kLoyaltyField, kRegular);
                     t.click(panel::kLoyaltyAdd);
                     t.waitGone(panel::kLoyaltyDialog);
                 };
                 sellParcel(run, sale);
                 const QString number = run.day().bills.last().number;
                 QByteArray receipt;
                 for (const QByteArray &job : run.printer().jobs())
                     if (isReceipt(job) && receiptIn(job).number == number) receipt = job;
                 if (!receipt.contains("STAMP CARD"))
                     throw DriverError(QStringLiteral("bill %1 printed no stamp line").arg(number));
                 if (!receipt.contains(kFooter.toLatin1()))
                     throw DriverError(QStringLiteral("bill %1 printed without the phone's footer").arg(number));
                 if (!number.startsWith(kPrefix))
                     throw DriverError(
                         QStringLiteral("bill %1 is not numbered with the phone's prefix %2").arg(number, kPrefix));
                 QStringList decoded;
                 for (const BandRun &qr : readBandRuns(receipt)) decoded << zbarDecode(qr.image).trimmed();
                 if (!decoded.join(QLatin1Char(' ')).contains(QStringLiteral("pa=") + kUpiId))
                     throw DriverError(QStringLiteral("bill %1's QR codes read \"%2\", none pays %3")
                                           .arg(number, decoded.join(QStringLiteral("\", \"")), kUpiId));
                 // With the phone's UPI id the counter shows the payment code after the bill.
                 till.waitFor(panel::kUpiDialog);
                 till.click(panel::kUpiDone);
                 till.waitGone(panel::kUpiDialog);
                 openSettingsPage(till, QStringLiteral("/settings/printer"));
                 till.waitForText(QStringLiteral("printer.status.title"), run.printer().host());
             });
}

class SettingsFollow : public ::testing::TestWithParam<Backend> {};

TEST_P(SettingsFollow, EverySettingHoldsOnTheOtherDevicesWithinTwoSeconds) {
    const bool postgres = GetParam() == Backend::Postgres;
    const QString postgresUrl = qEnvironmentVariable("ZERBANO_TEST_POSTGRES");
    if (postgres && postgresUrl.isEmpty())
        GTEST_SKIP() << "ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to run on (scripts/test starts one)";
    try {
        DayRun run(postgres ? QStringLiteral("settings-postgres") : QStringLiteral("settings-sqlite"),
                   postgres ? postgresUrl : QString());
        openTheRestaurant(run);
        limitAndPinFollow(run);
        quickBillFollows(run);
        taxFastAddAndMethodsFollow(run);
        stampCardAndFooterFollow(run);
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Store, SettingsFollow, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
}  // namespace e2e
