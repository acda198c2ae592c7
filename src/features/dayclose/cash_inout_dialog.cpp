/*
 * Asks for an amount and a reason and records them as a cash movement of one shift. Save checks
 * the amount, locks the buttons and starts a task that writes through the cash session service;
 * the dialog then closes and the outcome is shown on the calling widget. The open function returns
 * the dialog itself, and the show function a task that ends when the dialog has closed.
 */
#include "features/dayclose/cash_inout_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/cash_inout_model.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/screen_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::dayclose {

CashInOutDialog::CashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn, QString sessionId)
    : DialogRoute(QString(), true),
      caller_(caller),
      container_(&container),
      cashIn_(cashIn),
      sessionId_(std::move(sessionId)) {
    setObjectName(names::kCashInOut);
    const QString title = cashInOutTitle(cashIn);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(Icon::label(cashIn ? Icon::southWest : Icon::northEast,
                                    cashIn ? AppColors::neonGreen() : AppColors::warning(), 26));
    titleRow->addWidget(styledLabel(title, AppTypography::headingSmall()), 1);
    body()->addLayout(titleRow);

    amount_ = new AppTextField(QStringLiteral("Amount"), QStringLiteral("0"));
    amount_->setObjectName(names::kCashInOutAmount);
    // Limits typing to digits and dots, which rules out a minus sign but still lets "1.2.3" or a
    // lone "." through; the validator below turns those down.
    amount_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*"))));
    amount_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    amount_->setAutofocus(true);
    amount_->setValidator(
        [](const QString &text) { return parseMovementAmount(text) ? QString() : kInvalidAmountText; });
    body()->addWidget(amount_);

    reason_ = new AppTextField(QStringLiteral("Reason"), cashInOutReasonHint(cashIn));
    reason_->setObjectName(names::kCashInOutReason);
    body()->addWidget(reason_);

    cancel_ = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel_->setObjectName(names::kCashInOutCancel);
    save_ = AppButton::primary(title, [this] { save(); });
    save_->setObjectName(names::kCashInOutSave);
    body()->addSpacing(4);
    body()->addLayout(actionRow({cancel_, save_}));
}

void CashInOutDialog::save() {
    // A second call while a write is under way would record the same movement twice.
    if (saving_) return;
    if (!amount_->validate()) {
        placeSurface();  // room for the message under the field
        return;
    }
    // Dereferenced without a test because validate() has just passed with the same parser on the
    // same text.
    const double amount = *parseMovementAmount(amount_->text());
    // The time is fixed here, before the write starts, so a slow write does not shift it.
    const CashMovement movement = cashMovement(cashIn_, amount, reason_->text(), DateTime::now());
    saving_ = true;
    cancel_->setEnabled(false);
    save_->setEnabled(false);
    save_->setLoading(true);
    // Saving stays set: the dialog closes after every attempt that reached the write. Dismissed
    // meanwhile, the write goes on and nothing is said.
    widgets::start(this, QStringLiteral("CashInOut"), [this, movement]() -> QCoro::Task<> {
        auto recording = container_->read(cashSessionServiceProvider).recordMovement(sessionId_, cashIn_, movement);
        const utils::Result<> recorded = co_await widgets::bound(this, std::move(recording));
        // If the dialog was dismissed during the write there is nothing left to close, and a
        // second close() must not follow.
        if (isFinished()) co_return;
        // The caller and the text are copied into locals before close(), so that no member of the
        // dialog is read after it. The QPointer turns null if the caller is destroyed meanwhile.
        const QPointer<QWidget> caller = caller_;
        const QString text = recorded ? movementResultText(cashIn_, true) : recorded.message();
        close();
        showScreenMessage(caller, text);
    });
}

CashInOutDialog *openCashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn,
                                     const QString &sessionId) {
    auto *dialog = new CashInOutDialog(caller, container, cashIn, sessionId);
    OverlayHost::of(caller)->push(dialog);
    return dialog;
}

namespace {
// The pointer is taken by value so that the coroutine frame owns its copy. A dialog that is
// already gone ends the task at once.
QCoro::Task<> closingOf(QPointer<CashInOutDialog> dialog) {
    if (!dialog) co_return;
    RouteResult closing = dialog->result();
    co_await closing;
}
}  // namespace

QCoro::Task<> showCashInOutDialog(QWidget *caller, state::ProviderContainer &container, bool cashIn,
                                  QString sessionId) {
    // Not a coroutine itself: the dialog is open before the task is returned, and the references
    // passed in are not needed by the task.
    return closingOf(openCashInOutDialog(caller, container, cashIn, sessionId));
}

}  // namespace features::dayclose
