/*
 * Turns one claim document into a CounterClaim, reading its fields through a MapReader labelled
 * with the document's path, such as "counter_claims/3" for document "3".
 */
#include "core/device/counter_claim.h"

#include "cloud/value/timestamp.h"
#include "models/map_read.h"

CounterClaim CounterClaim::fromMap(const QString &documentId, const QVariantMap &map) {
    const MapReader read(map, QStringLiteral("counter_claims/%1").arg(documentId));
    read.optionalText(QStringLiteral("appVersion"));  // not kept, but must be text when present

    CounterClaim claim;
    const QString counterId = read.text(QStringLiteral("counterId")).trimmed();
    claim.counterId = counterId.isEmpty() ? documentId : counterId;
    claim.deviceId = read.text(QStringLiteral("deviceId"));
    claim.deviceName = read.text(QStringLiteral("deviceName"));
    // An absent claimedAt leaves the time empty, which is valid: such claims sort behind the timed
    // ones when a device looks for its latest claim.
    if (const QVariant *at = read.find(QStringLiteral("claimedAt"))) {
        if (at->metaType() != QMetaType::fromType<cloud::Timestamp>())
            read.fail(QStringLiteral("claimedAt"), "a timestamp");
        claim.claimedAt = at->value<cloud::Timestamp>().toDateTime();
    }
    return claim;
}
