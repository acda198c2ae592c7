/*
 * Builds and opens two modal messages of the day close: the list of unbilled kitchen orders with a
 * yes or no answer, and a plain notice with one button. The open functions create a dialog, push
 * it on the overlay host of the calling widget and return it, while the show functions wrap the
 * same call in a task that ends when the dialog closes. The buttons pass their answer through
 * close(), and the waiting coroutine reads it back from the dialog's result. Nothing here changes
 * an order; the caller acts on the answer.
 */
#include "features/dayclose/unbilled_kot_dialog.h"

#include "core/printer/ticket_dates.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/unbilled_orders_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::dayclose {

namespace {

// Lays out three columns: the number in a fixed 62 pixel width so the texts of all rows start at
// the same place, the kind and place texts taking the spare width, and the local time of day.
QWidget *orderRow(const WaiterOrder &order) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    QLabel *number = styledLabel(QStringLiteral("#") + order.displayOrderNumber(), AppTypography::label());
    // Plain text keeps QLabel from reading data that looks like markup as rich text; the kind and
    // place labels need the same.
    number->setTextFormat(Qt::PlainText);
    number->setFixedWidth(62);
    line->addWidget(number, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *kind = styledLabel(kotKindLabel(order) + QStringLiteral(" · ") + orderStatusLabel(order.status),
                               AppTypography::label());
    kind->setTextFormat(Qt::PlainText);
    texts->addWidget(kind);
    QLabel *where = styledLabel(kotWhereLabel(order), AppTypography::bodySmall());
    where->setTextFormat(Qt::PlainText);
    where->setProperty("tone", QStringLiteral("muted"));
    texts->addWidget(where);
    line->addLayout(texts, 1);
    QLabel *when = styledLabel(ticket_dates::format(order.createdAt.toLocal(), QStringLiteral("h:mm AP")),
                               AppTypography::bodySmall());
    when->setProperty("tone", QStringLiteral("muted"));
    line->addWidget(when, 0, Qt::AlignTop);
    return row;
}

// An invalid QVariant converts to false, so a dialog closed without a value counts as a refusal.
QCoro::Task<bool> answerOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    co_return answer.toBool();
}

QCoro::Task<> closingOf(DialogRoute *dialog) {
    co_await dialog->result();
}

}  // namespace

UnbilledKotDialog::UnbilledKotDialog(const std::vector<WaiterOrder> &orders)
    : DialogRoute(unbilledTitle(int64_t(orders.size())), true) {
    setObjectName(names::kUnbilledDialog);
    setMaxWidth(480);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(names::kUnbilledList);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The outer size is fixed from the number of orders, so a long list scrolls inside the dialog
    // instead of growing it. Six orders would need 372 pixels and get 320.
    scroll->setFixedSize(420, unbilledListHeight(int64_t(orders.size())));
    auto *inner = new QWidget;
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The divider goes before each row but the first, so none stands at the top or bottom edge.
    for (std::size_t i = 0; i < orders.size(); ++i) {
        if (i > 0) rows->addWidget(dividerLine());
        rows->addWidget(orderRow(orders[i]));
    }
    // Takes up the spare height of a short list: a single order sits at the top of the 80 pixel
    // minimum instead of being stretched over it.
    rows->addStretch(1);
    scroll->setWidget(inner);
    body()->addWidget(scroll);

    AppButton *notNow = AppButton::outlined(QStringLiteral("Not now"), [this] { close(false); });
    notNow->setObjectName(names::kUnbilledNotNow);
    AppButton *closeAll =
        AppButton::primary(QStringLiteral("Close all %1").arg(orders.size()), [this] { close(true); });
    closeAll->setObjectName(names::kUnbilledCloseAll);
    closeAll->setColor(AppColors::error());
    body()->addSpacing(4);
    body()->addLayout(actionRow({notNow, closeAll}));
}

UnbilledKotDialog *openUnbilledKotDialog(QWidget *from, const std::vector<WaiterOrder> &orders) {
    auto *dialog = new UnbilledKotDialog(orders);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

// Not a coroutine itself: the dialog is built and pushed during this call, and the orders are read
// only by the constructor, so the task does not depend on the vector afterwards.
QCoro::Task<bool> showUnbilledKotDialog(QWidget *from, std::vector<WaiterOrder> orders) {
    return answerOf(openUnbilledKotDialog(from, orders));
}

DialogRoute *openNoticeDialog(QWidget *from, const QString &title, const QString &text) {
    auto *dialog = new DialogRoute(title, true);
    dialog->setObjectName(names::kNoticeDialog);
    QLabel *message = styledLabel(text, AppTypography::bodyMedium());
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setProperty("tone", QStringLiteral("secondary"));
    dialog->body()->addWidget(message);
    // Closes without a value, since closingOf waits for the end and drops the result.
    AppButton *ok = AppButton::primary(QStringLiteral("OK"), [dialog] { dialog->close(); });
    ok->setObjectName(names::kNoticeOk);
    dialog->body()->addSpacing(4);
    dialog->body()->addLayout(actionRow({ok}));
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

QCoro::Task<> showNoticeDialog(QWidget *from, QString title, QString text) {
    return closingOf(openNoticeDialog(from, title, text));
}

}  // namespace features::dayclose
