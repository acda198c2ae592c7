#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QValidator;

// A labelled text field: the label above, the field (filled, rounded, accent border on focus)
// and, after validate(), the validator's message below it in the error colour.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    // Returns the message for a bad value, or an empty text.
    using Validator = std::function<QString(const QString &)>;

    AppTextField(const QString &label, const QString &hint = {}, QWidget *parent = nullptr);

    QLineEdit *field() const { return field_; }
    QString text() const;
    void setText(const QString &text);
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Input filter such as MoneyInputFormatter (owned by the field).
    void setInputFilter(QValidator *filter);
    void setObscured(bool obscured);
    void setReadOnly(bool readOnly);
    void setPrefixIcon(const QIcon &icon);
    // Runs the validator and shows its message; true when the value is good.
    bool validate();

signals:
    void textChanged(const QString &text);

private:
    QLabel *label_;
    QLineEdit *field_;
    QLabel *error_;
    Validator validator_;
};
