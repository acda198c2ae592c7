#pragma once

#include <QValidator>

// A field's filter that can say why it refused an edit: the message a person reads under the
// field when a key or a paste was dropped.
class InputFilter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Why `refused` cannot stand in the field.
    virtual QString refusal(const QString &refused) const = 0;
    // The text of the last edit this filter refused.
    QString lastRefused() const { return lastRefused_; }

protected:
    State refuse(const QString &input) const {
        lastRefused_ = input;
        return Invalid;
    }

private:
    mutable QString lastRefused_;
};

// Amount fields: digits 0-9, at most one point and at most two digits after it. A rejected
// edit keeps the field's old text and cursor; an empty field is always accepted.
class MoneyInputFormatter : public InputFilter {
    Q_OBJECT
public:
    using InputFilter::InputFilter;

    // Whether `text` may stand in an amount field ("", "12", "12.", ".5", "." and "12.50" may).
    static bool accepts(const QString &text);
    // The value to keep after an edit from `oldText` to `newText`.
    static QString format(const QString &oldText, const QString &newText);
    // Why a text was refused: a minus sign, a third decimal, a second point, or a letter.
    static QString refusalOf(const QString &refused, int decimals = 2);

    State validate(QString &input, int &pos) const override;
    QString refusal(const QString &refused) const override { return refusalOf(refused); }
};

// Stock quantities: digits 0-9 and at most one point, with up to three decimals (grams of a kg).
class QuantityInputFormatter : public InputFilter {
    Q_OBJECT
public:
    using InputFilter::InputFilter;
    static bool accepts(const QString &text);
    State validate(QString &input, int &pos) const override;
    QString refusal(const QString &refused) const override;
};

// Fields of digits only (PINs, codes, phone numbers): ASCII 0-9, nothing else, at most
// `maxLength` of them (0: no bound).
class DigitsOnlyValidator : public InputFilter {
    Q_OBJECT
public:
    explicit DigitsOnlyValidator(int maxLength = 0, QObject *parent = nullptr);
    static bool isDigits(const QString &text);
    State validate(QString &input, int &pos) const override;
    // "Digits only" or "At most 4 digits".
    QString refusal(const QString &refused) const override;

private:
    int maxLength_;
};
