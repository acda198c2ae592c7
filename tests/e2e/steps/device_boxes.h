#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace e2e {

class Device;

// A stopped device's own record boxes, open in this process (a box takes a file lock); closed
// again when this goes. One device's at a time.
class DeviceBoxes {
public:
    explicit DeviceBoxes(Device &device);
    ~DeviceBoxes();
    DeviceBoxes(const DeviceBoxes &) = delete;
    DeviceBoxes &operator=(const DeviceBoxes &) = delete;

    // The bills of the open box by id, each as `billSummary` writes it.
    QHash<QString, QString> bills() const;
};

// What two copies of a bill must agree on: "ZRBW0003 total 147.00 voided by COD".
QString billSummary(const QString &number, double total, bool cancelled, const QString &payment);
// The same of a bill as the cloud stores it.
QString billSummary(const QVariantMap &cloudBill);

}  // namespace e2e
