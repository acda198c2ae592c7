#pragma once

// What the counter pick gate decides and says. Pure.

#include "core/device/counter_claim.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace features::dayclose {

// The device must pick its counter: identity loaded, several counters, none assigned, not skipped.
bool counterPickRequired(bool identityReady, bool countersEnabled, bool assigned, bool skipped);

// "1".."n" for the settings' billing counters, n between 2 and 9.
QStringList pickableCounters(int64_t billingCounters);

// The name of the other device holding `counterId` ("another device" when it has none); empty
// when no other device holds it. Claims of `thisDeviceId` are passed over.
QString counterHolder(const std::vector<CounterClaim> &claims, const QString &counterId, const QString &thisDeviceId);
QString counterChipLabel(const QString &counterId, const QString &holder);

QString counterPickHeading();
QString counterPickExplainer(int count);
QString takeOverTitle(const QString &counterId);
QString takeOverMessage(const QString &counterId, const QString &holder);
QString leaveOpenShiftText(const QString &openCounterId);
QString assignFailedText(const QString &counterId);
inline const QString kContinueAsCounterOne = QStringLiteral("Continue as Counter 1");

}  // namespace features::dayclose
