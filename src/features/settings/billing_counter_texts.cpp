/*
 * Words what the counter settings say about which device bills on which counter. The functions get
 * the claims, the settings or the fleet as arguments and return text, id lists or dialog contents;
 * they keep no state between calls. counterChipLabel builds on counterHolder, and
 * countersConfirmation on countersQuestion. An empty string from counterHolder and nullopt from
 * deviceCounterWarning mean that there is nothing to tell.
 */
#include "features/settings/billing_counter_texts.h"

#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "models/settings_rules.h"

#include <algorithm>
#include <set>

namespace features::settings {

namespace {
// counterHolder returns an empty string when no other device holds the counter, so a claim with a
// blank name has to yield some text, or its counter would pass for free.
QString anotherDeviceIfBlank(const QString &name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("another device") : trimmed;
}
// Takes the list by value, so sorting it and dropping duplicates leave the caller's list as it is.
// Ids are compared as text, which puts "10" before "2".
QString labelsOf(QStringList ids) {
    std::sort(ids.begin(), ids.end());
    ids.removeDuplicates();
    QStringList labels;
    for (const QString &id : ids) labels << counterLabel(id);
    return labels.join(QStringLiteral(", "));
}
}  // namespace

// Gives the name from the first claim on this counter that is not this device's own, or an empty
// string if there is none.
QString counterHolder(const QString &counterId, const std::vector<CounterClaim> &claims, const QString &deviceId) {
    for (const CounterClaim &claim : claims) {
        if (claim.counterId != counterId) continue;
        // A claim without a device id is not taken for this device's own, even when deviceId is
        // empty as well; it counts as held by another device.
        if (!claim.deviceId.isEmpty() && claim.deviceId == deviceId) continue;
        return anotherDeviceIfBlank(claim.deviceName);
    }
    return {};
}

QString counterChipLabel(const QString &counterId, const std::vector<CounterClaim> &claims,
                         const QString &deviceId) {
    const QString label = counterLabel(counterId);
    // Counter 1 returns before the look-up, so its chip names the series and no holder, even while
    // another device has claimed it.
    if (counterId == QLatin1String("1")) return label + QStringLiteral(" (W series)");
    const QString holder = counterHolder(counterId, claims, deviceId);
    return holder.isEmpty() ? label : label + QStringLiteral(" · ") + holder;
}

QStringList claimLines(const std::vector<CounterClaim> &claims, const QString &deviceId) {
    QStringList lines;
    for (const CounterClaim &claim : claims) {
        const QString name = claim.deviceName.trimmed();
        // Giving arg both values at once replaces the markers in a single pass, so a device name
        // that itself contains "%1" stays as it is.
        QString line = QStringLiteral("Counter %1 — %2")
                           .arg(CounterSeries::normaliseCounterId(claim.counterId),
                                name.isEmpty() ? QStringLiteral("unnamed device") : name);
        if (!claim.deviceId.isEmpty() && claim.deviceId == deviceId) line += QStringLiteral(" (this device)");
        lines << line;
    }
    return lines;
}

// Returns at most one warning, the first that applies: a counter above the count, then no counter
// set, then no device on Counter 1. The first two need no claims and so work before these are
// loaded.
std::optional<QString> deviceCounterWarning(const QString &currentCounter, int64_t count, bool claimsLoaded,
                                            const std::vector<CounterClaim> &claims) {
    // With a count of 2, a device set to "3" is warned and one set to "2" is not. Text that is not
    // a number converts to 0.
    if (!currentCounter.isEmpty() && currentCounter.toLongLong() > count)
        return QStringLiteral(
                   "This device is still set to %1, but the shop now bills on %2. It keeps issuing that counter's "
                   "numbers into a drawer nobody counts — pick one of the counters below.")
            .arg(counterLabel(currentCounter))
            .arg(count);
    if (currentCounter.isEmpty())
        return QStringLiteral(
            "This device has not been told which counter it is, so it still bills into Counter 1's series and "
            "Counter 1's drawer. Pick one below.");
    const bool counterOneHeld = std::any_of(claims.begin(), claims.end(),
                                            [](const CounterClaim &c) { return c.counterId == QLatin1String("1"); });
    // Before the claims are loaded an empty list says nothing about Counter 1, hence claimsLoaded.
    // A device set to Counter 1 is itself the till asked for, so it gets no warning even if its
    // claim is not in the list yet.
    if (claimsLoaded && !counterOneHeld && currentCounter != QLatin1String("1"))
        return QStringLiteral(
            "No device is set to Counter 1 yet. Delivery and waiter-table bills are raised automatically by the "
            "Counter 1 till only, so they will wait until you set one. Nothing is lost — they are all raised as "
            "soon as a till takes Counter 1.");
    return std::nullopt;
}

QStringList countersClaimedAbove(const std::vector<CounterClaim> &claims, int64_t count) {
    QStringList ids;
    // The comparison is by number and the sorting below by text. With a count of 2, ids that
    // normalise to 4, 3, 3 and 1 give "3" and "4"; an empty result means no claim stands in the
    // way of that count.
    for (const CounterClaim &claim : claims)
        if (CounterSeries::normaliseCounterId(claim.counterId).toLongLong() > count)
            ids << CounterSeries::normaliseCounterId(claim.counterId);
    std::sort(ids.begin(), ids.end());
    ids.removeDuplicates();
    return ids;
}

// labelsOf drops duplicates, but the choice between one till and several goes by the size of the
// list as passed. The ids should therefore be distinct, as countersClaimedAbove returns them.
QString stillAssignedMessage(const QStringList &counterIds) {
    return QStringLiteral("%1 still assigned — set %2 to a lower counter first")
        .arg(labelsOf(counterIds),
             counterIds.size() == 1 ? QStringLiteral("that till") : QStringLiteral("those tills"));
}

QString openShiftMessage(const QStringList &counterIds) {
    // One id gives "has" and "it", any other number "have" and "them"; as above, the list should
    // be free of duplicates.
    const bool one = counterIds.size() == 1;
    return QStringLiteral("%1 still %2 an open shift — close %3 first")
        .arg(labelsOf(counterIds), one ? QStringLiteral("has") : QStringLiteral("have"),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}

// The number 50 and the marker C2 are samples, while the rest follows the shop's own settings. No
// stored counter is read, so the result is an illustration and not the next bill number.
QString exampleCounterBillNumber(const RestaurantSettings &settings) {
    return formatBillNumber(settings, 50, QStringLiteral("C2"));
}

DialogText countersQuestion(int64_t count, const RestaurantSettings &settings);

DialogText countersConfirmation(int64_t count, const RestaurantSettings &settings, bool checked) {
    DialogText text = countersQuestion(count, settings);
    // The question itself stays the same when the other tills could not be checked; the extra last
    // paragraph hands that check to the person, for switching on and off alike.
    if (!checked)
        text.paragraphs << QStringLiteral("Could not reach the cloud to check the other tills — make sure every "
                                          "counter's shift is closed and every till is updated.");
    return text;
}

DialogText countersQuestion(int64_t count, const RestaurantSettings &settings) {
    // A count above 0 asks about switching on, anything else about switching off. The braces fill
    // DialogText by position: title, paragraphs, confirming label, cancelling label. A change to
    // the order of its fields has to be followed in each of these lists.
    if (count > 0)
        return {QStringLiteral("Bill on %1 counters?").arg(count),
                {QStringLiteral("Each counter issues its own bill numbers (%1 on Counter 2), runs its own shift and "
                                "counts its own drawer. End of Day still totals all of them into one close.")
                     .arg(exampleCounterBillNumber(settings)),
                 QStringLiteral("Close every counter's open shift first."),
                 QStringLiteral("UPDATE EVERY BILLING DEVICE FIRST — a device on an older version keeps billing as "
                                "Counter 1, and can take another counter's cash into its own drawer. Update the app "
                                "on each till and open it once, then walk to each one and set which counter it is.")},
                QStringLiteral("Turn on"),
                QStringLiteral("Cancel")};
    return {QStringLiteral("Turn counter-wise billing off?"),
            {QStringLiteral("Every device goes back to one shared bill series, one shift and one drawer. Bills "
                            "already issued on the other counters keep their numbers and stay in the reports."),
             QStringLiteral("Close every counter's open shift first."),
             QStringLiteral("IMPORTANT: switch each of the other tills to \"Counter 1\" on its own screen BEFORE "
                            "turning this off, and keep only one till billing until you have. Two tills sharing one "
                            "series can issue the same bill number.")},
            QStringLiteral("Turn off"),
            QStringLiteral("Cancel")};
}

StaleFleetText staleFleetText(const LegacyFleet &fleet) {
    StaleFleetText t;
    t.title = QStringLiteral("A till may still be on an older version");
    const int64_t open = fleet.openLegacyShifts;
    // Open shifts take precedence: with openLegacyShifts at 2 the line speaks of 2 shifts open
    // right now, and legacyShifts is not consulted. Without an open one it turns to the past tense
    // and counts legacyShifts instead.
    if (open >= 1) {
        const QString subject =
            open == 1 ? QStringLiteral("A shift is") : QStringLiteral("%1 shifts are").arg(open);
        t.firstLine = subject + QStringLiteral(" open right now on a till running an older version of the app.");
    } else {
        const QString subject = fleet.legacyShifts == 1 ? QStringLiteral("A shift was")
                                                        : QStringLiteral("%1 shifts were").arg(fleet.legacyShifts);
        t.firstLine = subject + QStringLiteral(" opened on a till running an older version of the app.");
    }
    t.explanation = QStringLiteral(
        "That till cannot bill counter by counter. If you switch this on while it is still billing, it can put its "
        "sales into another counter's drawer — so that counter's cash comes out wrong, and the shift it leaves "
        "behind can stop you closing the day.");
    // Without known versions warningLine is left as it was constructed. One version gives
    // "version" and "that", two or more give "versions" and "one of those".
    if (!fleet.versionsSeen.isEmpty()) {
        const bool one = fleet.versionsSeen.size() == 1;
        t.warningLine = QStringLiteral("Your up-to-date tills are on %1 %2. Any till not on %3 is the one to update.")
                            .arg(one ? QStringLiteral("version") : QStringLiteral("versions"),
                                 fleet.versionsSeen.join(QStringLiteral(", ")),
                                 one ? QStringLiteral("that") : QStringLiteral("one of those"));
    }
    // Only with a shift open does the advice include closing it. The wording follows the same
    // number as the first line: 1 gives "that shift" and "it", 2 gives "those shifts" and "them".
    t.advice = open == 0
                   ? QStringLiteral("Update the app on every billing device and open it once on each, then switch "
                                    "counters on here.")
                   : QStringLiteral("Go to the till with %1 open, close %2, update the app on it and open it once. "
                                    "Then switch counters on here.")
                         .arg(open == 1 ? QStringLiteral("that shift") : QStringLiteral("those shifts"),
                              open == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    t.leftover = QStringLiteral("If every till has already been updated, this can be an old shift left over from "
                                "before the update.");
    return t;
}

// An empty holder is worded as "another device", so the result of counterHolder can be passed on
// without a check.
DialogText takeOverQuestion(const QString &counterId, const QString &holder) {
    const QString label = counterLabel(counterId);
    return {QStringLiteral("%1 is already taken").arg(label),
            {QStringLiteral("%1 is registered to %2. Two devices on one counter share a bill series, so both would "
                            "issue the same bill number.")
                 .arg(label, holder.isEmpty() ? QStringLiteral("another device") : holder),
             QStringLiteral("Take it over only if that device is no longer billing.")},
            QStringLiteral("Take over"),
            QStringLiteral("Cancel")};
}

}  // namespace features::settings
