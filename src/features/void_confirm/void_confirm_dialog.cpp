/*
 * Asks for a reason, and for the void PIN where one is required, before a bill or order is voided.
 * showVoidConfirm gathers the setup from the providers and opens the dialog; confirm() passes the
 * form to voidConfirmStep, which gives an error to show, a reason to close with, or a PIN to check
 * first. The dialog closes with a map, which resultOf turns back into a typed result. While a
 * check runs, `busy_` holds off further presses.
 */
#include "features/void_confirm/void_confirm_dialog.h"

#include "features/auth/auth_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/void_confirm/object_names.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace features::void_confirm {

namespace names = object_names;

// pinRequired_ is worked out from setup_, not from the moved-from parameter, so setup_ must stay
// declared before it. The answer is fixed for the dialog's life and decides whether a PIN field is
// made.
VoidConfirmDialog::VoidConfirmDialog(VoidConfirmSetup setup, QWidget *parent)
    : DialogRoute(QString(), false, parent),
      setup_(std::move(setup)),
      pinRequired_(VoidPin::isRequired(setup_.storedHash)) {
    setObjectName(names::dialog);
    setMaxWidth(420);
    // Filled in here so that confirm() can call the check without testing for an empty function.
    if (!setup_.check)
        setup_.check = [](std::optional<QString> hash, QString pin) { return VoidPin::verify(std::move(hash), std::move(pin)); };

    body()->addWidget(iconTitle(LineIcon::shield, AppColors::error(), setup_.title, names::title));
    QLabel *explanation = styledLabel(voidExplanation(pinRequired_), AppTypography::bodySmall());
    explanation->setObjectName(names::explanation);
    explanation->setWordWrap(true);
    explanation->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(explanation);
    if (setup_.warning) {
        QLabel *warning = styledLabel(*setup_.warning, AppTypography::bodyMedium());
        warning->setObjectName(names::warning);
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppColors::error().name()));
        body()->addWidget(warning);
    }

    body()->addWidget(styledLabel(QStringLiteral("Reason"), AppTypography::label()));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips);
    flow->setContentsMargins(0, 0, 0, 0);
    reasons_ = new QButtonGroup(this);
    reasons_->setExclusive(true);
    for (int i = 0; i < voidReasons().size(); ++i) {
        auto *chip = new Chip(voidReasons().at(i));
        chip->setObjectName(names::reasonPrefix + QString::number(i));
        // The button's id is the reason's index, so selectReason and checkedId() can use it in
        // voidReasons() directly.
        reasons_->addButton(chip, i);
        flow->addWidget(chip);
    }
    connect(reasons_, &QButtonGroup::idClicked, this, [this](int id) { selectReason(id); });
    body()->addWidget(chips);

    otherReason_ = new AppTextField(QString(), QStringLiteral("Type the reason"));
    otherReason_->setObjectName(names::otherReason);
    otherReason_->setVisible(false);
    // Editing the text withdraws the last error, which may no longer hold.
    connect(otherReason_, &AppTextField::textChanged, this, [this] { showError(QString()); });
    body()->addWidget(otherReason_);

    // Without a required PIN, pin_ stays null, and code that reads it must test for that.
    if (pinRequired_) {
        pin_ = new AppTextField(QStringLiteral("Void PIN"), QStringLiteral("• • • •"));
        pin_->setObjectName(names::pin);
        pin_->setInputFilter(new DigitsOnlyValidator(6));
        pin_->setObscured(true);
        pin_->setKeyboardType(Qt::ImhDigitsOnly);
        connect(pin_, &AppTextField::textChanged, this, [this] { showError(QString()); });
        body()->addWidget(pin_);
    }

    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setObjectName(names::error);
    error_->setWordWrap(true);
    error_->setProperty("tone", QStringLiteral("error"));
    error_->setVisible(false);
    body()->addWidget(error_);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Closing without an answer is what resultOf reports as none.
    auto *keep = AppButton::outlined(QStringLiteral("Keep"), [this] { close(); });
    keep->setObjectName(names::keep);
    keep->setFillWidth();
    confirm_ = AppButton::primary(setup_.confirmLabel, [this] { confirm(); });
    confirm_->setObjectName(names::confirm);
    confirm_->setColor(AppColors::error());
    confirm_->setFillWidth();
    actions->addWidget(keep, 1);
    actions->addWidget(confirm_, 1);
    body()->addSpacing(4);
    body()->addLayout(actions);
}

