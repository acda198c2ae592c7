/*
 * Asks for one charge in a dialog and returns it to the awaiting caller. ask opens the dialog and
 * suspends, while the form keeps the chosen basis in basis_ and showBasis derives the value
 * field's label, its suffix and the help text from it. submit runs the texts through checkCharge
 * and closes only with a charge that passed, packed as text in a QVariant, which ask decodes
 * again. Closing without a value comes back as an empty optional.
 */
#include "features/channels/charge_dialog.h"

#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/text_style.h"
#include "features/channels/channels_model.h"
#include "features/channels/object_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::channels {

namespace {
constexpr int kContentWidth = 340;
}

ChargeDialog::ChargeDialog(QString channel, const std::optional<ChannelCharge> &existing, QString currencyCode)
    : DialogRoute(existing ? QStringLiteral("Edit charge") : QStringLiteral("Add charge"), true),
      channel_(std::move(channel)), currencyCode_(std::move(currencyCode)),
      basis_(existing ? existing->basis : ChargeBasis::percentOfGross) {
    setObjectName(names::kChargeDialog);
    setMaxWidth(kContentWidth + 48);
    name_ = new AppTextField(QStringLiteral("Name on their statement"), QStringLiteral("e.g. Marketing fee"));
    name_->setObjectName(names::kChargeName);
    name_->field()->setMaxLength(32);
    name_->setAutofocus(true);
    name_->setText(existing ? existing->name : QString());
    // Connected after the prefill above: error_ has no label behind it until further down the
    // constructor, so this handler must not run before then. The value field below keeps the same
    // order.
    connect(name_, &AppTextField::textChanged, this, [this] { error_->clear(); });
    body()->addWidget(name_);

    QLabel *how = styledLabel(QStringLiteral("How it is charged"), AppTypography::label());
    how->setProperty("tone", QStringLiteral("muted"));
    body()->addWidget(how);
    bases_ = new widgets::ChipWrap(chargeBasisLabels());
    bases_->setObjectName(names::kChargeBasis);
    for (int i = 0; i < bases_->count(); ++i) bases_->chip(i)->setObjectName(names::chargeBasisChip(i));
    // The chip index is cast straight to ChargeBasis and showBasis casts it back, so the order of
    // chargeBasisChips' labels must match the enum's values: index 2, for instance, is the
    // per-order basis.
    connect(bases_, &widgets::ChipWrap::selected, this, [this](int index) { chooseBasis(static_cast<ChargeBasis>(index)); });
    body()->addWidget(bases_);

    value_ = new AppTextField(QString());
    value_->setObjectName(names::kChargeValue);
    value_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(kChargeValuePattern)));
    value_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    value_->setText(chargeValueText(existing));
    suffix_ = styledLabel(QString(), AppTypography::bodyMedium());
    suffix_->setProperty("tone", QStringLiteral("muted"));
    value_->setSuffix(suffix_);
    connect(value_, &AppTextField::textChanged, this, [this] { error_->clear(); });
    connect(value_->field(), &QLineEdit::returnPressed, this, [this] { submit(); });
    body()->addWidget(value_);
    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setProperty("tone", QStringLiteral("error"));
    body()->addWidget(error_);
    help_ = styledLabel(QString(), AppTypography::bodySmall());
    help_->setProperty("tone", QStringLiteral("muted"));
    help_->setWordWrap(true);
    body()->addWidget(help_);

    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kChargeCancel);
    AppButton *save = AppButton::primary(QStringLiteral("Save"), [this] { submit(); });
    save->setObjectName(names::kChargeSave);
    body()->addLayout(actionRow({cancel, save}));
    // The label, suffix and help text were created empty. This fills them for the starting basis,
    // so it has to come after all the widgets it writes to.
    showBasis();
}

void ChargeDialog::chooseBasis(ChargeBasis basis) {
    // Asked before basis_ is overwritten, because the decision to drop the typed value needs both
    // the old and the new basis.
    if (basisChangeClearsValue(basis_, basis)) value_->setText(QString());
    basis_ = basis;
    error_->clear();
    showBasis();
}

void ChargeDialog::showBasis() {
    bases_->setSelectedIndex(static_cast<int>(basis_));
    const bool percent = isPercentBasis(basis_);
    value_->setLabel(percent ? QStringLiteral("Percentage") : QStringLiteral("Amount"));
    suffix_->setText(percent ? QStringLiteral("%") : currencyCode_);
    help_->setText(chargeBasisHelp(basis_));
}

void ChargeDialog::submit() {
    const ChargeCheck check = checkCharge(channel_, name_->text(), value_->text(), basis_);
    // Without a charge the dialog stays open with the typed texts untouched and shows the reason;
    // the next edit of either field or a change of basis clears it.
    if (!check.charge) {
        error_->setText(check.error);
        return;
    }
    close(QVariant(check.charge->encode()));
}

QCoro::Task<std::optional<ChannelCharge>> ChargeDialog::ask(QWidget *from, QString channel,
                                                            std::optional<ChannelCharge> existing,
                                                            QString currencyCode) {
    auto asking = answerOf(from, new ChargeDialog(std::move(channel), existing, std::move(currencyCode)));
    const QVariant value = co_await std::move(asking);
    // An invalid QVariant means the dialog closed without an answer, which must be told apart here
    // before the text is decoded as a charge.
    if (!value.isValid()) co_return std::nullopt;
    co_return ChannelCharge::decode(value.toString());
}

}  // namespace features::channels
