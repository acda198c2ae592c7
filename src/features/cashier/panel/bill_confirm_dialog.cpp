/*
 * Builds the bill confirmation dialog and turns the way it was closed into a BillConfirmChoice.
 * Each button closes the dialog with its choice as an int, and choiceOf() waits for that value and
 * casts it back. The two casts must stay a matching pair.
 */
#include "features/cashier/panel/bill_confirm_dialog.h"

#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/cashier/panel/object_names.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// The tone goes into a dynamic property that a style sheet can select on; an empty tone leaves the
// property unset.
QLabel *line(const QString &text, const QString &name, const QString &tone) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

QCoro::Task<BillConfirmChoice> choiceOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    // Dismissed outside the buttons: no value, which bills nothing.
    co_return answer.isValid() ? static_cast<BillConfirmChoice>(answer.toInt()) : BillConfirmChoice::cancel;
}

}  // namespace

BillConfirmDialog::BillConfirmDialog(const BillConfirmLines &lines, QWidget *parent)
    : DialogRoute(QStringLiteral("Confirm Bill"), true, parent) {
    setObjectName(names::kConfirmBill);
    body()->addWidget(line(lines.total, names::kConfirmTotal, QStringLiteral("accent")));
    if (lines.discount)
        body()->addWidget(line(*lines.discount, names::kConfirmDiscount, QStringLiteral("warning")));
    body()->addWidget(line(lines.payment, names::kConfirmPayment, {}));
    body()->addWidget(line(lines.type, names::kConfirmType, {}));

    // Builds one click handler per choice. The choice is captured by value because the handler
    // runs long after the constructor has returned.
    const auto choose = [this](BillConfirmChoice choice) {
        return [this, choice] { close(static_cast<int>(choice)); };
    };
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), choose(BillConfirmChoice::cancel));
    cancel->setObjectName(names::kConfirmCancel);
    auto *saveOnly = new AppButton(QStringLiteral("Save only"), choose(BillConfirmChoice::saveOnly));
    saveOnly->setObjectName(names::kConfirmSaveOnly);
    auto *print = AppButton::primary(QStringLiteral("Print & Save"), choose(BillConfirmChoice::printAndSave));
    print->setObjectName(names::kConfirmPrintAndSave);
    body()->addSpacing(4);
    body()->addLayout(actionRow({cancel, saveOnly, print}));
}

// This is a plain function, not a coroutine: `from` and `lines` are used up before the waiting
// starts, and only the dialog pointer goes into choiceOf(). The labels hold their own copies of
// the texts.
QCoro::Task<BillConfirmChoice> showBillConfirmDialog(QWidget *from, BillConfirmLines lines) {
    auto *dialog = new BillConfirmDialog(lines);
    OverlayHost::of(from)->push(dialog);
    return choiceOf(dialog);
}

}  // namespace features::cashier
