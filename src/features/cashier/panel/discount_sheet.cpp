/*
 * Shows the bill discount sheet and the PIN prompt that can stand between it and the cart. Input
 * goes into a DiscountSheetModel, and refresh() paints the chips, value field, preview and error
 * back from it, so the model holds the truth and the widgets follow. The cart is written in two
 * places: REMOVE clears the discount, and apply() sets it after the model's check and, where
 * needed, an accepted PIN. Both the prompt and apply() use a flag to ignore a second start while a
 * coroutine is still waiting.
 */
#include "features/cashier/panel/discount_sheet.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_style.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::cashier {

// ---- void PIN prompt --------------------------------------------------------------------------

VoidPinPrompt::VoidPinPrompt(VoidPinCheck check, std::optional<QString> storedHash, const QString &message,
                             QWidget *parent)
    : DialogRoute(QStringLiteral("Void PIN needed"), true, parent),
      check_(std::move(check)),
      storedHash_(std::move(storedHash)) {
    setObjectName(names::kVoidPinPrompt);
    setMaxWidth(360);
    QLabel *text = styledLabel(message, AppTypography::bodyMedium());
    text->setWordWrap(true);
    body()->addWidget(text);
    pin_ = new AppTextField(QString(), QStringLiteral("Void PIN"));
    pin_->setObjectName(names::kVoidPinField);
    pin_->setObscured(true);
    // The length limit of six is set here and again on the line edit below, so a longer PIN needs
    // both changed.
    pin_->setInputFilter(new DigitsOnlyValidator(6));
    pin_->setKeyboardType(Qt::ImhDigitsOnly);
    pin_->setAutofocus(true);
    pin_->field()->setMaxLength(6);
    body()->addWidget(pin_);
    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setObjectName(names::kVoidPinError);
    error_->setWordWrap(true);
    error_->setProperty("tone", QStringLiteral("error"));
    // Hidden until a check fails, so the dialog opens without an empty gap below the field.
    error_->hide();
    body()->addWidget(error_);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(false); });
    cancel->setObjectName(names::kVoidPinCancel);
    auto *confirmButton = AppButton::primary(QStringLiteral("Confirm"), [this] { confirm(); });
    confirmButton->setObjectName(names::kVoidPinConfirm);
    body()->addLayout(actionRow({cancel, confirmButton}));
    // Enter takes the same path as the Confirm button, which is one reason confirm() has to guard
    // against a second call.
    connect(pin_->field(), &QLineEdit::returnPressed, this, [this] { confirm(); });
}

VoidPinPrompt *VoidPinPrompt::open(QWidget *from, VoidPinCheck check, std::optional<QString> storedHash,
                                   const QString &message) {
    auto *prompt = new VoidPinPrompt(std::move(check), std::move(storedHash), message);
    OverlayHost::of(from)->push(prompt);
    return prompt;
}

void VoidPinPrompt::confirm() {
    // A check may still be waiting for its answer, and a second press must not start another one
    // beside it.
    if (checking_) return;
    checking_ = true;
    widgets::start(this, QStringLiteral("VoidPin"), [this]() -> QCoro::Task<> {
        auto checking = check_(storedHash_, pin_->text().trimmed());
        const VoidPinState result = co_await widgets::bound(this, std::move(checking));
        // Cleared before the result is looked at, so that after a wrong PIN or a failed check the
        // user can try again in the same prompt.
        checking_ = false;
        // A prompt closed meanwhile takes no answer.
        if (isFinished()) co_return;
        switch (result) {
            case VoidPinState::ok:
            // With no PIN configured there is nothing to compare against, so the prompt accepts
            // whatever was typed, even an empty field.
            case VoidPinState::notConfigured:
                close(true);
                co_return;
            case VoidPinState::wrong:
                error_->setText(QStringLiteral("Wrong PIN"));
                // A wrong PIN is wiped for a fresh entry. The unavailable case below keeps the
                // typed digits, since they were never judged and can be sent again.
                pin_->setText(QString());
                break;
            case VoidPinState::unavailable:
                error_->setText(QStringLiteral(
                    "Could not check the Void PIN. Connect to the internet and try again, or ask the owner."));
                break;
        }
        error_->show();
        // Runs after the label is shown, because the error text changes the height the dialog's
        // content needs.
        placeSurface();
    });
}

namespace {
QCoro::Task<bool> acceptedBy(VoidPinPrompt *prompt) {
    // An invalid QVariant converts to false, so a prompt closed without a value counts as not
    // accepted.
    const QVariant answer = co_await prompt->result();
    co_return answer.toBool();
}
}  // namespace

