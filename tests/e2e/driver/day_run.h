#pragma once

#include "driver/cloud_server.h"
#include "driver/device.h"
#include "support/loopback_printer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace e2e {

// What the day's steps sold, as the test computed it, for the checks after the day.
struct DayLedger {
    struct Bill {
        QString step;    // the step that made it
        QString number;  // as printed
        double total = 0;
        bool voided = false;  // voided after it was made: kept with its number, out of the sales
    };
    QList<Bill> bills;
};

// Everything one run of the day uses: the cloud server, the devices, the loopback printer and the
// run's output folder (build/e2e/<backend>-<time>/: a screenshot of every device after every
// step, the printer's bytes per connection, each process's logs, report.txt with the figures).
class DayRun {
public:
    // `postgres`: empty for SQLite, else the test server's address.
    DayRun(const QString &backend, const QString &postgres);
    ~DayRun();

    CloudServer &cloud() { return *cloud_; }
    Device &owner() { return *owner_; }
    Device &till() { return *till_; }
    Device &kitchen() { return *kitchen_; }
    // A device the day adds on the way (a waiter's tablet, a rider's phone): made and started
    // here, in every step's screenshots, stopped at the end.
    Device &addDevice(const QString &name, QStringList args, QSize screen);
    // Every device of the run, the three of the morning first.
    QList<Device *> devices() const;
    // The device of that name; DriverError when the run has none.
    Device &device(const QString &name) const;
    testing_support::LoopbackPrinter &printer() { return printer_; }
    const QString &folder() const { return folder_; }
    DayLedger &day() { return day_; }

    // Runs one step: its wall time goes into the report, every running device's screen into the
    // step's folder; a failure names the step.
    void step(const QString &name, const std::function<void()> &body);
    // A figure of the run (start-to-interactive, tap-to-print, memory), kept in report.txt.
    void figure(const QString &line);
    // Writes the printer's jobs as files and the report.
    void finish();

private:
    void screenshots(const QString &stepFolder);

    QString folder_;
    QTemporaryDir sockets_;
    std::unique_ptr<CloudServer> cloud_;
    std::unique_ptr<Device> owner_;
    std::unique_ptr<Device> till_;
    std::unique_ptr<Device> kitchen_;
    std::vector<std::unique_ptr<Device>> added_;
    testing_support::LoopbackPrinter printer_;
    DayLedger day_;
    QStringList report_;
    int steps_ = 0;
};

}  // namespace e2e
