/*
 * Decides from the last known shift whether billing is refused, which gate the cashier screen
 * shows and which shift id other records carry, and builds the new shift's record along with the
 * start gate's texts and input values. The functions work on their arguments alone and read no
 * provider or store. A shift whose drawer is counted refuses bills and gives no till id, yet still
 * leads to the cashier screen.
 */
#include "features/dayclose/shift_gate_model.h"

#include "core/region/region_config.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace features::dayclose {

namespace {
QString lower(const RegionConfig &region) {
    return region.sessionNoun().toLower();
}
}  // namespace

ShiftRefusal shiftRefusalOf(const CurrentShift &current) {
    // There are two layers here: a null pointer means the shift is not known yet, while a pointer
    // to an empty optional means it is known that no shift is open. Only the second refuses
    // billing; an unknown shift lets it pass.
    const std::optional<CashSession> *value = current.latestOrNull();
    if (!value) return ShiftRefusal::none;
    if (!value->has_value()) return ShiftRefusal::noOpenShift;
    if ((*value)->countedAt) return ShiftRefusal::drawerCounted;
    return ShiftRefusal::none;
}

QString refusalText(ShiftRefusal refusal, const RegionConfig &region) {
    switch (refusal) {
        case ShiftRefusal::noOpenShift:
            return QStringLiteral("Start a %1 before billing — open it on the Cashier screen.").arg(lower(region));
        case ShiftRefusal::drawerCounted:
            return QStringLiteral("Drawer already counted — close this %1, then start the next one.")
                .arg(lower(region));
        case ShiftRefusal::none:
            break;
    }
    return {};
}

std::optional<QString> tillSessionIdOf(const CurrentShift &current) {
    const std::optional<CashSession> *value = current.latestOrNull();
    // Stricter than the refusal above: an unknown shift gives no id either, so a record made then
    // carries none.
    if (!value || !value->has_value() || (*value)->countedAt) return std::nullopt;
    return (*value)->sessionId;
}

// The counter pick comes before anything about the shift. A known value is used even if an error
// came with it. An error without a value opens the cashier screen rather than leaving it waiting,
// and waiting remains for a shift that has neither.
CashierGate cashierGateFor(bool counterPickRequired, const CurrentShift &current) {
    if (counterPickRequired) return CashierGate::counterPick;
    if (const std::optional<CashSession> *value = current.latestOrNull())
        return value->has_value() ? CashierGate::cashier : CashierGate::startShift;
    return current.hasError() ? CashierGate::cashier : CashierGate::waiting;
}

// A staff sign-in replaces the cashier's name, id and role, but openedBy stays the uid of the
// signed-in account, so the record keeps both.
ShiftOpener shiftOpenerFor(const std::optional<AuthSession> &session, const std::optional<StaffSignIn> &staff) {
    ShiftOpener o;
    o.openedBy = session ? session->uid : QString();
    const QString name = session ? session->name.trimmed() : QString();
    const QString staffId = session && session->staffId ? session->staffId->trimmed() : QString();
    const QString role = session ? session->role : QString();
    if (staff) {
        o.cashierName = staff->name;
        o.cashierId = staff->id;
        o.cashierRole = staff->role;
        return o;
    }
    // Blank values fall through in turn: a name of only spaces with the role "manager" gives
    // "manager", and without a session the name and role become "admin" while the id stays empty.
    o.cashierName = !name.isEmpty() ? name : !role.isEmpty() ? role : QStringLiteral("admin");
    o.cashierId = !staffId.isEmpty() ? staffId : o.openedBy;
    o.cashierRole = !role.isEmpty() ? role : QStringLiteral("admin");
    return o;
}

// Time and id come from the caller, so equal arguments give an equal record. Fields not set here,
// such as the close figures, keep their defaults.
CashSession newShift(const ShiftOpener &opener, double openingFloat, int64_t shiftNumber, const QString &counterId,
                     const DateTime &openedAt, const QString &sessionId) {
    CashSession s;
    s.sessionId = sessionId;
    s.status = QStringLiteral("open");
    s.cashierId = opener.cashierId;
    s.cashierName = opener.cashierName;
    s.cashierRole = opener.cashierRole;
    s.openedBy = opener.openedBy;
    s.openedAt = openedAt;
    s.openingFloat = openingFloat;
    s.shiftNumber = shiftNumber;
    s.counterId = counterId;
    return s;
}

// Not the region's money text: an amount field takes only digits and the point, so what the
// screen writes there must read back as typed.
QString fieldAmountText(double amount) { return fmt::compactAmount(amount); }

std::optional<QString> floatPrefill(std::optional<double> lastClosingFloat, bool alreadyPrefilled,
                                    const QString &fieldText) {
    // Fills the field at most once and only while it is blank, so an amount already typed is not
    // overwritten. A last float of zero or less is not offered.
    if (!lastClosingFloat || *lastClosingFloat <= 0 || alreadyPrefilled || !fieldText.trimmed().isEmpty())
        return std::nullopt;
    return fieldAmountText(*lastClosingFloat);
}

std::optional<double> parseOpeningFloat(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

QString startGateHeading(const RegionConfig &region) {
    return QStringLiteral("Start your %1 to begin billing").arg(region.sessionNoun());
}

QString startGateExplainer(const RegionConfig &region) {
    return QStringLiteral(
               "Enter the cash already in the drawer (opening float). No bill can be printed until the %1 "
               "is open.")
        .arg(lower(region));
}

QString startButtonLabel(const RegionConfig &region, std::optional<int64_t> nextShiftNumber) {
    QString label = QStringLiteral("Start %1").arg(region.sessionNoun());
    // The number is left off until it is known, so the label can be shown before the answer
    // arrives.
    if (nextShiftNumber) label += QLatin1Char(' ') + QString::number(*nextShiftNumber);
    return label;
}

QString shiftStartedText(const RegionConfig &region, int64_t shiftNumber, const QString &amountText) {
    return QStringLiteral("%1 %2 started · float %3").arg(region.sessionNoun()).arg(shiftNumber).arg(amountText);
}

QString shiftNotStartedText(const RegionConfig &region) {
    return QStringLiteral("A %1 is already open (or offline). Please wait…").arg(lower(region));
}

std::vector<StaffMember> shiftCandidates(const std::vector<StaffMember> &roster) {
    std::vector<StaffMember> out;
    for (const StaffMember &m : roster)
        if (m.isActive && (m.role == StaffRole::manager || m.role == StaffRole::cashier)) out.push_back(m);
    // Names are compared in lower case, so "anna" comes before "Ben"; equal names keep their
    // roster order.
    std::stable_sort(out.begin(), out.end(),
                     [](const StaffMember &a, const StaffMember &b) { return a.name.toLower() < b.name.toLower(); });
    return out;
}

QString whoOpensText(const RegionConfig &region) {
    return QStringLiteral("Who is opening this %1?").arg(lower(region));
}

QString noPinText(const QString &name) {
    return QStringLiteral("%1 has no PIN set — add it in Settings → Manage Staff, or pick Owner / Admin.").arg(name);
}

}  // namespace features::dayclose
