#pragma once

#include "features/auth/sign_in_outcome.h"
#include "features/auth/sign_in_services.h"

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class RegionConfig;
#include <memory>

// The billing desktop's sign-in: an owner's one-time pairing code, or a cashier's or
// manager's mobile and PIN; then the owner's data restored for a bounded time.
namespace desktop_sign_in {

enum class Mode { owner, staff };

inline constexpr int kCodeMaxLength = 16;
// A staff mobile: the Emirates' 9 digits or India's 10 (an Indian cashier signs in here too).
inline constexpr int kUaeMobileDigits = 9;
inline constexpr int kIndiaMobileDigits = 10;
inline constexpr qint64 kRestoreWaitMs = 15'000;

// What the owner mode shows.
struct ModeTexts {
    QString button;
    QString note;
};
ModeTexts textsFor(Mode mode);

// The code as the field keeps it: upper case, at most 16 characters.
QString codeAsTyped(const QString &text);
// The message refusing the input before any request, or none.
std::optional<QString> checkPairingCode(const QString &code);
std::optional<QString> checkStaffInput(const QString &mobile, const QString &pin);
// The region a staff mobile belongs to: India for 10 digits, else the Emirates.
const RegionConfig &regionOfStaffMobile(const QString &mobile);

// The sign-ins. `shown` tells whether the screen is still on screen.
QCoro::Task<SignInOutcome> pair(state::ProviderContainer &container, std::shared_ptr<SignInServices> services,
                                QString code, std::function<bool()> shown);
QCoro::Task<SignInOutcome> staffLogin(state::ProviderContainer &container, std::shared_ptr<SignInServices> services,
                                      QString mobile, QString pin, std::function<bool()> shown);

}  // namespace desktop_sign_in
