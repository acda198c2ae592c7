// After the second day, computed here from the printer's bytes, the cloud and each device's own
// boxes: every receipt printed is a bill the cloud holds with the same total, every bill the
// cloud holds as printed reached the printer, and every device holds the cloud's bills.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/books_day_steps.h"
#include "steps/device_boxes.h"
#include "steps/owner_cloud.h"
#include "steps/receipts.h"

#include <QHash>

#include <cmath>

namespace e2e {

namespace {

qint64 paise(double amount) {
    return qint64(std::llround(amount * 100.0));
}

// The year of bills planted in the till's box stands for history the cloud had long before.
bool plantedEarlier(const QString &id) {
    return id.startsWith(QLatin1String("e2e-earlier-"));
}

// The devices that hold every bill of the restaurant: the owner's and the counters'; the others
// hold what their work needs, each as the cloud holds it.
bool holdsEveryBill(const Device &device) {
    return device.name() == QLatin1String("owner") || device.name().startsWith(QLatin1String("till"));
}

void checkReceipts(DayRun &run, const CloudDocuments &bills) {
    QHash<QString, const QVariantMap *> byNumber;
    for (const auto &doc : bills)
        if (!plantedEarlier(doc.first)) byNumber.insert(doc.second.value(QStringLiteral("billNumber")).toString(), &doc.second);
    // The last copy of a number is the one the customer holds (a revised bill prints again).
    QHash<QString, Receipt> printed;
    for (const Receipt &receipt : receiptsIn(run.printer().jobs())) {
        if (!byNumber.contains(receipt.number))
            throw DriverError(QStringLiteral("the printer received bill %1, which the cloud does not hold").arg(receipt.number));
        printed.insert(receipt.number, receipt);
    }
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        const double stored = byNumber.value(it.key())->value(QStringLiteral("total")).toDouble();
        if (paise(stored) != paise(it.value().total))
            throw DriverError(QStringLiteral("bill %1 printed a grand total of %2, the cloud holds %3")
                                  .arg(it.key())
                                  .arg(it.value().total, 0, 'f', 2)
                                  .arg(stored, 0, 'f', 2));
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
        if (it.value()->value(QStringLiteral("isPrinted")).toBool() && !printed.contains(it.key()))
            throw DriverError(QStringLiteral("the cloud holds bill %1 as printed; the printer never received it").arg(it.key()));
    run.figure(QStringLiteral("receipts printed: %1 bills, each as the cloud holds it").arg(printed.size()));
}

void checkBoxes(DayRun &run, const CloudDocuments &bills) {
    QHash<QString, QString> cloud;
    for (const auto &doc : bills)
        if (!plantedEarlier(doc.first)) cloud.insert(doc.first, billSummary(doc.second));
    for (Device *device : run.devices()) {
        device->stop();
        QHash<QString, QString> held = DeviceBoxes(*device).bills();
        held.removeIf([](const auto &it) { return plantedEarlier(it.key()); });
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (!cloud.contains(it.key()))
                throw DriverError(QStringLiteral("%1 holds bill %2, the cloud does not").arg(device->name(), it.value()));
            if (cloud.value(it.key()) != it.value())
                throw DriverError(
                    QStringLiteral("%1 holds bill %2, the cloud %3").arg(device->name(), it.value(), cloud.value(it.key())));
        }
        if (holdsEveryBill(*device))
            for (auto it = cloud.cbegin(); it != cloud.cend(); ++it)
                if (!held.contains(it.key()))
                    throw DriverError(
                        QStringLiteral("the cloud holds bill %1, %2 does not").arg(it.value(), device->name()));
        run.figure(QStringLiteral("bills of the days in %1's box: %2 of the cloud's %3")
                       .arg(device->name())
                       .arg(held.size())
                       .arg(cloud.size()));
    }
}

}  // namespace

void checkReceiptsAndBoxes(DayRun &run) {
    run.step(QStringLiteral("every receipt the printer received is a bill the cloud holds, with its total; every bill "
                            "stored as printed was received"),
             [&] { checkReceipts(run, ownerCloud(run).documents(QStringLiteral("bills"))); });
    run.step(QStringLiteral("each device, stopped, holds in its own boxes the cloud's bills"),
             [&] { checkBoxes(run, ownerCloud(run).documents(QStringLiteral("bills"))); });
}

}  // namespace e2e
