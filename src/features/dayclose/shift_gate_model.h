#pragma once

// What the shift gates decide and say: whether billing may go on, which gate the cashier screen
// shows, who opens a new shift, and the texts of the start gate. Pure.

#include "core/state/async_value.h"
#include "models/auth_session.h"
#include "models/cash_session.h"
#include "models/staff.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::dayclose {

using CurrentShift = state::AsyncValue<std::optional<CashSession>>;

// ---- the billing gate ------------------------------------------------------------------------

enum class ShiftRefusal { none, noOpenShift, drawerCounted };

// A value (also one kept while reloading or after an error) refuses without an open shift or
// once its drawer is counted; no value yet, or an error without a value, lets billing through.
ShiftRefusal shiftRefusalOf(const CurrentShift &current);
// The snack bar of a refusal in the region's words; empty for none.
QString refusalText(ShiftRefusal refusal, const RegionConfig &region);
// The id of the open shift whose drawer is not counted yet, else none.
std::optional<QString> tillSessionIdOf(const CurrentShift &current);

// ---- which gate the cashier screen shows ------------------------------------------------------

enum class CashierGate { counterPick, startShift, waiting, cashier };

CashierGate cashierGateFor(bool counterPickRequired, const CurrentShift &current);

// ---- who opens a shift ------------------------------------------------------------------------

// The staff member who signed in with a PIN to open a shift.
struct StaffSignIn {
    QString id;
    QString name;
    QString role;  // "manager" or "cashier"
    bool operator==(const StaffSignIn &) const = default;
};

struct ShiftOpener {
    QString openedBy;
    QString cashierName;
    QString cashierId;
    QString cashierRole;
    bool operator==(const ShiftOpener &) const = default;
};

// The staff result first, then the signed-in session's name, staff id and role, then "admin".
ShiftOpener shiftOpenerFor(const std::optional<AuthSession> &session, const std::optional<StaffSignIn> &staff);

// A new open shift with every figure at 0.
CashSession newShift(const ShiftOpener &opener, double openingFloat, int64_t shiftNumber, const QString &counterId,
                     const DateTime &openedAt, const QString &sessionId);

// ---- the start gate ---------------------------------------------------------------------------

// An amount a screen writes into a field itself: "150", "150.50".
QString fieldAmountText(double amount);
// The float to prefill, once, over a blank field only; none otherwise.
std::optional<QString> floatPrefill(std::optional<double> lastClosingFloat, bool alreadyPrefilled,
                                    const QString &fieldText);
// The typed float: none when it does not parse or is negative (0 is fine).
std::optional<double> parseOpeningFloat(const QString &text);

QString startGateHeading(const RegionConfig &region);
QString startGateExplainer(const RegionConfig &region);
QString startButtonLabel(const RegionConfig &region, std::optional<int64_t> nextShiftNumber);
QString shiftStartedText(const RegionConfig &region, int64_t shiftNumber, const QString &amountText);
QString shiftNotStartedText(const RegionConfig &region);
inline const QString kInvalidFloatText = QStringLiteral("Enter a valid opening float.");

// ---- the staff sign-in control ----------------------------------------------------------------

inline const QString kOwnerChoice = QStringLiteral("__owner__");

// Active managers and cashiers, by name ignoring case.
std::vector<StaffMember> shiftCandidates(const std::vector<StaffMember> &roster);
QString whoOpensText(const RegionConfig &region);
QString noPinText(const QString &name);

}  // namespace features::dayclose
