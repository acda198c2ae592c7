#pragma once

#include <QString>

// What the code entry shows beside its boxes.
namespace code_entry {

inline constexpr int kBoxes = 6;
inline constexpr int kResendSeconds = 30;

// "Resend in <n>s" while counting, "Resend OTP" once allowed.
QString resendText(int secondsLeft);
// "+<dial code> <phone>".
QString phoneLine(const QString &dialCode, const QString &phone);

}  // namespace code_entry
