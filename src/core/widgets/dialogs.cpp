/*
 * Builds the centred dialogs: a general one with title and body, a yes-or-no question and a wait
 * with a spinner. Each is pushed onto the overlay host found from the caller's widget, and answers
 * come back by awaiting the route's result. Callers fill body(), and placeSurface() fits the
 * surface to that content and to the window, so it has to run again when the content changes on
 * screen.
 */
#include "core/widgets/dialogs.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DialogRoute::DialogRoute(const QString &title, bool dismissible, QWidget *parent)
    : ModalRoute(dismissible, parent),
      title_(styledLabel(title, AppTypography::headingSmall())),
      body_(new QVBoxLayout) {
    surface_->setObjectName(QStringLiteral("dialogSurface"));
    auto *column = new QVBoxLayout(surface_);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    title_->setWordWrap(true);
    // A hidden title takes neither height nor spacing in the column, so an untitled dialog starts
    // with its body.
    title_->setVisible(!title.isEmpty());
    column->addWidget(title_);
    body_->setSpacing(12);
    column->addLayout(body_);
}

void DialogRoute::setTitleIcon(Icon::Name icon) {
    // The cast holds because the constructor gives the surface a QVBoxLayout. The title leaves
    // that column before it joins the new row, which then takes its place at the top.
    auto *column = static_cast<QVBoxLayout *>(surface_->layout());
    column->removeWidget(title_);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(Icon::label(icon, AppColors::neonGreen(), 24, surface_), 0, Qt::AlignTop);
    row->addWidget(title_, 1);
    column->insertLayout(0, row);
}

void DialogRoute::placeSurface() {
    // Leaves 16 px free on each side: a 400 px window gives 368 rather than the default 440. A
    // window narrower than 32 px would give a negative width, hence the floor of 0 below.
    const int width = std::min(maxWidth_, this->width() - 32);
    surface_->setFixedWidth(std::max(width, 0));
    surface_->adjustSize();
    // Wrapped texts and rows of chips need the height they take at this width, not at their
    // preferred one: the preferred height of a chip row is that of one chip a line, far too tall.
    const int wanted =
        surface_->hasHeightForWidth() ? surface_->heightForWidth(surface_->width()) : surface_->sizeHint().height();
    // The content's minimum can raise the height, but the window has the last word: 600 px of
    // window allow at most 568.
    const int height = std::min(std::max(wanted, surface_->minimumSizeHint().height()), this->height() - 32);
    surface_->setGeometry((this->width() - surface_->width()) / 2, (this->height() - height) / 2, surface_->width(),
                          height);
}

// Closes with false for cancel and true for confirm. The dialog is returned already pushed, so a
// caller can reach its controls without waiting for the answer.
DialogRoute *openConfirmDialog(QWidget *from, const ConfirmText &text) {
    auto *dialog = new DialogRoute(text.title, true);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    QLabel *message = styledLabel(text.message, AppTypography::bodyMedium());
    message->setObjectName(QStringLiteral("confirmDialog.message"));
    message->setWordWrap(true);
    message->setProperty("tone", QStringLiteral("secondary"));
    dialog->body()->addWidget(message);

    auto *cancel = AppButton::outlined(text.cancelLabel, [dialog] { dialog->close(false); });
    cancel->setObjectName(QStringLiteral("confirmDialog.cancel"));
    auto *confirm = AppButton::primary(text.confirmLabel, [dialog] { dialog->close(true); });
    confirm->setObjectName(QStringLiteral("confirmDialog.confirm"));
    if (text.destructive) confirm->setColor(AppColors::error());
    dialog->body()->addSpacing(4);
    dialog->body()->addLayout(actionRow({cancel, confirm}));
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

namespace {
QCoro::Task<bool> confirmationOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    // Dismissal leaves an invalid variant, which toBool() reads as false, the same as cancel.
    co_return answer.toBool();
}
}  // namespace

QCoro::Task<QVariant> answerOf(QWidget *from, Route *route) {
    OverlayHost::of(from)->push(route);
    co_return co_await route->result();
}

// Not a coroutine itself: the dialog is opened during this call, and only the wait for its answer
// is left to the returned task.
QCoro::Task<bool> showConfirmDialog(QWidget *from, const ConfirmText &text) {
    // The texts stay out of the coroutine frame: the dialog has copied them already.
    return confirmationOf(openConfirmDialog(from, text));
}

ProgressDialog::ProgressDialog(const QString &text, QWidget *parent)
    : DialogRoute(QString(), false, parent), text_(styledLabel(text, AppTypography::bodyLarge())) {
    setMaxWidth(360);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *spinner = new Spinner(28);
    spinner->setStroke(3);
    row->addWidget(spinner);
    text_->setObjectName(QStringLiteral("progressDialog.text"));
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    body()->addLayout(row);
}

void ProgressDialog::setText(const QString &text) {
    text_->setText(text);
    // A new text may wrap onto more or fewer lines, and the surface would otherwise keep the
    // height of the old one.
    placeSurface();
}

ProgressDialog *ProgressDialog::open(QWidget *from, const QString &text) {
    auto *dialog = new ProgressDialog(text);
    dialog->setObjectName(QStringLiteral("progressDialog"));
    OverlayHost::of(from)->push(dialog);
    return dialog;
}
