/*
 * Holds the onboarding rules and wording that need no widget: plain functions from state to a
 * string or a bool, which the screen calls again on each refresh.
 */
#include "features/businesses/onboarding_model.h"

namespace features::businesses::onboarding {

// A country of nothing but spaces counts as missing, so "  " gives "IN" just as no session does.
QString countryToStore(const std::optional<AuthSession> &session) {
    if (!session || session->country.trimmed().isEmpty()) return QStringLiteral("IN");
    return session->country;
}

bool canContinue(const QString &name, bool saving) {
    return !saving && !name.trimmed().isEmpty();
}

QString menuSubtitle(bool hasMenu) {
    return hasMenu ? QStringLiteral("Nice — your menu is ready. You can edit or add more anytime from the Menu tab.")
                   : QStringLiteral("Start with a sample menu (edit it later), or add your own from the Menu tab.");
}

QString menuButtonLabel(bool hasMenu) {
    return hasMenu ? QStringLiteral("Continue") : QStringLiteral("I'll add my own");
}

// The count stays 0 unless a sample menu was loaded on this screen, so a menu that was there
// before gets the wording without a number.
QString menuReadyText(int countedItems) {
    if (countedItems < 1) return QStringLiteral("Your menu already has items.");
    return QStringLiteral("%1 items added across 3 categories.").arg(countedItems);
}

}  // namespace features::businesses::onboarding
