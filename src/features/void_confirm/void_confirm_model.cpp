/*
 * Holds the void dialog's rules and texts apart from its widgets, as functions of their arguments
 * alone. voidConfirmStep judges the form before any PIN check, and pinCheckError judges the
 * check's outcome afterwards.
 */
#include "features/void_confirm/void_confirm_model.h"

#include "models/auth_session.h"

namespace features::void_confirm {

// "Other" must stay last, because otherReasonIndex() takes the last entry; new reasons go before
// it.
const QStringList &voidReasons() {
    static const QStringList reasons{QStringLiteral("Wrong order"), QStringLiteral("Customer left"),
                                     QStringLiteral("Duplicate order"), QStringLiteral("Item unavailable"),
                                     QStringLiteral("Other")};
    return reasons;
}

int otherReasonIndex() {
    return int(voidReasons().size()) - 1;
}

QString voidActorOf(const std::optional<AuthSession> &session) {
    if (!session) return QStringLiteral("admin");
    return session->name.trimmed().isEmpty() ? session->role : session->name;
}

QString voidExplanation(bool pinRequired) {
    return QStringLiteral("This is logged for audit. Pick a reason%1.")
        .arg(pinRequired ? QStringLiteral(" and enter the Void PIN") : QString());
}

// One round gives "1 later round", two give "2 later rounds".
QString laterRoundsWarning(int laterRounds) {
    return QStringLiteral("This also cancels %1 later round%2 of this order.")
        .arg(laterRounds)
        .arg(laterRounds == 1 ? QString() : QStringLiteral("s"));
}

// The reason is judged before the PIN, so a form lacking both shows only the reason's error.
// "Other" with just spaces trims to nothing and gives "Type a reason"; no index, or one outside
// the list, gives "Select a reason". A PIN of " 1234 " is passed on as "1234".
VoidConfirmStep voidConfirmStep(const VoidConfirmForm &form, bool pinRequired) {
    const bool other = form.reasonIndex == otherReasonIndex();
    const QString reason = other              ? form.otherText.trimmed()
                           : form.reasonIndex ? voidReasons().value(*form.reasonIndex)
                                              : QString();
    if (reason.isEmpty()) return {other ? QStringLiteral("Type a reason") : QStringLiteral("Select a reason"), {}, {}};
    if (!pinRequired) return {QString(), reason, std::nullopt};
    const QString pin = form.pin.trimmed();
    if (pin.isEmpty()) return {QStringLiteral("Enter the Void PIN"), {}, {}};
    return {QString(), reason, pin};
}

// An empty text lets the void go ahead, which covers both `ok` and `notConfigured`.
QString pinCheckError(VoidPinState state) {
    switch (state) {
        case VoidPinState::wrong:
            return QStringLiteral("Wrong PIN");
        case VoidPinState::unavailable:
            return QStringLiteral(
                "Could not check the Void PIN. Connect to the internet and try again, or ask the owner.");
        case VoidPinState::ok:
        case VoidPinState::notConfigured:
            break;
    }
    return {};
}

}  // namespace features::void_confirm
