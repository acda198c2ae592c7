/*
 * Builds the yes-or-no question from a prepared `StaleClearConfirmation` and turns the way it is
 * closed into a bool. `ask` pushes the dialog on the overlay host of `from` and hands back a task.
 * That task waits for the value the buttons pass to `close`.
 */
#include "features/settings/stale_orders_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/settings/kot_settings_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {

QLabel *line(const QString &text, const QString &name) {
    QLabel *label = wrappedLabel(text, AppTypography::bodyMedium());
    label->setObjectName(name);
    return label;
}

// An invalid QVariant converts to false, so a result that carries no value counts as a refusal.
QCoro::Task<bool> answerOf(StaleOrdersDialog *dialog) {
    const QVariant answer = co_await dialog->result();
    co_return answer.toBool();
}

}  // namespace

StaleOrdersDialog::StaleOrdersDialog(const StaleClearConfirmation &question, QWidget *parent)
    : DialogRoute(question.title, true, parent) {
    setObjectName(QStringLiteral("staleOrders"));
    setMaxWidth(480);
    // Names count from 0: two lines become "staleOrders.line0" and "staleOrders.line1".
    for (int i = 0; i < question.lines.size(); ++i)
        body()->addWidget(line(question.lines[i], QStringLiteral("staleOrders.line%1").arg(i)));
    if (question.notCleared) {
        QLabel *kept = line(*question.notCleared, QStringLiteral("staleOrders.notCleared"));
        kept->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning().name()));
        body()->addWidget(kept);
    }
    QLabel *warning = line(question.warning, QStringLiteral("staleOrders.warning"));
    warning->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(warning);

    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(false); });
    cancel->setObjectName(QStringLiteral("staleOrders.cancel"));
    auto *confirm = AppButton::primary(question.confirmLabel, [this] { close(true); });
    confirm->setObjectName(QStringLiteral("staleOrders.confirm"));
    body()->addSpacing(4);
    body()->addLayout(actionRow({cancel, confirm}));
}

// Not a coroutine itself: the dialog is built from `question` before this returns, and only the
// dialog pointer goes into the waiting task.
QCoro::Task<bool> StaleOrdersDialog::ask(QWidget *from, const StaleClearConfirmation &question) {
    auto *dialog = new StaleOrdersDialog(question);
    OverlayHost::of(from)->push(dialog);
    return answerOf(dialog);
}

}  // namespace features::settings
