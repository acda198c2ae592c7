/*
 * Shows whether a void PIN exists, lets the user set, change or remove it, and edits the discount
 * limit that applies without it. The constructor builds the widgets once, and refresh() derives
 * their texts and enabled state from the settings record. User actions travel the other way: each
 * starts a task that writes through the settings notifier and leaves the PIN label and buttons
 * alone, so these change only when refresh() runs again.
 */
#include "features/settings/security_settings_screen.h"

#include "features/help/demo_help_button.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/security_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/void_pin_dialog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::settings {

SecuritySettingsScreen::SecuritySettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("security"));
    SettingsPage *page = installPage(this, QStringLiteral("Security"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("settings"), watcher_->container()));

    auto *card = new AppCard;
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    title_ = styledLabel(QStringLiteral("Void / Cancel PIN"), AppTypography::headingSmall());
    head->addWidget(title_, 1);
    stateLabel_ = styledLabel(QString(), AppTypography::label());
    stateLabel_->setObjectName(QStringLiteral("security.state"));
    head->addWidget(stateLabel_);
    column->addLayout(head);
    column->addWidget(helpText(QStringLiteral(
        "Required to void a bill or cancel a KOT order. Keeps staff from quietly cancelling paid orders — every void "
        "is PIN-gated, needs a reason, and is logged.")));

    auto *buttons = new QHBoxLayout;
    // The label stays empty here because refresh() picks "Set PIN" or "Change PIN" from the
    // record.
    setPin_ = AppButton::outlined(QString(), [this] { setVoidPin(); });
    setPin_->setObjectName(QStringLiteral("security.setPin"));
    removePin_ = AppButton::outlined(QStringLiteral("Remove"), [this] { removeVoidPin(); });
    removePin_->setObjectName(QStringLiteral("security.removePin"));
    removePin_->setColor(AppColors::error());
    buttons->addWidget(setPin_);
    buttons->addWidget(removePin_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(dividerLine());

    discountRow_ = new QWidget;
    auto *discountLine = new QHBoxLayout(discountRow_);
    discountLine->setContentsMargins(0, 0, 0, 0);
    discountLine->addWidget(styledLabel(QStringLiteral("Max discount without PIN"), AppTypography::bodyLarge()), 1);
    discount_ = new AppTextField(QString());
    discount_->setObjectName(QStringLiteral("security.maxDiscount"));
    discount_->setFixedWidth(110);
    discount_->field()->setAlignment(Qt::AlignCenter);
    discount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    discount_->setSuffix(styledLabel(QStringLiteral("%"), AppTypography::bodyMedium()));
    // The text follows the stored limit from elsewhere; clamping what was typed does not rewrite it.
    discountShown_ = FollowedText(discount_);
    discountShown_.follow(discountFieldText(watcher_->read(settingsProvider)->maxDiscountPercent));
    // textEdited fires only for the user's typing, not for setText(), so neither filling the field
    // from the record nor correcting it in discountEdited() starts another store.
    connect(discount_->field(), &QLineEdit::textEdited, this, [this](const QString &text) { discountEdited(text); });
    discountLine->addWidget(discount_);
    // refresh() casts this row's effect to QGraphicsOpacityEffect without a check, so the type
    // here must stay the same.
    discountRow_->setGraphicsEffect(new QGraphicsOpacityEffect(discountRow_));
    column->addWidget(discountRow_);
    column->addWidget(helpText(QStringLiteral("Cashier discounts above this % of the subtotal ask for the Void PIN.")));

    page->column()->addWidget(card);
    page->column()->addStretch(1);
    // Comes last because refresh() uses the labels, buttons, field and opacity effect made above.
    watcher_->rebuild();
}

void SecuritySettingsScreen::refresh() {
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);
    discountShown_.follow(discountFieldText(settings->maxDiscountPercent));
    const bool set = voidPinIsSet(*settings);
    stateLabel_->setText(set ? QStringLiteral("SET") : QStringLiteral("NOT SET"));
    stateLabel_->setProperty("tone", set ? QStringLiteral("accent") : QStringLiteral("warning"));
    // Qt does not reapply style sheet rules when a dynamic property changes, so the new tone shows
    // only after a repolish.
    repolish(stateLabel_);
    setPin_->setText(set ? QStringLiteral("Change PIN") : QStringLiteral("Set PIN"));
    removePin_->setVisible(set);
    // Without a PIN there is nothing to ask for above the limit, so the field is locked and its
    // row dimmed; the stored limit keeps showing.
    discount_->setEnabled(set);
    static_cast<QGraphicsOpacityEffect *>(discountRow_->graphicsEffect())->setOpacity(set ? 1.0 : 0.45);
}

// Runs on each edit and stores at once, with no save button: typed "12.55" is cut to "12.5" in the
// field and 12.5 goes to the notifier.
void SecuritySettingsScreen::discountEdited(const QString &typed) {
    const QString kept = filterDiscountText(typed);
    // setText() moves the cursor to the end, so it is called only when the filter dropped
    // something; otherwise the cursor would jump while editing in the middle.
    if (kept != typed) discount_->field()->setText(kept);
    const std::optional<double> percent = discountFromText(kept);
    // An empty field or a lone "." is a number still being typed; the stored limit stays as it is.
    if (!percent) return;
    // A refused store is not reported here; the notifier logs it.
    widgets::start(this, QStringLiteral("Settings"), [this, value = *percent]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).setMaxDiscountPercent(value);
        // The call above has already run up to its first suspension, as QCoro tasks start at once.
        // Reading the record here, before the await, gives discountShown_ the limit as the
        // notifier left it, not as typed.
        discountShown_.stored(discountFieldText(watcher_->read(settingsProvider)->maxDiscountPercent));
        (void)co_await widgets::bound(this, std::move(storing));  // the notifier logs a failure
    });
}

void SecuritySettingsScreen::setVoidPin() {
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        auto asking = VoidPinDialog::ask(this);
        const std::optional<QString> pin = co_await widgets::bound(this, std::move(asking));
        if (!pin) co_return;
        auto storing = watcher_->notifier(settingsProvider).setVoidPin(*pin);
        const bool saved = (co_await widgets::bound(this, std::move(storing))).ok();
        showToast(this, saved ? QStringLiteral("Void PIN saved") : QStringLiteral("Could not save PIN"), saved);
    });
}

void SecuritySettingsScreen::removeVoidPin() {
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        // Kept in the coroutine's frame, so it outlives the wait for the dialog's answer.
        const ConfirmText question{
            .title = QStringLiteral("Remove Void PIN?"),
            .message = QStringLiteral("Without a PIN, anyone on this terminal can void bills and cancel orders with "
                                      "just a reason. Remove it?"),
            .confirmLabel = QStringLiteral("Remove"),
            .cancelLabel = QStringLiteral("Keep"),
            .destructive = true,
        };
        auto asking = showConfirmDialog(this, question);
        if (!co_await widgets::bound(this, std::move(asking))) co_return;
        // Removal goes through the same notifier call as saving, with none in place of a PIN.
        auto storing = watcher_->notifier(settingsProvider).setVoidPin(std::nullopt);
        const bool saved = (co_await widgets::bound(this, std::move(storing))).ok();
        showToast(this, saved ? QStringLiteral("Void PIN removed") : QStringLiteral("Could not remove PIN"), saved);
    });
}

}  // namespace features::settings
