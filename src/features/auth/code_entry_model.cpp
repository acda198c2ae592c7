/*
 * Formats the code entry's texts: 30 seconds left gives "Resend in 30s", zero or less gives
 * "Resend OTP".
 */
#include "features/auth/code_entry_model.h"

namespace code_entry {

QString resendText(int secondsLeft) {
    return secondsLeft > 0 ? QStringLiteral("Resend in %1s").arg(secondsLeft) : QStringLiteral("Resend OTP");
}

QString phoneLine(const QString &dialCode, const QString &phone) {
    return QStringLiteral("+%1 %2").arg(dialCode, phone);
}

}  // namespace code_entry
