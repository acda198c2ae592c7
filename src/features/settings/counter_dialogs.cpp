/*
 * Asks a two-button question in a dialog over the caller's window and delivers the choice as a
 * task. Both askers build their paragraphs and buttons, open() wires the buttons to close the
 * dialog with true or false and pushes it, and a small coroutine turns that result into a
 * CounterAnswer. The bool tells which button slot was pressed, not whether to go on: the
 * older-version warning puts its "Not now" in the `yes` slot.
 */
#include "features/settings/counter_dialogs.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {
QLabel *paragraph(const QString &text, const QString &tone = QStringLiteral("secondary")) {
    return wrappedLabel(text, AppTypography::bodyMedium(), tone);
}

QCoro::Task<CounterAnswer> answerOf(DialogRoute *dialog) {
    // A result without a value converts to false, so it counts as notNow.
    const QVariant answer = co_await dialog->result();
    co_return answer.toBool() ? CounterAnswer::goOn : CounterAnswer::notNow;
}

DialogRoute *open(QWidget *from, const QString &name, const QString &title, const QList<QLabel *> &paragraphs,
                  AppButton *yes, AppButton *no) {
    auto *dialog = new DialogRoute(title, true);
    dialog->setObjectName(name);
    dialog->setMaxWidth(520);
    for (QLabel *p : paragraphs) dialog->body()->addWidget(p);
    yes->setAction([dialog] { dialog->close(true); });
    no->setAction([dialog] { dialog->close(false); });
    if (ResponsiveLayout::isTablet(from)) {
        dialog->body()->addLayout(actionRow({no, yes}));
    } else {
        // A phone is too narrow for the longer answers side by side.
        for (AppButton *answer : {no, yes}) {
            answer->setFillWidth();
            dialog->body()->addWidget(answer);
        }
    }
    OverlayHost::of(from)->push(dialog);
    return dialog;
}
}  // namespace

QCoro::Task<CounterAnswer> askCounterQuestion(QWidget *from, DialogText text) {
    QList<QLabel *> paragraphs;
    for (const QString &p : text.paragraphs) paragraphs << paragraph(p);
    auto *yes = AppButton::primary(text.confirm);
    yes->setObjectName(QStringLiteral("counterDialog.confirm"));
    auto *no = AppButton::outlined(text.cancel);
    no->setObjectName(QStringLiteral("counterDialog.cancel"));
    // Not a coroutine: the dialog is pushed before this returns, and the task only waits for the
    // answer.
    return answerOf(open(from, QStringLiteral("counterDialog"), text.title, paragraphs, yes, no));
}

QCoro::Task<CounterAnswer> askStaleFleet(QWidget *from, StaleFleetText text) {
    QList<QLabel *> paragraphs = {paragraph(text.firstLine, QString()), paragraph(text.explanation)};
    if (!text.warningLine.isEmpty()) paragraphs << paragraph(text.warningLine, QStringLiteral("warning"));
    paragraphs << paragraph(text.advice, QString()) << paragraph(text.leftover);
    auto *goOn = AppButton::outlined(QStringLiteral("All my tills are updated"));
    goOn->setObjectName(QStringLiteral("staleFleet.goOn"));
    auto *notNow = AppButton::primary(QStringLiteral("Not now"));
    notNow->setObjectName(QStringLiteral("staleFleet.notNow"));
    // "Not now" is the emphasised answer; the order of the row puts it last.
    DialogRoute *dialog = open(from, QStringLiteral("staleFleet"), text.title, paragraphs, notNow, goOn);
    // Here false means goOn, and a result without a value converts to false too, so isValid() has
    // to be asked as well or such a result would count as going on. The dialog is a parameter, not
    // a capture, which keeps it in the coroutine's own frame after the lambda is gone.
    const auto inverted = [](DialogRoute *d) -> QCoro::Task<CounterAnswer> {
        const QVariant answer = co_await d->result();
        co_return answer.isValid() && !answer.toBool() ? CounterAnswer::goOn : CounterAnswer::notNow;
    };
    return inverted(dialog);
}

}  // namespace features::settings
