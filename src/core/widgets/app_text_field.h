#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <functional>
#include <optional>

class QValidator;

// A labelled text field: the label above, the field (filled, rounded, accent border on focus)
// and a message below it in the error colour: at once when the input filter refuses a key or a
// paste, or the number typed passes the field's maximum; after validate(), the validator's. The
// message line is named "<field's object name>.message".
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
    // Input filter such as MoneyInputFormatter (owned by the field). A refused edit shows the
    // filter's reason until text is taken out of the field, and the field holds no good value
    // meanwhile: "5k" keeps "5" on screen but is not saved as 5.
    void setInputFilter(QValidator *filter);
    // The largest number the field takes; above it `message` shows at once.
    void setMaximum(double maximum, const QString &message);
    // Whether a refused edit or a number above the maximum stands (showing its message).
    bool holdsGoodInput();
    void setObscured(bool obscured);
    void setReadOnly(bool readOnly);
    void setPrefixIcon(const QIcon &icon);
    // A widget at the end of the field (a unit, a "show" toggle), inside its border.
    void setSuffix(QWidget *suffix);
    // The on-screen keyboard's kind (digits, phone, e-mail) where a device has one.
    void setKeyboardType(Qt::InputMethodHints hints);
    // Takes the focus when first shown.
    void setAutofocus(bool autofocus) { autofocus_ = autofocus; }
    // Checks the input as holdsGoodInput() does, then runs the validator and shows its message;
    // true when the value is good.
    bool validate();

signals:
    void textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString inputProblem() const;
    void showMessage();

    QLabel *label_;
    QLineEdit *field_;
    QLabel *error_;
    Validator validator_;
    QString refusal_;
    qsizetype editedLength_ = 0;
    bool settingText_ = false;
    QString validatorMessage_;
    std::optional<double> maximum_;
    QString maximumMessage_;
    bool autofocus_ = false;
    bool shown_ = false;
};

namespace widgets {

// Every text field shown in `form` holds good input (no refused edit, nothing above its
// maximum); each one that does not shows why. A form's save asks this before it reads a figure.
bool formInputGood(const QWidget *form);

}  // namespace widgets
