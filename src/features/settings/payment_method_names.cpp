/*
 * Checks a proposed payment method name and returns the first objection as text for the user, or
 * nothing when the name passes. Form is checked first, meaning length and characters, then clashes
 * with built-in names, online partners and the methods already there. Clashes are looked for in
 * lower case on the trimmed name, so "Cash" and " CASH " are both refused.
 */
#include "features/settings/payment_method_names.h"

#include "models/order_status.h"

#include <QRegularExpression>

namespace {

// Inclusive and counted after trimming: 24 characters pass, 25 are refused.
constexpr qsizetype kMaxNameLength = 24;

// Names the reports and the bill already use for their own rows.
const QStringList &builtInNames() {
    // Entries must be in lower case, since the lower-cased name is looked up among them.
    static const QStringList names{"cash",   "card",         "upi",   "split", "credit", "pending",   "cod",
                                   "online", "not recorded", "total", "tip",   "visa",   "mastercard"};
    return names;
}

bool isPartnerName(const QString &lower) {
    for (const QString &id : OrderChannel::aggregators()) {
        if (lower == id || lower == OrderChannel::label(id).toLower()) return true;
    }
    return false;
}

}  // namespace

std::optional<QString> customPaymentMethodNameError(const QString &name, const QStringList &existing) {
    // Letters are ASCII only, so "Chèque" is refused. The hyphen stands last in the class and so
    // means itself, not a range.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 &+()_'-]+$"));
    const QString trimmed = name.trimmed();
    const QString lower = trimmed.toLower();
    const QString quoted = QLatin1Char('"') + trimmed + QLatin1Char('"');
    if (trimmed.isEmpty()) return QStringLiteral("Type a name");
    if (trimmed.size() > kMaxNameLength) return QStringLiteral("Keep it under 24 characters");
    if (!allowed.match(trimmed).hasMatch()) return QStringLiteral("Use only letters, numbers, spaces and & + - ( )");
    if (builtInNames().contains(lower)) return quoted + QStringLiteral(" is a built-in name");
    if (lower.endsWith(QLatin1String("settlement"))) {
        return QStringLiteral("Names ending in \"Settlement\" are reserved for online partners");
    }
    if (isPartnerName(lower)) return quoted + QStringLiteral(" is an online partner — record those as channel orders");
    for (const QString &method : existing) {
        if (method.toLower() == lower) return quoted + QStringLiteral(" is already in the list");
    }
    return std::nullopt;
}
