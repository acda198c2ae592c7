/*
 * Filters typed and pasted text for amounts, quantities and digit fields. Each validate tests the
 * whole text the edit would give and answers Acceptable, or Invalid through refuse, which keeps
 * the text so that refusal can explain it afterwards.
 */
#include "core/widgets/money_input_formatter.h"

#include <QRegularExpression>

// All parts are optional so that a number can be typed key by key; an accepted text, such as ".",
// need not be a number yet.
bool MoneyInputFormatter::accepts(const QString &text) {
    // [0-9], not \d: \d also takes Arabic-Indic and other digits, which no amount may hold.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

QString MoneyInputFormatter::format(const QString &oldText, const QString &newText) {
    return accepts(newText) ? newText : oldText;
}

// The order of the tests decides the message: "-1.234" is told about the minus sign, "1.234" about
// decimals, "1.2.3" about the second point, and "12,5" gets the general answer.
QString MoneyInputFormatter::refusalOf(const QString &refused, int decimals) {
    if (refused.contains(QLatin1Char('-'))) return QStringLiteral("No minus sign: enter a number of 0 or more");
    static const QRegularExpression pointed(QStringLiteral("^[0-9]*\\.[0-9]+$"));
    if (pointed.match(refused).hasMatch()) return QStringLiteral("Up to %1 decimals").arg(decimals);
    if (refused.count(QLatin1Char('.')) > 1) return QStringLiteral("Only one decimal point");
    return QStringLiteral("Numbers only: no letters, spaces or commas");
}

QValidator::State MoneyInputFormatter::validate(QString &input, int &) const {
    // Invalid makes the field drop the edit, so its old text and cursor stay as they were.
    return accepts(input) ? Acceptable : refuse(input);
}

bool QuantityInputFormatter::accepts(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]{0,3}$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

QValidator::State QuantityInputFormatter::validate(QString &input, int &) const {
    return accepts(input) ? Acceptable : refuse(input);
}

QString QuantityInputFormatter::refusal(const QString &refused) const {
    return MoneyInputFormatter::refusalOf(refused, 3);
}

DigitsOnlyValidator::DigitsOnlyValidator(int maxLength, QObject *parent) : InputFilter(parent), maxLength_(maxLength) {}

// True for an empty text, so a field can be cleared.
bool DigitsOnlyValidator::isDigits(const QString &text) {
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

QValidator::State DigitsOnlyValidator::validate(QString &input, int &) const {
    if (!isDigits(input)) return refuse(input);
    if (maxLength_ > 0 && input.size() > maxLength_) return refuse(input);
    return Acceptable;
}

QString DigitsOnlyValidator::refusal(const QString &refused) const {
    // Digits alone are refused just for their number: "12345" with a bound of 4 gives "At most 4
    // digits".
    if (isDigits(refused) && maxLength_ > 0)
        return maxLength_ == 1 ? QStringLiteral("One digit only") : QStringLiteral("At most %1 digits").arg(maxLength_);
    return QStringLiteral("Digits only");
}
