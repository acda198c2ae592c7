/*
 * Reads the cloud as the restaurant's owner, with the account id taken from the sign-in file on
 * the owner's device. The owner must therefore have signed in there before any of this is called.
 */
#include "steps/owner_cloud.h"

#include "driver/day_run.h"
#include "driver/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

QString ownerUid(DayRun &run) {
    QFile file(QDir(run.owner().dataFolder()).filePath(QStringLiteral("Zerbano/data/cloud/auth.json")));
    if (!file.open(QIODevice::ReadOnly)) throw DriverError(QStringLiteral("the owner's device keeps no sign-in"));
    // A file that is not valid JSON gives an empty object, so it ends in the same error as a
    // missing id.
    const QString uid = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("uid")).toString();
    if (uid.isEmpty()) throw DriverError(QStringLiteral("the owner's device keeps no account id"));
    return uid;
}

CloudReader ownerCloud(DayRun &run) {
    return CloudReader(run.cloud().url(), run.cloud().secret(), ownerUid(run));
}

CloudDocuments ownerDocumentsUntil(DayRun &run, const QString &collection,
                                   const std::function<bool(const CloudDocuments &)> &holds) {
    const CloudReader cloud = ownerCloud(run);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        CloudDocuments docs = cloud.documents(collection);
        // Running out of time is no error here: the last documents come back even though `holds`
        // is false of them, so the caller has to check the result.
        if (holds(docs) || timer.elapsed() > Device::kWaitMs) return docs;
        pump(200);
    }
}

}  // namespace e2e
