#include "features/auth/code_entry_model.h"

namespace code_entry {

namespace {

QString digitsOf(const QString &value) {
    QString digits;
    for (const QChar c : value)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    return digits;
}

}  // namespace

QString Boxes::code() const {
    QString joined;
    for (const QString &d : digits) joined += d;
    return joined;
}

Change onDigitChanged(Boxes &boxes, int index, const QString &value) {
    if (index < 0 || index >= kBoxes) return Change::none;
    const QString digits = digitsOf(value);
    if (digits.size() > 1) {
        fill(boxes, digits.left(kBoxes));
        return Change::filled;
    }
    boxes.digits[size_t(index)] = digits;
    if (!value.isEmpty() && index < kBoxes - 1) boxes.focus = index + 1;
    return Change::typed;
}

bool onBackspace(Boxes &boxes, int index) {
    if (index <= 0 || index >= kBoxes || !boxes.digits[size_t(index)].isEmpty()) return false;
    boxes.digits[size_t(index - 1)].clear();
    boxes.focus = index - 1;
    return true;
}

void fill(Boxes &boxes, const QString &text) {
    for (int i = 0; i < kBoxes && i < text.size(); ++i) boxes.digits[size_t(i)] = text.at(i);
    boxes.focus = -1;
}

void clear(Boxes &boxes) {
    for (QString &d : boxes.digits) d.clear();
    boxes.focus = 0;
}

QString resendText(int secondsLeft) {
    return secondsLeft > 0 ? QStringLiteral("Resend in %1s").arg(secondsLeft) : QStringLiteral("Resend OTP");
}

QString phoneLine(const QString &dialCode, const QString &phone) {
    return QStringLiteral("+%1 %2").arg(dialCode, phone);
}

}  // namespace code_entry
