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
    // A new label above the field (hidden while empty).
    void setLabel(const QString &label);
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Input filter such as MoneyInputFormatter (owned by the field).
    void setInputFilter(QValidator *filter);
    void setObscured(bool obscured);
    void setReadOnly(bool readOnly);
    void setPrefixIcon(const QIcon &icon);
    // A widget at the end of the field (a unit, a "show" toggle), inside its border.
    void setSuffix(QWidget *suffix);
    // The on-screen keyboard's kind (digits, phone, e-mail) where a device has one.
    void setKeyboardType(Qt::InputMethodHints hints);
    // Takes the focus when first shown.
    void setAutofocus(bool autofocus) { autofocus_ = autofocus; }
    // Runs the validator and shows its message; true when the value is good.
    bool validate();

signals:
    void textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label_;
    QLineEdit *field_;
    QLabel *error_;
    Validator validator_;
    bool autofocus_ = false;
    bool shown_ = false;
};
