/*
 * Gives the object names of the splash, sign-in and code entry controls one spelling, shared by
 * the screens that set them and the code that looks them up. The constants are plain character
 * pointers, which the screens wrap in QLatin1String for setObjectName(). Numbered or keyed
 * children get their names by appending to a prefix.
 */
#pragma once

#include <QString>

// The controls tests and people drive: "<screen>.<control>".
namespace features::signin::names {

inline constexpr auto kSplash = "splash";
inline constexpr auto kSplashSpinner = "splash.spinner";

inline constexpr auto kWindowsLogin = "windowsLogin";
inline constexpr auto kWindowsMode = "windowsLogin.mode";
inline constexpr auto kWindowsCode = "windowsLogin.code";
inline constexpr auto kWindowsMobile = "windowsLogin.mobile";
inline constexpr auto kWindowsPin = "windowsLogin.pin";
inline constexpr auto kWindowsSubmit = "windowsLogin.submit";
inline constexpr auto kWindowsMessage = "windowsLogin.message";
inline constexpr auto kWindowsNote = "windowsLogin.note";

inline constexpr auto kLogin = "login";
inline constexpr auto kLoginTabs = "login.tabs";  // segments "login.tab.<admin|waiter|kitchen|delivery>"
inline constexpr auto kLoginCountry = "login.country";
// The country menu's entries, by region code ("IN", "AE").
inline QString loginCountryChoice(const QString &country) {
    // For "AE" this gives "login.country.AE", below the name of the country button itself.
    return QStringLiteral("login.country.") + country;
}
inline constexpr auto kLoginMobile = "login.mobile";
inline constexpr auto kLoginHint = "login.hint";
inline constexpr auto kLoginPins = "login.pins";  // boxes "login.pin.0" to "login.pin.3"
inline constexpr auto kLoginSubmit = "login.submit";
// Names the message's text label; the frame around it, which is shown and hidden, has a name of
// its own.
inline constexpr auto kLoginMessage = "login.message";

inline constexpr auto kOtp = "otp";
inline constexpr auto kOtpBack = "otp.back";
inline constexpr auto kOtpEdit = "otp.edit";
inline constexpr auto kOtpPhone = "otp.phone";
inline constexpr auto kOtpBoxes = "otp.boxes";  // boxes "otp.box.0" to "otp.box.5"
inline constexpr auto kOtpVerify = "otp.verify";
inline constexpr auto kOtpResend = "otp.resend";
// Belongs to the code step; the name step's error label is named separately.
inline constexpr auto kOtpError = "otp.error";
inline constexpr auto kOtpName = "otp.name";
inline constexpr auto kOtpGetStarted = "otp.getStarted";

}  // namespace features::signin::names
