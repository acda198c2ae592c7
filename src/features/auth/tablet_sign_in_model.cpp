/*
 * Supplies the sign-in screen's wording, role settings and number checks as plain functions, with
 * no state beyond one constant table. Typed text goes through numberAsTyped, which filters it and
 * hands it to formatNationalNumber; mobileHint then judges a number in that national form. The
 * region texts treat AE as one case and every other country as India.
 */
#include "features/auth/tablet_sign_in_model.h"

#include "core/region/region_config.h"

#include <algorithm>

namespace tablet_sign_in {

// The enum value is the array index, so the rows must stay in LoginRole's order: kitchen is 2 and
// finds the third row. The table is static, which keeps the returned reference valid after the
// call.
const RoleLook &lookOf(LoginRole role) {
    static const RoleLook looks[] = {
        {QStringLiteral("ADMIN"), QStringLiteral("ADMIN PORTAL"), QStringLiteral("SEND OTP"),
         QStringLiteral("Sending…"), QStringLiteral("shield"), 0xFF1E9189u, QStringLiteral("admin")},
        {QStringLiteral("WAITER"), QStringLiteral("WAITER LOGIN"), QStringLiteral("ENTER WAITER"),
         QStringLiteral("Verifying…"), QStringLiteral("bell"), 0xFF1E9189u, QStringLiteral("waiter")},
        {QStringLiteral("KITCHEN"), QStringLiteral("KITCHEN LOGIN"), QStringLiteral("ENTER KITCHEN"),
         QStringLiteral("Verifying…"), QStringLiteral("flame"), 0xFFFB923Cu, QStringLiteral("kitchen")},
        {QStringLiteral("DELIVERY"), QStringLiteral("DELIVERY LOGIN"), QStringLiteral("ENTER DELIVERY"),
         QStringLiteral("Verifying…"), QStringLiteral("scooter"), 0xFF14B8A6u, QStringLiteral("delivery")},
    };
    return looks[int(role)];
}

StaffTab staffTabOf(LoginRole role) {
    switch (role) {
        case LoginRole::kitchen:
            return {StaffRole::kitchen, QStringLiteral("kitchen"), QStringLiteral("/kitchen/orders")};
        case LoginRole::deliveryBoy:
            return {StaffRole::deliveryBoy, QStringLiteral("delivery"), QStringLiteral("/delivery")};
        default:
            return {StaffRole::waiter, QStringLiteral("waiter"), QStringLiteral("/waiter/tables")};
    }
}

namespace {

QString withoutLeadingZeros(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
    return text.mid(i);
}

}  // namespace

// With dial code 971 and length 9, "971501234567" at cursor 12 becomes "501234567" at 12 + (9 -
// 12) = 9. The code is dropped only from text over the national length, so a ten-digit number that
// happens to start with 91 stays whole under dial code 91.
Edit formatNationalNumber(const QString &t, int cursor, const QString &dialCode, int nationalLength) {
    QString s = withoutLeadingZeros(t);
    // Zeros are stripped a second time because one may follow the dial code, as in 9710501234567.
    if (s.size() > nationalLength && s.startsWith(dialCode)) s = withoutLeadingZeros(s.mid(dialCode.size()));
    if (s == t) return {t, cursor};
    const int moved = cursor + int(s.size() - t.size());
    return {s, std::clamp(moved, 0, int(s.size()))};
}

QString numberAsTyped(const QString &typed, const QString &dialCode, int nationalLength) {
    QString digits;
    // isDigit also accepts the digits of other scripts; the test against 128 keeps the ASCII ones
    // only.
    for (const QChar c : typed)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    // Cutting to length comes last: cut first, "971501234567" would end as 971501234 and lose its
    // tail.
    return formatNationalNumber(digits, int(digits.size()), dialCode, nationalLength).text.left(nationalLength);
}

std::optional<MobileHint> mobileHint(const QString &mobile, const RegionConfig &region) {
    if (mobile.isEmpty()) return std::nullopt;
    // Tested before the length, so a wrong first digit shows at once instead of a count of missing
    // digits.
    if (region.country == QLatin1String("AE") && !mobile.startsWith(QLatin1Char('5')))
        return MobileHint{true, QStringLiteral("UAE mobiles start 50, 52, 54, 55, 56 or 58. A number beginning %1 is a "
                                               "landline and cannot receive an OTP.")
                                    .arg(mobile.left(1))};
    if (mobile.size() < region.mobileDigits) {
        const int n = region.mobileDigits - int(mobile.size());
        return MobileHint{false,
                          QStringLiteral("%1 more digit%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"))};
    }
    return std::nullopt;
}

QString placeholderOf(const RegionConfig &region) {
    return region.country == QLatin1String("AE") ? QStringLiteral("50 123 4567") : QStringLiteral("98765 43210");
}

QString flagOf(const RegionConfig &region) {
    return region.country == QLatin1String("AE") ? QStringLiteral("🇦🇪") : QStringLiteral("🇮🇳");
}

QString regionName(const RegionConfig &region) {
    return region.country == QLatin1String("AE") ? QStringLiteral("UAE") : QStringLiteral("India");
}

QString adminLengthMessage(int digits) {
    return QStringLiteral("Enter valid %1-digit mobile number").arg(digits);
}

QString staffLengthMessage(int digits) {
    return QStringLiteral("Enter %1-digit mobile number").arg(digits);
}

}  // namespace tablet_sign_in