// Text typed for "Other" is kept when another reason is picked; voidConfirmStep ignores it unless
// "Other" is the choice.
void VoidConfirmDialog::selectReason(int index) {
    const bool other = index == otherReasonIndex();
    otherReason_->setVisible(other);
    if (other) otherReason_->field()->setFocus();
    showError(QString());
    placeSurface();
}

// An empty text hides the label so that it takes no room. The surface is placed again because its
// height can change either way.
void VoidConfirmDialog::showError(const QString &error) {
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
    placeSurface();
}

void VoidConfirmDialog::confirm() {
    if (busy_) return;
    // checkedId() is -1 while nothing is picked, which the form carries as none.
    const int checked = reasons_->checkedId();
    const VoidConfirmForm form{checked < 0 ? std::nullopt : std::optional<int>(checked), otherReason_->text(),
                               pin_ ? pin_->text() : QString()};
    const VoidConfirmStep step = voidConfirmStep(form, pinRequired_);
    if (!step.error.isEmpty()) {
        showError(step.error);
        return;
    }
    const QVariantMap answer{{QStringLiteral("reason"), step.reason}, {QStringLiteral("confirmedBy"), setup_.actor}};
    // With no PIN to check, the dialog closes at once, without the busy state.
    if (!step.pin) {
        haptics::mediumImpact();
        close(answer);
        return;
    }
    // Set before the task starts, so a second press during the check returns at the top and cannot
    // start another.
    busy_ = true;
    confirm_->setLoading(true);
    showError(QString());
    // `answer` and the PIN are captured by value, since confirm() returns while the check may
    // still be waiting. The void therefore records the reason as it was when the button was
    // pressed, even if another chip is picked meanwhile.
    widgets::start(this, QStringLiteral("voidConfirm"), [this, answer, pin = *step.pin]() -> QCoro::Task<> {
        const VoidPinState state = co_await widgets::bound(this, setup_.check(setup_.storedHash, pin));
        busy_ = false;
        confirm_->setLoading(false);
        const QString error = pinCheckError(state);
        if (!error.isEmpty()) {
            // The field is emptied before the error is shown: its textChanged handler clears the
            // error, so the other order could wipe "Wrong PIN" at once.
            if (pinCheckClearsPin(state)) pin_->setText(QString());
            showError(error);
            co_return;
        }
        haptics::mediumImpact();
        close(answer);
    });
}

// The dialog is made without a parent and handed to the overlay host of `from`; the returned
// pointer lets the caller await the result or reach the widgets.
VoidConfirmDialog *VoidConfirmDialog::open(QWidget *from, VoidConfirmSetup setup) {
    auto *dialog = new VoidConfirmDialog(std::move(setup));
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// An invalid QVariant converts to an empty map, so a dialog closed without an answer gives none.
std::optional<VoidConfirmResult> VoidConfirmDialog::resultOf(const QVariant &answer) {
    const QVariantMap map = answer.toMap();
    if (map.isEmpty()) return std::nullopt;
    return VoidConfirmResult{map.value(QStringLiteral("reason")).toString(),
                             map.value(QStringLiteral("confirmedBy")).toString()};
}

namespace {

QCoro::Task<std::optional<VoidConfirmResult>> answerOf(VoidConfirmDialog *dialog) {
    const QVariant answer = co_await dialog->result();
    co_return VoidConfirmDialog::resultOf(answer);
}

}  // namespace

// A plain function rather than a coroutine: the providers are read and the dialog is opened before
// it returns, and only answerOf waits. The references to the container and settings are thus not
// held while the user decides.
QCoro::Task<std::optional<VoidConfirmResult>> showVoidConfirm(QWidget *from, state::ProviderContainer &container,
                                                              QString confirmLabel, QString title,
                                                              std::optional<QString> warning) {
    // Settings that are not there give a hash of none, which means "not known" and still asks for
    // a PIN; an empty hash is the one that means no PIN.
    const auto &settings = container.read(settingsProvider);
    VoidConfirmSetup setup{std::move(title),
                           std::move(confirmLabel),
                           settings ? settings->voidPinHash : std::nullopt,
                           voidActorOf(container.read(authProvider)),
                           std::move(warning),
                           container.read(voidPinCheckProvider)};
    return answerOf(VoidConfirmDialog::open(from, std::move(setup)));
}

}  // namespace features::void_confirm
