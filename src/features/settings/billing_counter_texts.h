#pragma once

#include "core/device/counter_claim.h"
#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::settings {

// What the cloud's look at recent shifts found: shifts opened by a till on an older version.
struct LegacyFleet {
    int64_t legacyShifts = 0;
    int64_t openLegacyShifts = 0;
    int64_t totalShifts = 0;
    QStringList versionsSeen;
    bool checked = true;  // false: the cloud could not be read
};

// The holder of a counter for the chips and the take-over question: the trimmed name of the
// first claim of that counter that is not this device's ("another device" when blank), or "".
QString counterHolder(const QString &counterId, const std::vector<CounterClaim> &claims, const QString &deviceId);
// "Counter 1 (W series)"; "Counter 3 · Till 2" with a holder; else the label alone.
QString counterChipLabel(const QString &counterId, const std::vector<CounterClaim> &claims,
                         const QString &deviceId);
// One line per claim: "Counter 2 — Till 2 (this device)".
QStringList claimLines(const std::vector<CounterClaim> &claims, const QString &deviceId);
// The warning above the chips of this device's section, first match wins; none when all is well.
std::optional<QString> deviceCounterWarning(const QString &currentCounter, int64_t count, bool claimsLoaded,
                                            const std::vector<CounterClaim> &claims);

// The claimed counters above `count`, sorted, each once.
QStringList countersClaimedAbove(const std::vector<CounterClaim> &claims, int64_t count);
// "<labels> still assigned — set <whom> to a lower counter first" for counter ids.
QString stillAssignedMessage(const QStringList &counterIds);
// "<labels> still has/have an open shift — close it/them first" for counter ids.
QString openShiftMessage(const QStringList &counterIds);

// A bill number of Counter 2 under the stored prefix: "ABCC20050".
QString exampleCounterBillNumber(const RestaurantSettings &settings);

struct DialogText {
    QString title;
    QStringList paragraphs;
    QString confirm;
    QString cancel;
};
// The owner's answer to a counter question; a dismissed dialog is `notNow`.
enum class CounterAnswer { notNow, goOn };
// The question before the number of counters changes to `count` (0: off).
// `checked` false: the open shifts or the tills' versions could not be read from the cloud.
DialogText countersConfirmation(int64_t count, const RestaurantSettings &settings, bool checked = true);
// The older-version warning; `warningLine` (in the warning colour) is empty when no version was seen.
struct StaleFleetText {
    QString title;
    QString firstLine;
    QString explanation;
    QString warningLine;
    QString advice;
    QString leftover;
};
StaleFleetText staleFleetText(const LegacyFleet &fleet);
// The take-over question for a counter held by `holder` ("" reads "another device").
DialogText takeOverQuestion(const QString &counterId, const QString &holder);

}  // namespace features::settings
