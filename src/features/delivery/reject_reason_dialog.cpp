/*
 * Builds a dialog that answers with one reason or none. The pick lives in two fields, a preset
 * text and a flag for the typed case; a tap on a chip changes them through choose(), and each
 * change there or in the text field ends in refresh(), which redraws the chips and the Reject
 * button from that state. Reject closes with the effective reason, Keep order closes without one.
 */
#include "features/delivery/reject_reason_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"
#include "features/delivery/accept_sheet_model.h"
#include "features/delivery/object_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::delivery {

RejectReasonDialog::RejectReasonDialog() : DialogRoute(QStringLiteral("Why reject this order?"), true) {
    setObjectName(names::kRejectDialog);
    setMaxWidth(480);
    QLabel *text = styledLabel(QStringLiteral("The customer sees this on their phone, so pick the closest reason. "
                                              "This cannot be undone."),
                               AppTypography::bodyMedium());
    text->setWordWrap(true);
    text->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(text);

    // One selectable chip per reason; wrapped so that every reason stays readable on a phone.
    auto *chips = new QWidget;
    auto *column = new QVBoxLayout(chips);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QStringList labels = rejectReasons();
    labels << kOtherReason;
    // The "other" label comes after the presets, so an index equal to the number of presets means
    // the typed reason; choose() relies on the same order.
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new Chip(labels[i]);
        chip->setObjectName(i < rejectReasons().size() ? names::rejectReason(i) : names::kRejectOther);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, i] { choose(i); });
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    body()->addWidget(chips);

    typed_ = new QLineEdit;
    typed_->setObjectName(names::kRejectText);
    typed_->setMaxLength(kMaxReasonLength);
    typed_->setPlaceholderText(QStringLiteral("Tell the customer why…"));
    typed_->setVisible(false);
    connect(typed_, &QLineEdit::textChanged, this, [this] { refresh(); });
    body()->addWidget(typed_);

    auto *keep = AppButton::outlined(QStringLiteral("Keep order"), [this] { close(); });
    keep->setObjectName(names::kRejectKeep);
    reject_ = AppButton::primary(QStringLiteral("Reject"), [this] {
        // Worked out from the same three values as in refresh(), so the button's enabled state and
        // the answer agree.
        const auto reason = effectiveReason(other_, selected_, typed_->text());
        if (reason) close(*reason);
    });
    reject_->setObjectName(names::kRejectConfirm);
    reject_->setColor(AppColors::error());
    body()->addLayout(actionRow({keep, reject_}));
    // Runs last because it uses both the text field and the Reject button; it sets the state
    // before any pick.
    refresh();
}

void RejectReasonDialog::choose(int index) {
    if (index < rejectReasons().size()) {
        other_ = false;
        selected_ = rejectReasons()[index];
    } else {
        other_ = true;
        selected_.reset();
        // Shown before it asks for focus, so that it can take it at once. Going back to a preset
        // only hides the field, and its text stays.
        typed_->setVisible(true);
        typed_->setFocus();
    }
    typed_->setVisible(other_);
    refresh();
}

// Sets every chip, as a checkable button toggles itself on a click: a second tap on the picked
// chip would otherwise leave it unchecked.
void RejectReasonDialog::refresh() {
    const QList<Chip *> chips = findChildren<Chip *>();
    for (Chip *chip : chips) {
        const bool isOther = chip->objectName() == names::kRejectOther;
        chip->setChecked(isOther ? other_ : (!other_ && selected_ == chip->label()));
    }
    reject_->setEnabled(effectiveReason(other_, selected_, typed_->text()).has_value());
    placeSurface();
}

QCoro::Task<std::optional<QString>> showRejectReasonDialog(QWidget *from) {
    return answerAs<QString>(from, new RejectReasonDialog);
}

}  // namespace features::delivery
