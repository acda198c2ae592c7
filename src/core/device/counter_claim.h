#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One document of "counter_claims": which device holds a billing counter.
struct CounterClaim {
    QString counterId;
    QString deviceId;
    QString deviceName;
    std::optional<DateTime> claimedAt;  // local time

    // "counterId" trimmed when it is non-blank text, else the document id. Throws MapReadError
    // when "counterId", "deviceId", "deviceName" or "appVersion" is not text, or "claimedAt"
    // is not a cloud timestamp.
    static CounterClaim fromMap(const QString &documentId, const QVariantMap &map);

    bool operator==(const CounterClaim &) const = default;
};
