// After the day: no process crashed or logged an uncaught error.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include <QRegularExpression>

namespace e2e {

void checkLogs(DayRun &run) {
    run.step(QStringLiteral("no process crashed or logged an uncaught error"), [&] {
        // Compiled once and shared by the devices' logs and the cloud's. The brackets around
        // "fatal" are escaped, so they match as written.
        static const QRegularExpression fault(
            QStringLiteral("UNCAUGHT|QT ERROR \\(fatal\\)|stopped by an error|Segmentation"));
        for (Device *d : run.devices()) {
            // A dead process is reported first, before its log is searched, so the message says
            // that it stopped.
            if (!d->running()) throw DriverError(d->name() + QStringLiteral(" is no longer running"));
            const auto match = fault.match(d->logs());
            // Quotes the first match only, which is enough to find the place in the log.
            if (match.hasMatch())
                throw DriverError(QStringLiteral("%1 logged \"%2\"").arg(d->name(), match.captured(0)));
            run.figure(
                QStringLiteral("%1 resident memory at the end: %2 MB").arg(d->name()).arg(d->residentKb() / 1024));
        }
        // The cloud server is held to the same two rules as the devices: still running, and no
        // match in its log.
        if (!run.cloud().running()) throw DriverError(QStringLiteral("zerbano-cloud is no longer running"));
        if (fault.match(run.cloud().logs()).hasMatch())
            throw DriverError(QStringLiteral("zerbano-cloud logged an error"));
    });
}

}  // namespace e2e
