// After the day the till is stopped and its own record boxes are opened here: they hold the very
// bills the cloud holds. Then the boxes are filled with 100,000 bills of earlier days and the
// till starts again on them.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/device_boxes.h"
#include "steps/owner_cloud.h"

#include "core/database/database_service.h"
#include "support/test_support.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace e2e {

namespace {

// Must stay a multiple of the batch size of 5000 used below, since each batch is filled whole.
constexpr int kStoredBills = 100'000;

// A bill of an earlier day, as a till that has sold for a year and more holds them.
std::shared_ptr<Bill> earlierBill(int n, const DateTime &today) {
    // For a given today, n alone decides the whole bill. The six-digit padding gives distinct ids
    // from 000000 to 099999 for the 100,000 bills.
    auto bill = std::make_shared<Bill>();
    bill->id = QStringLiteral("e2e-earlier-%1").arg(n, 6, 10, QLatin1Char('0'));
    bill->billNumber = QStringLiteral("OLDW%1").arg(n, 6, 10, QLatin1Char('0'));
    // Dates run from 1 to 400 days back and then repeat: n = 0 is yesterday, n = 399 is 400 days
    // ago, n = 400 is yesterday again. None falls on today, which the ₹0 check after the start
    // relies on.
    bill->dateTime = today.addDays(-(1 + n % 400));
    bill->orderType = n % 3 == 0 ? QStringLiteral("Parcel") : QStringLiteral("Dining");
    for (int i = 0; i < 3; ++i) {
        BillItem item;
        item.menuItemId = QStringLiteral("earlier-item-%1").arg((n + i) % 40);
        item.name = QStringLiteral("Earlier dish %1").arg((n + i) % 40);
        item.price = 100 + 20 * i;
        item.quantity = 1 + (n + i) % 2;
        bill->items.push_back(item);
    }
    // The totals are added up from the items so that each bill is consistent. For n = 0 the
    // quantities are 1, 2 and 1 at 100, 120 and 140, giving a subtotal of 480, two taxes of 12 and
    // a total of 504.
    bill->subtotal = 0;
    for (const BillItem &item : bill->items) bill->subtotal += item.price * double(item.quantity);
    bill->cgst = bill->subtotal * 0.025;
    bill->sgst = bill->subtotal * 0.025;
    bill->total = bill->subtotal + bill->cgst + bill->sgst;
    bill->paymentMethod = n % 2 ? QStringLiteral("Cash") : QStringLiteral("Card");
    return bill;
}

}  // namespace

void tillBoxesHoldTheCloudsBills(DayRun &run) {
    run.step(QStringLiteral("the till's own boxes hold the bills the cloud holds"), [&] {
        QHash<QString, QString> cloud;
        for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills")))
            cloud.insert(doc.first, billSummary(doc.second));
        // Stopped before its boxes are opened from this process, and not started again here.
        // tillStartsWithAYearOfBills does not stop the till itself, so it counts on this.
        run.till().stop();
        const QHash<QString, QString> till = DeviceBoxes(run.till()).bills();
        // The first loop finds bills that are extra or differ in the till, the second those it
        // lacks. Both are needed for the two sets to be equal.
        for (auto it = till.cbegin(); it != till.cend(); ++it) {
            if (!cloud.contains(it.key()))
                throw DriverError(QStringLiteral("the till holds bill %1, the cloud does not").arg(it.value()));
            if (cloud.value(it.key()) != it.value())
                throw DriverError(QStringLiteral("the till holds bill %1, the cloud %2").arg(it.value(), cloud.value(it.key())));
        }
        for (auto it = cloud.cbegin(); it != cloud.cend(); ++it)
            if (!till.contains(it.key()))
                throw DriverError(QStringLiteral("the cloud holds bill %1, the till does not").arg(it.value()));
        run.figure(QStringLiteral("bills in the till's box: %1, each as the cloud holds it").arg(till.size()));
    });
}

void tillStartsWithAYearOfBills(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("the till starts again with 100,000 stored bills"), [&] {
        {
            // Lives only inside this block, so the boxes object is gone before the till starts on
            // the same data.
            const DeviceBoxes boxes(till);
            const DateTime today = DateTime::now();
            for (int start = 0; start < kStoredBills; start += 5000) {
                std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
                batch.reserve(5000);
                for (int n = start; n < start + 5000; ++n) {
                    // The pointer is moved inside the pair's constructor, not at the call, and the
                    // Bill itself stays alive, so reading its id in the same call is fine.
                    auto bill = earlierBill(n, today);
                    batch.emplace_back(bill->id, std::move(bill));
                }
                testing_support::runTask(DatabaseService::billsBox().putAll(std::move(batch)));
            }
            // Not an equality test, because the box also holds the bills the till made during the
            // day.
            if (DatabaseService::billsBox().count() < kStoredBills)
                throw DriverError(QStringLiteral("the till's box took %1 bills").arg(DatabaseService::billsBox().count()));
        }
        till.start();
        till.waitFor(QStringLiteral("splash"), {}, Device::kWaitMs);
        run.figure(QStringLiteral("till start to its first screen with 100,000 stored bills: %1 ms")
                       .arg(till.msSinceStart()));
        // Both figures count from the same start, so the dashboard's includes the time to the
        // first screen.
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        run.figure(QStringLiteral("till start to its dashboard with 100,000 stored bills: %1 ms")
                       .arg(till.msSinceStart()));
        // The earlier days stay out of today's figures.
        till.waitFor(QStringLiteral("dashboard.salesTotal"),
                     [](const Control &c) { return c.text.trimmed() == QStringLiteral("₹0"); });
        // The log is searched after the dashboard has come up, so faults during the loading of the
        // stored bills are covered as well.
        static const QRegularExpression fault(QStringLiteral("UNCAUGHT|QT ERROR \\(fatal\\)|Segmentation"));
        if (const auto match = fault.match(till.logs()); match.hasMatch())
            throw DriverError(QStringLiteral("the till logged \"%1\"").arg(match.captured(0)));
    });
}

}  // namespace e2e
