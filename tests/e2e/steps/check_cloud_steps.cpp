// After the day, read back from the cloud server as the owner: it holds what the till did.
#include "driver/cloud_reader.h"
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

namespace {

// The owner's account, as the owner's device keeps its sign-in.
QString ownerUid(DayRun &run) {
    QFile file(QDir(run.owner().dataFolder()).filePath(QStringLiteral("Zerbano/data/cloud/auth.json")));
    if (!file.open(QIODevice::ReadOnly)) throw DriverError(QStringLiteral("the owner's device keeps no sign-in"));
    const QString uid = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("uid")).toString();
    if (uid.isEmpty()) throw DriverError(QStringLiteral("the owner's device keeps no account id"));
    return uid;
}

}  // namespace

void checkTheCloud(DayRun &run) {
    run.step(QStringLiteral("the cloud holds the till's shift and its day close"), [&] {
        const CloudReader cloud(run.cloud().url(), run.cloud().secret(), ownerUid(run));
        const auto shifts = cloud.documents(QStringLiteral("cash_sessions"));
        if (shifts.size() != 1)
            throw DriverError(QStringLiteral("the cloud holds %1 shifts, not 1").arg(shifts.size()));
        const QVariantMap &shift = shifts.first().second;
        const double float_ = kOpeningFloat.toDouble();
        if (shift.value(QStringLiteral("status")).toString() != QLatin1String("closed") ||
            shift.value(QStringLiteral("openingFloat")).toDouble() != float_ ||
            shift.value(QStringLiteral("countedCash")).toDouble() != float_)
            throw DriverError(QStringLiteral("the cloud's shift is not the till's: status %1, float %2, counted %3")
                                  .arg(shift.value(QStringLiteral("status")).toString())
                                  .arg(shift.value(QStringLiteral("openingFloat")).toDouble())
                                  .arg(shift.value(QStringLiteral("countedCash")).toDouble()));
        const auto days = cloud.documents(QStringLiteral("day_closes"));
        if (days.size() != 1)
            throw DriverError(QStringLiteral("the cloud holds %1 day closes, not 1").arg(days.size()));
    });
}

}  // namespace e2e
