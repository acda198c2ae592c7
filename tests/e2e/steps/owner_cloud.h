#pragma once

#include "driver/cloud_reader.h"

#include <functional>

namespace e2e {

class DayRun;

// The owner's account id, as the owner's device keeps it.
QString ownerUid(DayRun &run);
// A reader of the cloud signed in as the owner (the account the owner's device keeps).
CloudReader ownerCloud(DayRun &run);

using CloudDocuments = QList<QPair<QString, QVariantMap>>;
// Reads the collection again (bounded) until `holds` is true of it; the last documents read.
CloudDocuments ownerDocumentsUntil(DayRun &run, const QString &collection,
                                   const std::function<bool(const CloudDocuments &)> &holds);

}  // namespace e2e
