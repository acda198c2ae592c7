#pragma once

#include "features/auth/auth_session.h"

#include <QString>

#include <optional>

namespace features::businesses::onboarding {

enum class Page { details = 0, menu = 1, done = 2 };
inline constexpr int kPageCount = 3;

// The country the details page stores: the session's, "IN" without one.
QString countryToStore(const std::optional<AuthSession> &session);
bool canContinue(const QString &name, bool saving);

QString menuSubtitle(bool hasMenu);
QString menuButtonLabel(bool hasMenu);
// The tinted box once the menu has items.
QString menuReadyText(int countedItems);

}  // namespace features::businesses::onboarding
