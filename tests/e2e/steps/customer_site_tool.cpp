/*
 * Runs the customer site's command-line tool as a child process and hands back the text it prints.
 * The tool gets the cloud's secret through its environment and the cloud's port and the restaurant
 * through arguments. The call blocks until the process ends, so a caller can use the returned id
 * straight away.
 */
#include "steps/customer_site_tool.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/owner_cloud.h"

#include <QProcess>

namespace e2e {

QString customerSite(DayRun &run, const QString &command, const QStringList &options) {
    QProcess site;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZERBANO_CLOUD_SECRET"), QString::fromLatin1(run.cloud().secret()));
    // A hosted site runs on UTC whatever the restaurant's zone; the order times must not care.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    site.setProcessEnvironment(env);
    QStringList args;
    // With an empty command the first argument is --url; an empty string is never passed on.
    if (!command.isEmpty()) args << command;
    args << QStringLiteral("--url") << QStringLiteral("ws://127.0.0.1:%1").arg(run.cloud().port())
         << QStringLiteral("--restaurant") << ownerUid(run);
    site.start(QStringLiteral(ZERBANO_CUSTOMER_SITE_EXECUTABLE), args + options);
    const QString what = command.isEmpty() ? QStringLiteral("a web order") : command;
    // The exit code is read only once the process has finished in time.
    if (!site.waitForFinished(Device::kWaitMs) || site.exitCode() != 0)
        throw DriverError(QStringLiteral("zerbano-customer-site did not do %1: %2")
                              .arg(what, QString::fromUtf8(site.readAllStandardError())));
    const QString printed = QString::fromUtf8(site.readAllStandardOutput()).trimmed();
    if (printed.isEmpty()) throw DriverError(QStringLiteral("zerbano-customer-site printed no id for %1").arg(what));
    return printed;
}

}  // namespace e2e