QCoro::Task<bool> askVoidPin(QWidget *from, VoidPinCheck check, std::optional<QString> storedHash, QString message) {
    return acceptedBy(VoidPinPrompt::open(from, std::move(check), std::move(storedHash), message));
}

// ---- discount sheet ---------------------------------------------------------------------------

DiscountSheet::DiscountSheet(state::ProviderContainer &container, DiscountSheetModel model, QWidget *parent)
    : QWidget(parent), container_(container), model_(std::move(model)) {
    setObjectName(names::kDiscountSheet);
    panel_style::useStyle(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 16);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(Icon::label(Icon::localOffer, AppColors::textPrimary(), 22, this));
    header->addWidget(styledLabel(QStringLiteral("Bill Discount"), AppTypography::headingSmall(), this));
    header->addStretch(1);
    auto *subtotal = styledLabel(QStringLiteral("Subtotal ") + panel_style::money(model_.subtotal()),
                                 AppTypography::bodyMedium(), this);
    subtotal->setProperty("tone", QStringLiteral("secondary"));
    header->addWidget(subtotal);
    layout->addLayout(header);

    auto *quick = new QHBoxLayout;
    // refresh() works out each button's percentage from its position as 5 * (i + 1), so index 2
    // stands for 15. Changing these values or their order means changing that formula too.
    for (int n : {5, 10, 15, 20}) {
        auto *button = new QPushButton(QStringLiteral("%1%").arg(n), this);
        button->setObjectName(names::discountPercent(n));
        quick->addWidget(button, 1);
        quick_.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, n] {
            haptics::lightImpact();
            model_.pickPercent(n);
            refresh();
        });
    }
    layout->addLayout(quick);

    auto *valueRow = new QHBoxLayout;
    percent_ = new QPushButton(QStringLiteral("%"), this);
    percent_->setObjectName(names::kDiscountKindPercent);
    flat_ = new QPushButton(container_.read(regionProvider)->currencySymbol.trimmed(), this);
    flat_->setObjectName(names::kDiscountKindFlat);
    for (QPushButton *side : {percent_, flat_}) side->setMinimumWidth(56);
    connect(percent_, &QPushButton::clicked, this, [this] {
        haptics::selectionClick();
        model_.setKind(QStringLiteral("percent"));
        refresh();
    });
    connect(flat_, &QPushButton::clicked, this, [this] {
        haptics::selectionClick();
        model_.setKind(QStringLiteral("flat"));
        refresh();
    });
    value_ = new AppTextField(QString(), QString(), this);
    value_->setObjectName(names::kDiscountValue);
    value_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    value_->setText(model_.valueText());
    // A new discount starts with the cursor in the value field; an existing one opens without
    // taking focus, so its value can be looked at first.
    value_->setAutofocus(!model_.hadDiscount());
    connect(value_, &AppTextField::textChanged, this, [this](const QString &text) {
        model_.setValueText(text);
        // The model may shorten what was typed: "12.345" is stored as "12.34". The field is then
        // rewritten from the model, with its signals blocked so that the correction does not run
        // this handler again.
        if (model_.valueText() != text) {
            const QSignalBlocker quiet(value_);
            value_->setText(model_.valueText());
        }
        refresh();
    });
    valueRow->addWidget(percent_);
    valueRow->addWidget(flat_);
    valueRow->addWidget(value_, 1);
    layout->addLayout(valueRow);

    reason_ = new AppTextField(QString(), QStringLiteral("Reason (optional) — e.g. Regular customer"), this);
    reason_->setObjectName(names::kDiscountReason);
    // Matches the cut to 40 characters in the model's setReason(), so the field never shows text
    // that the model would drop.
    reason_->field()->setMaxLength(40);
    reason_->setText(model_.reason());
    // No refresh() here: the reason affects neither the chips nor the preview nor the error.
    connect(reason_, &AppTextField::textChanged, this, [this](const QString &text) { model_.setReason(text); });
    layout->addWidget(reason_);

    preview_ = styledLabel(QString(), AppTypography::bodyMedium(), this);
    preview_->setObjectName(names::kDiscountPreview);
    layout->addWidget(preview_);
    error_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    error_->setObjectName(names::kDiscountError);
    error_->setProperty("tone", QStringLiteral("error"));
    error_->setWordWrap(true);
    layout->addWidget(error_);

    auto *buttons = new QHBoxLayout;
    // Decided once, from the cart as it was when the sheet was built. The button is not added or
    // removed later.
    if (model_.hadDiscount()) {
        auto *remove = AppButton::outlined(QStringLiteral("REMOVE"), [this] {
            container_.notifier(currentOrderProvider).clearDiscount();
            if (Route *sheet = Route::of(this)) sheet->close();
        });
        remove->setObjectName(names::kDiscountRemove);
        remove->setColor(AppColors::error());
        buttons->addWidget(remove, 1);
    }
    auto *applyButton = AppButton::primary(QStringLiteral("APPLY DISCOUNT"), [this] { apply(); });
    applyButton->setObjectName(names::kDiscountApply);
    buttons->addWidget(applyButton, 2);
    layout->addLayout(buttons);
    // Has to come last, since refresh() touches the chips, the value field, the preview and the
    // error label, which must all exist by then.
    refresh();
}

