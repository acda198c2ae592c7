#include "core/widgets/money_input_formatter.h"

#include <QRegularExpression>

bool MoneyInputFormatter::accepts(const QString &text) {
    // [0-9], not \d: \d also takes Arabic-Indic and other digits, which no amount may hold.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

QString MoneyInputFormatter::format(const QString &oldText, const QString &newText) {
    return accepts(newText) ? newText : oldText;
}

QValidator::State MoneyInputFormatter::validate(QString &input, int &) const {
    // Invalid makes the field drop the edit, so its old text and cursor stay as they were.
    return accepts(input) ? Acceptable : Invalid;
}

DigitsOnlyValidator::DigitsOnlyValidator(int maxLength, QObject *parent) : QValidator(parent), maxLength_(maxLength) {}

bool DigitsOnlyValidator::isDigits(const QString &text) {
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

QValidator::State DigitsOnlyValidator::validate(QString &input, int &) const {
    if (!isDigits(input)) return Invalid;
    if (maxLength_ > 0 && input.size() > maxLength_) return Invalid;
    return Acceptable;
}
