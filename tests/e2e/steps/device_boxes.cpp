/*
 * Opens a stopped device's record boxes inside the test process and turns its bills into short
 * texts, one per bill id, that can be compared with the same text built from a cloud document. The
 * constructor opens the store and the destructor shuts it down, so bills() reads it while the
 * object lives.
 */
#include "steps/device_boxes.h"

#include "driver/device.h"
#include "driver/wait.h"

#include "core/database/database_service.h"
#include "support/test_support.h"

#include <cmath>

namespace e2e {

DeviceBoxes::DeviceBoxes(Device &device) {
    // Thrown before anything is opened, so no shutdown is owed: a destructor does not run for a
    // constructor that threw.
    if (device.running()) throw DriverError(QStringLiteral("the boxes of %1 are open in its process").arg(device.name()));
    testing_support::runTask(
        DatabaseService::initialize(BoxStorage::Places{device.dataFolder(), device.documentsFolder()}));
}

DeviceBoxes::~DeviceBoxes() {
    DatabaseService::shutdown();
}

QHash<QString, QString> DeviceBoxes::bills() const {
    QHash<QString, QString> bills;
    for (const auto &bill : DatabaseService::billsBox().values())
        bills.insert(bill->id, billSummary(bill->billNumber, bill->total, bill->isCancelled, bill->paymentMethod));
    return bills;
}

QString billSummary(const QString &number, double total, bool cancelled, const QString &payment) {
    // Rounding to hundredths first hides floating-point noise: 146.9999999 becomes
    // llround(14699.99999) = 14700, printed as 147.00.
    return QStringLiteral("%1 total %2%3 by %4")
        .arg(number)
        .arg(double(std::llround(total * 100.0)) / 100.0, 0, 'f', 2)
        .arg(cancelled ? QStringLiteral(" voided") : QString(), payment);
}

QString billSummary(const QVariantMap &b) {
    return billSummary(b.value(QStringLiteral("billNumber")).toString(), b.value(QStringLiteral("total")).toDouble(),
                       b.value(QStringLiteral("isCancelled")).toBool(), b.value(QStringLiteral("paymentMethod")).toString());
}

}  // namespace e2e
