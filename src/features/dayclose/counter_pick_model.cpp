/*
 * Decides whether a device must pick a counter, which counters it can pick and how each is
 * labelled, and words the gate's questions and messages. The functions hold no state. The holder
 * found by counterHolder feeds both the chip label and the take-over message.
 */
#include "features/dayclose/counter_pick_model.h"

#include "core/billing/series_labels.h"

#include <algorithm>

namespace features::dayclose {

bool counterPickRequired(bool identityReady, bool countersEnabled, bool assigned, bool skipped) {
    return identityReady && countersEnabled && !assigned && !skipped;
}

QStringList pickableCounters(int64_t billingCounters) {
    // At least two and at most nine counters are offered: a setting of 1 gives "1" and "2", a
    // setting of 12 gives "1" to "9".
    const int64_t n = std::clamp<int64_t>(billingCounters, 2, 9);
    QStringList ids;
    for (int64_t i = 1; i <= n; ++i) ids << QString::number(i);
    return ids;
}

QString counterHolder(const std::vector<CounterClaim> &claims, const QString &counterId, const QString &thisDeviceId) {
    for (const CounterClaim &c : claims) {
        if (c.counterId != counterId) continue;
        // A claim without a device id counts as another device's. Without the empty check it would
        // match a device id that is not loaded yet and be passed over.
        if (!c.deviceId.isEmpty() && c.deviceId == thisDeviceId) continue;
        const QString name = c.deviceName.trimmed();
        // The first claim by another device wins. A name of blanks alone is trimmed to nothing and
        // reads "another device".
        return name.isEmpty() ? QStringLiteral("another device") : name;
    }
    return {};
}

QString counterChipLabel(const QString &counterId, const QString &holder) {
    // Counter 1 shows its series in place of a holder, even when another device holds it.
    if (counterId == QStringLiteral("1")) return counterLabel(counterId) + QStringLiteral(" (W series)");
    if (!holder.isEmpty()) return counterLabel(counterId) + QStringLiteral(" · ") + holder;
    return counterLabel(counterId);
}

QString counterPickHeading() {
    return QStringLiteral("Which counter is this device?");
}

QString counterPickExplainer(int count) {
    return QStringLiteral(
               "This shop bills on %1 counters. Each one keeps its own bill numbers, its own shift and its "
               "own drawer, so this device has to be told which counter it is standing at. Asked once — it "
               "is remembered on this device.")
        .arg(count);
}

QString takeOverTitle(const QString &counterId) {
    return QStringLiteral("%1 is already taken").arg(counterLabel(counterId));
}

QString takeOverMessage(const QString &counterId, const QString &holder) {
    // Both values go into one arg call, which fills the places in a single pass, so a device name
    // containing "%1" stays as it is.
    return QStringLiteral(
               "%1 is registered to %2. Two devices on one counter share a bill series, so both would issue "
               "the same bill number.\n\nTake it over only if that device is no longer billing.")
        .arg(counterLabel(counterId), holder.isEmpty() ? QStringLiteral("another device") : holder);
}

QString leaveOpenShiftText(const QString &openCounterId) {
    return QStringLiteral("Close %1's shift first — this device is still billing into it.")
        .arg(counterLabel(openCounterId));
}

QString assignFailedText(const QString &counterId) {
    return QStringLiteral("Could not set this device to %1.").arg(counterLabel(counterId));
}

}  // namespace features::dayclose
