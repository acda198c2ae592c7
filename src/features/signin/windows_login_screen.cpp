/*
 * Builds a sign-in form with two modes, a pairing code for owners and a mobile number with PIN for
 * staff, and carries out the sign-in. The button and the Return key meet in submit(), which passes
 * the mode to run(). Input that fails the local checks is answered at once; otherwise a coroutine
 * calls the sign-in and either navigates or shows a message. The busy flag spans that call and
 * blocks a second submit and a change of mode.
 */
#include "features/signin/windows_login_screen.h"

#include "features/auth/auth_providers.h"
#include "features/signin/object_names.h"
#include "features/signin/screen_helpers.h"

#include "core/router/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::signin {

using desktop_sign_in::Mode;

WindowsLoginScreen::WindowsLoginScreen(Navigator &navigator, QWidget *parent) : QWidget(parent), navigator_(navigator) {
    setObjectName(QLatin1String(names::kWindowsLogin));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    QWidget *columnWidget = centredScrollColumn(this, outer, 440, column);
    // Together with the stretch at the end, this centres the content vertically when the window is
    // taller than the form.
    column->addStretch(1);

    auto *logo = new QLabel(columnWidget);
    logo->setPixmap(AppTheme::logo(88));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    QLabel *title = styledLabel(QStringLiteral("Zerbano POS · Desktop"), AppTypography::headingMedium(), columnWidget);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);

    // The order of the labels is the index mapping: 0 is the owner and anything else staff. The
    // handler below and setMode() both rely on it.
    switch_ = new SegmentedSwitch({QStringLiteral("Owner"), QStringLiteral("Cashier / Manager")}, columnWidget);
    switch_->setObjectName(QLatin1String(names::kWindowsMode));
    column->addWidget(switch_);
    connect(switch_, &SegmentedSwitch::currentChanged, this,
            [this](int index) { setMode(index == 0 ? Mode::owner : Mode::staff); });

    ownerForm_ = new QWidget(columnWidget);
    auto *ownerColumn = new QVBoxLayout(ownerForm_);
    ownerColumn->setContentsMargins(0, 0, 0, 0);
    code_ = new AppTextField(QStringLiteral("Pairing code"), QStringLiteral("WIN-XXXX-XXXX"), ownerForm_);
    code_->setObjectName(QLatin1String(names::kWindowsCode));
    code_->setAutofocus(true);
    QLineEdit *codeField = code_->field();
    codeField->setObjectName(QLatin1String(names::kWindowsCode) + QStringLiteral(".field"));
    codeField->setAlignment(Qt::AlignCenter);
    QFont mono(AppTypography::moneyFamily());
    mono.setPixelSize(20);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    codeField->setFont(mono);
    // Listens to textEdited, which setText() does not emit, so rewriting the text here cannot call
    // the handler again.
    connect(codeField, &QLineEdit::textEdited, this, [codeField](const QString &text) {
        const QString upper = desktop_sign_in::codeAsTyped(text);
        // Leaving unchanged text alone matters, as setText() would also clear the undo history and
        // move the cursor.
        if (upper == text) return;
        // Read before setText(), which puts the cursor at the end. The cap covers a text that got
        // shorter: a cursor at 5 in a text cut to 4 characters lands at 4.
        const int cursor = std::min(codeField->cursorPosition(), int(upper.size()));
        codeField->setText(upper);
        codeField->setCursorPosition(cursor);
    });
    connect(codeField, &QLineEdit::returnPressed, this, [this] { submit(); });
    ownerColumn->addWidget(code_);
    column->addWidget(ownerForm_);

    staffForm_ = new QWidget(columnWidget);
    auto *staffColumn = new QVBoxLayout(staffForm_);
    staffColumn->setContentsMargins(0, 0, 0, 0);
    mobile_ = new AppTextField(QStringLiteral("Mobile number"), QStringLiteral("501234567"), staffForm_);
    mobile_->setObjectName(QLatin1String(names::kWindowsMobile));
    // Limits only what can be typed, with the Indian digit count as the cap. Whether the number is
    // complete is decided by checkStaffInput() on submit.
    mobile_->setInputFilter(new DigitsOnlyValidator(desktop_sign_in::kIndiaMobileDigits));
    mobile_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    pin_ = new AppTextField(QStringLiteral("PIN (4 digits)"), QString(), staffForm_);
    pin_->setObjectName(QLatin1String(names::kWindowsPin));
    pin_->setInputFilter(new DigitsOnlyValidator(4));
    pin_->setObscured(true);
    pin_->setKeyboardType(Qt::ImhDigitsOnly);
    // Return submits from the PIN, the last field of this form; the mobile field has no such
    // connection.
    connect(pin_->field(), &QLineEdit::returnPressed, this, [this] { submit(); });
    staffColumn->addWidget(mobile_);
    staffColumn->addWidget(pin_);
    column->addWidget(staffForm_);

    // Icon and text share one row, so setMessage() can hide both at once and leave no gap.
    messageRow_ = new QWidget(columnWidget);
    auto *messageLine = new QHBoxLayout(messageRow_);
    messageLine->setContentsMargins(0, 0, 0, 0);
    QLabel *icon = Icon::label(Icon::errorOutline, AppColors::error(), 20, messageRow_);
    message_ = styledLabel(QString(), AppTypography::bodyMedium(), messageRow_);
    message_->setObjectName(QLatin1String(names::kWindowsMessage));
    message_->setProperty("tone", QStringLiteral("error"));
    message_->setWordWrap(true);
    messageLine->addWidget(icon, 0, Qt::AlignTop);
    messageLine->addWidget(message_, 1);
    column->addWidget(messageRow_);

    // Created without a label, as the note below is without text; setMode() supplies both.
    button_ = AppButton::primary(
        QString(), [this] { submit(); }, columnWidget);
    button_->setObjectName(QLatin1String(names::kWindowsSubmit));
    button_->setFillWidth();
    button_->setMinimumHeight(52);
    column->addWidget(button_);
    note_ = styledLabel(QString(), AppTypography::bodySmall(), columnWidget);
    note_->setObjectName(QLatin1String(names::kWindowsNote));
    note_->setProperty("tone", QStringLiteral("secondary"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addStretch(1);

    setMessage(std::nullopt);
    // Comes last because setMode() touches the switch, both forms, the button, the note and the
    // message row, which must exist by then. It also hides the form that is not in use.
    setMode(Mode::owner);
}

// Switches forms and texts to the given mode. What was typed in the other form stays there, since
// the fields are only hidden.
void WindowsLoginScreen::setMode(Mode mode) {
    if (busy_) {
        // The switch may already show the new choice, so it is put back to the mode whose sign-in
        // is running.
        switch_->setCurrentIndex(mode_ == Mode::owner ? 0 : 1);
        return;
    }
    mode_ = mode;
    switch_->setCurrentIndex(mode == Mode::owner ? 0 : 1);
    ownerForm_->setVisible(mode == Mode::owner);
    staffForm_->setVisible(mode == Mode::staff);
    const desktop_sign_in::ModeTexts texts = desktop_sign_in::textsFor(mode);
    button_->setLabel(texts.button);  // kept by the button, so it comes back after busy
    note_->setText(texts.note);
    // A message from the other mode would make no sense under the new form.
    setMessage(std::nullopt);
    (mode == Mode::owner ? code_->field() : mobile_->field())->setFocus();
}

// Locks or frees the inputs together with the flag. The fields of both forms are included, so the
// typed texts cannot be edited while a sign-in is using them.
void WindowsLoginScreen::setBusy(bool busy) {
    busy_ = busy;
    button_->setLoading(busy);
    switch_->setEnabled(!busy);
    for (AppTextField *field : {code_, mobile_, pin_}) field->setEnabled(!busy);
}

// No value hides the row. A value with an empty text would still show the icon, so pass nullopt to
// clear it.
void WindowsLoginScreen::setMessage(const std::optional<QString> &message) {
    message_->setText(message.value_or(QString()));
    messageRow_->setVisible(message.has_value());
}

void WindowsLoginScreen::submit() {
    // Return and the button both lead here, so this one test keeps a second sign-in from starting
    // during the first.
    if (busy_) return;
    run(mode_ == Mode::owner);
}

// Takes the mode as an argument and captures it by value, so the whole run uses the mode it was
// started with.
void WindowsLoginScreen::run(bool pairing) {
    // The checks before any request answer at once.
    const std::optional<QString> refused = pairing ? desktop_sign_in::checkPairingCode(code_->text())
                                                   : desktop_sign_in::checkStaffInput(mobile_->text(), pin_->text());
    if (refused) {
        // Returns before the busy flag is set, so the user can correct the input straight away.
        setMessage(refused);
        return;
    }
    // Set before the coroutine starts, so a further submit is refused from the first moment. The
    // old message goes too, as it belongs to the previous attempt.
    setBusy(true);
    setMessage(std::nullopt);
    widgets::start(this, QStringLiteral("Auth"), [this, pairing]() -> QCoro::Task<> {
        QPointer<WindowsLoginScreen> self(this);
        // Passed to the sign-in so that it can find out whether the screen still exists; it holds
        // the guarded pointer, not `this`.
        auto shown = [self] { return !self.isNull(); };
        state::ProviderContainer &container = navigator_.container();
        auto services = container.read(signInServicesProvider);
        // Named, not a temporary: GCC 12 may destroy a co_awaited temporary twice when it is ready at once.
        auto signingIn = widgets::bound(
            this, pairing ? desktop_sign_in::pair(container, services, code_->text(), shown)
                          : desktop_sign_in::staffLogin(container, services, mobile_->text(), pin_->text(), shown));
        const SignInOutcome outcome = co_await signingIn;
        if (outcome.route) {
            navigator_.go(*outcome.route);  // busy stays set while the screen is left
            co_return;
        }
        // Reached when the outcome has no route. The inputs are freed with their text intact, so
        // the user can try again.
        setBusy(false);
        setMessage(outcome.message);
    });
}

}  // namespace features::signin
