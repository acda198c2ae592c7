#pragma once

#include "models/staff.h"

#include <QString>

#include <optional>

struct RegionConfig;

// What the tablet's sign-in screen shows and checks, as plain functions.
namespace tablet_sign_in {

enum class LoginRole { admin, waiter, kitchen, deliveryBoy };

struct RoleLook {
    QString tab;        // "ADMIN"
    QString caption;    // "ADMIN PORTAL"
    QString button;     // "SEND OTP"
    QString busy;       // "Sending…"
    QString icon;       // the glyph's name
    unsigned accent;    // 0xAARRGGBB
    QString objectKey;  // "admin", "waiter", "kitchen", "delivery"
};
const RoleLook &lookOf(LoginRole role);
inline constexpr LoginRole kRoles[] = {LoginRole::admin, LoginRole::waiter, LoginRole::kitchen, LoginRole::deliveryBoy};

// What a staff tab signs in as.
struct StaffTab {
    StaffRole askedRole;
    QString sessionRole;  // "waiter", "kitchen", "delivery"
    QString home;         // "/waiter/tables", "/kitchen/orders", "/delivery"
};
StaffTab staffTabOf(LoginRole role);

// The number field's formatter: leading zeros dropped, and a dial code in front of a number
// longer than the national length dropped. `cursor` moves with the change (kept in range).
struct Edit {
    QString text;
    int cursor = 0;
};
Edit formatNationalNumber(const QString &newText, int cursor, const QString &dialCode, int nationalLength);
// The number after the field's filters (digits only, the formatter, then the length limit).
QString numberAsTyped(const QString &typed, const QString &dialCode, int nationalLength);

// The hint under the number field.
struct MobileHint {
    bool error = false;
    QString text;
    bool operator==(const MobileHint &) const = default;
};
std::optional<MobileHint> mobileHint(const QString &mobile, const RegionConfig &region);
QString placeholderOf(const RegionConfig &region);
// "🇮🇳" or "🇦🇪".
QString flagOf(const RegionConfig &region);
QString regionName(const RegionConfig &region);

// The refusals before any request.
QString adminLengthMessage(int digits);  // "Enter valid <n>-digit mobile number"
QString staffLengthMessage(int digits);  // "Enter <n>-digit mobile number"
inline const QString kStaffPinMessage = QStringLiteral("Enter 4-digit PIN");

}  // namespace tablet_sign_in