// Paints everything that depends on the model. It runs after each change of kind or value and
// after check(), which may have set or left an error.
void DiscountSheet::refresh() {
    const bool percent = model_.kind() == QStringLiteral("percent");
    for (std::size_t i = 0; i < quick_.size(); ++i)
        panel_style::chipLook(quick_[i], panel_style::Ink::accent, model_.quickHighlighted(5 * int(i + 1)));
    panel_style::chipLook(percent_, panel_style::Ink::accent, percent);
    panel_style::chipLook(flat_, panel_style::Ink::accent, !percent);
    value_->field()->setPlaceholderText(percent ? QStringLiteral("e.g. 10") : QStringLiteral("e.g. 50"));
    // Needed for the quick chips, which change the model's text without going through the field.
    // Equal text is left alone, so ordinary typing is not disturbed.
    if (value_->text() != model_.valueText()) {
        const QSignalBlocker quiet(value_);
        value_->setText(model_.valueText());
    }
    preview_->setText(model_.preview());
    preview_->setVisible(!model_.preview().isEmpty());
    error_->setText(model_.error());
    error_->setVisible(!model_.error().isEmpty());
}

// Checks the input, asks for the PIN if the model demands it, then writes the discount to the cart
// and closes the sheet. A refusal or a declined PIN leaves the cart as it was and the sheet open.
void DiscountSheet::apply() {
    if (applying_) return;
    const DiscountSheetModel::Check check = model_.check();
    // check() stores its refusal text in the model, and this call is what makes it visible. It
    // must therefore come before the early return.
    refresh();
    if (check == DiscountSheetModel::Check::refused) return;
    applying_ = true;
    widgets::start(this, QStringLiteral("Cashier"), [this, check]() -> QCoro::Task<> {
        if (check == DiscountSheetModel::Check::needsPin) {
            auto asking =
                askVoidPin(this, container_.read(void_confirm::voidPinCheckProvider), model_.storedHash(), model_.pinMessage());
            const bool accepted = co_await widgets::bound(this, std::move(asking));
            // Reset before the accepted test, so that cancelling the prompt leaves APPLY DISCOUNT
            // working for another try.
            applying_ = false;
            if (!accepted) co_return;
        }
        applying_ = false;
        container_.notifier(currentOrderProvider).setDiscount(model_.reason(), model_.kind(), model_.parsedValue());
        haptics::mediumImpact();
        // The sheet may have been closed while the prompt was waiting, so a finished route is not
        // closed a second time.
        if (Route *sheet = Route::of(this); sheet && !sheet->isFinished()) sheet->close();
    });
}

// Gathers what the model needs and opens the sheet. The model keeps its own copies of the settings
// and zone, so a change to either while the sheet is open does not reach it.
void openDiscountSheet(QWidget *from, state::ProviderContainer &container, double subtotal) {
    const CurrentOrder &cart = container.read(currentOrderProvider);
    std::optional<Zone> zone;
    // A cart without a table, or with a number below 1, has no zone to look up. The zone then
    // stays empty, as it does for a table missing from the map, and totalAfter() adds no zone
    // charge.
    if (cart.tableNumber && *cart.tableNumber >= 1) {
        const auto &zones = container.read(features::waiter::tableNumberToZoneProvider);
        if (auto it = zones.constFind(*cart.tableNumber); it != zones.cend()) zone = it.value();
    }
    auto *sheet =
        new DiscountSheet(container, DiscountSheetModel(cart, *container.read(settingsProvider), zone, subtotal));
    openBottomSheet(from, sheet, SheetOptions{.heightShare = 0.62});
}

}  // namespace features::cashier
