#pragma once

// What the accept sheet and the reject reason dialog show and decide, without widgets.

#include "core/utils/date_time.h"
#include "models/auth_session.h"
#include "models/cash_session.h"
#include "models/waiter_order.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace features::delivery {

inline constexpr std::array<int, 4> kEtaChoices{15, 30, 45, 60};
inline constexpr int kDefaultEta = 30;
inline constexpr int kMaxEta = 600;
inline constexpr int kMaxReasonLength = 120;

// The minutes promised: the chosen chip, or while custom the typed whole number 1..600.
std::optional<int> effectiveEta(bool custom, int chosen, const QString &typed);
// "ACCEPT · <n> MIN", or "ACCEPT" without minutes.
QString acceptLabel(std::optional<int> eta);
// "<quantity>× <name>[ - <variation>]" joined by ", ".
QString itemsLine(const WaiterOrder &order);
// "Placed <h:mm a> · waiting <m> min", or "· just now" under a whole minute.
QString placedLine(const WaiterOrder &order, const DateTime &now);

// The preset reasons, in the order shown; "Other…" follows them.
const QStringList &rejectReasons();
inline const QString kOtherReason = QStringLiteral("Other…");
// The reason the dialog gives: the preset chosen, or while other the typed text trimmed.
std::optional<QString> effectiveReason(bool other, const std::optional<QString> &selected, const QString &typed);
// Who rejects: the open shift's cashier, else the signed-in name, else the role, else "Cashier".
QString rejectedByName(const std::optional<CashSession> &shift, const std::optional<AuthSession> &session);

}  // namespace features::delivery
