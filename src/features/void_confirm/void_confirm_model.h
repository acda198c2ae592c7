#pragma once

#include "core/security/void_pin.h"

#include <QString>
#include <QStringList>

#include <optional>

struct AuthSession;

namespace features::void_confirm {

// The answer of a confirmed dialog.
struct VoidConfirmResult {
    QString reason;       // never empty
    QString confirmedBy;  // the actor recorded with the step
    bool operator==(const VoidConfirmResult &) const = default;
};

// "Wrong order", "Customer left", "Duplicate order", "Item unavailable", "Other".
const QStringList &voidReasons();
int otherReasonIndex();

// The name as stored when it is not blank, else the role, else "admin" with nobody signed in.
QString voidActorOf(const std::optional<AuthSession> &session);

QString voidExplanation(bool pinRequired);

// "This also cancels <n> later round(s) of this order." for a kitchen order with later rounds.
QString laterRoundsWarning(int laterRounds);

// What the form holds when the confirm button is pressed.
struct VoidConfirmForm {
    std::optional<int> reasonIndex;
    QString otherText;
    QString pin;
};

// The reason to record, or the error to show; `pin` is the PIN to check (none: no check).
struct VoidConfirmStep {
    QString error;
    QString reason;
    std::optional<QString> pin;
};

VoidConfirmStep voidConfirmStep(const VoidConfirmForm &form, bool pinRequired);

// The error a PIN check gives ("" lets the step through).
QString pinCheckError(VoidPinState state);
// A wrong PIN empties the PIN field for the next try.
inline bool pinCheckClearsPin(VoidPinState state) { return state == VoidPinState::wrong; }

}  // namespace features::void_confirm
