#pragma once

#include <QValidator>

// Amount fields: digits 0-9, at most one point and at most two digits after it. A rejected
// edit keeps the field's old text and cursor; an empty field is always accepted.
class MoneyInputFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    // Whether `text` may stand in an amount field ("", "12", "12.", ".5", "." and "12.50" may).
    static bool accepts(const QString &text);
    // The value to keep after an edit from `oldText` to `newText`.
    static QString format(const QString &oldText, const QString &newText);

    State validate(QString &input, int &pos) const override;
};

// Fields of digits only (PINs, codes, phone numbers): ASCII 0-9, nothing else, at most
// `maxLength` of them (0: no bound).
class DigitsOnlyValidator : public QValidator {
    Q_OBJECT
public:
    explicit DigitsOnlyValidator(int maxLength = 0, QObject *parent = nullptr);
    static bool isDigits(const QString &text);
    State validate(QString &input, int &pos) const override;

private:
    int maxLength_;
};
