/*
 * Works out the texts and decisions behind accepting and rejecting from the arguments alone,
 * without widgets or providers. An empty optional stands for "nothing usable yet", which lets the
 * caller keep its button disabled.
 */
#include "features/delivery/accept_sheet_model.h"

#include "core/printer/ticket_dates.h"

namespace features::delivery {

std::optional<int> effectiveEta(bool custom, int chosen, const QString &typed) {
    if (!custom) return chosen;
    // toInt() clears ok for empty text and for numbers too large for an int. "040" gives 40, while
    // "0" and "601" fall outside the range.
    bool ok = false;
    const int minutes = typed.trimmed().toInt(&ok);
    if (!ok || minutes < 1 || minutes > kMaxEta) return std::nullopt;
    return minutes;
}

QString acceptLabel(std::optional<int> eta) {
    if (!eta) return QStringLiteral("ACCEPT");
    return QStringLiteral("ACCEPT · %1 MIN").arg(*eta);
}

QString itemsLine(const WaiterOrder &order) {
    QStringList parts;
    // The name is filled in last, so a "%1" inside it is not taken for a placeholder.
    for (const WaiterOrderItem &item : order.items)
        parts << QStringLiteral("%1× %2").arg(item.quantity).arg(item.displayName());
    return parts.join(QStringLiteral(", "));
}

QString placedLine(const WaiterOrder &order, const DateTime &now) {
    const QString time = ticket_dates::format(order.createdAt.toLocal(), QStringLiteral("h:mm AP"));
    // Whole minutes, cut off: 59 seconds give 0 and "just now", 119 seconds give 1. A creation
    // time ahead of this clock gives zero or less, and also reads "just now".
    const int64_t minutes = (now.microsecondsSinceEpoch() - order.createdAt.microsecondsSinceEpoch()) / 60'000'000;
    if (minutes >= 1) return QStringLiteral("Placed %1 · waiting %2 min").arg(time).arg(minutes);
    return QStringLiteral("Placed %1 · just now").arg(time);
}

const QStringList &rejectReasons() {
    static const QStringList reasons = {
        QStringLiteral("Some items are out of stock"),
        QStringLiteral("We're too busy right now"),
        QStringLiteral("Your area is outside our delivery range"),
        QStringLiteral("The kitchen is closing for the day"),
        QStringLiteral("Delivery riders are unavailable"),
    };
    return reasons;
}

std::optional<QString> effectiveReason(bool other, const std::optional<QString> &selected, const QString &typed) {
    // Without a chosen preset, selected is empty and passes through as no reason.
    if (!other) return selected;
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString rejectedByName(const std::optional<CashSession> &shift, const std::optional<AuthSession> &session) {
    if (shift) {
        // A blank cashier name counts as missing and falls through to the session.
        const QString cashier = shift->cashierName.trimmed();
        if (!cashier.isEmpty()) return cashier;
    }
    if (!session) return QStringLiteral("Cashier");
    const QString name = session->name.trimmed();
    return name.isEmpty() ? session->role : name;
}

}  // namespace features::delivery
