/*
 * Lists the printer orders for the maker and moves an order to its next status. The list view
 * loads them through the gateway and has orderCard() build the cards, whose buttons follow
 * orderActions(). Shipping and cancelling ask in a dialog first, delivering goes straight on, and
 * the three meet in setStatus(). After a successful update the whole list is loaded again, so no
 * card is altered in place. Cards and the screen can go away during a wait, so the coroutines hold
 * them through QPointer and check before use.
 */
#include "features/store/founder_orders_screen.h"

#include "features/store/founder_orders_model.h"
#include "features/store/my_printer_orders_screen.h"
#include "features/store/object_names.h"
#include "features/store/order_list_view.h"
#include "features/store/store_providers.h"
#include "features/store/store_widgets.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::store {

namespace {

// An order without an id gives an empty text, which would then end the button names and go to the
// gateway as the order's id.
QString idOf(const PrinterOrder &order) {
    return order.value(QStringLiteral("id")).toString();
}

QWidget *line(const OrderLine &row, QWidget *parent) {
    auto *shown = new IconHeading(row.icon, AppColors::textSecondary(), row.text, AppTypography::bodySmall(), parent);
    shown->label()->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::textSecondary())));
    return shown;
}

AppButton *action(const QString &label, const QColor &color, const QString &name, std::function<void()> run,
                  QWidget *parent) {
    AppButton *button = AppButton::outlined(label, std::move(run), parent);
    button->setObjectName(name);
    button->setColor(color);
    return button;
}

}  // namespace

FounderOrdersScreen::FounderOrdersScreen(std::shared_ptr<const ShopGateway> gateway, QWidget *parent)
    : QWidget(parent), gateway_(std::move(gateway)) {
    // Comes first, because the page bar and the list view below are given objectName().
    setObjectName(QLatin1String(names::founderOrders));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QStringLiteral("Printer Orders"), objectName(), this);
    auto *refresh = AppButton::outlined(QStringLiteral("⟳"), [this] {
        async::fireAndForget(reload(), QStringLiteral("Store"));
    });
    refresh->setObjectName(QLatin1String(names::founderOrdersRefresh));
    refresh->setToolTip(QStringLiteral("Refresh"));
    bar->addAction(refresh);
    outer->addWidget(bar);
    // The loader holds its own share of the gateway instead of `this`, so it does not depend on
    // the screen to fetch orders.
    const auto gatewayForList = gateway_;
    orders_ = new OrderListView(
        objectName(), [gatewayForList] { return gatewayForList->founderOrders(); },
        [this](const PrinterOrder &order, QWidget *parent) { return orderCard(order, parent); },
        QStringLiteral("No orders yet."), false, this);
    outer->addWidget(orders_, 1);
    // The first load. It has to follow the creation of orders_, which reload() uses unchecked.
    async::fireAndForget(reload(), QStringLiteral("Store"));
}

// Not a coroutine itself: it passes on the list view's task, so the caller awaits the view's
// loading directly.
QCoro::Task<> FounderOrdersScreen::reload() {
    return orders_->reload();
}

// The card belongs to `parent`, and its buttons are its descendants. That is why their handlers
// may capture the bare card pointer: when one is clicked, the card still exists.
QWidget *FounderOrdersScreen::orderCard(const PrinterOrder &order, QWidget *parent) {
    const QString id = idOf(order);
    auto *card = new QFrame(parent);
    card->setObjectName(QLatin1String(names::founderOrderPrefix) + id);
    outlineCard(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    QLabel *title = styledLabel(orderTitle(order), AppTypography::headingSmall(), card);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    head->addWidget(statusChip(statusOf(order), card), 0, Qt::AlignTop);
    column->addLayout(head);
    // A missing amount counts as 0 and is still shown.
    QLabel *amount = styledLabel(shopMoney(order.value(QStringLiteral("amount")).toDouble()),
                                 AppTypography::bodyLarge(), card);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(AppColors::neonGreen())));
    column->addWidget(amount);
    for (const OrderLine &row : founderOrderLines(order)) column->addWidget(line(row, card));

    const std::vector<OrderAction> actions = orderActions(order);
    // A delivered or cancelled order has no actions; leaving out the box avoids an empty strip
    // under its rows.
    if (!actions.empty()) {
        auto *buttons = new QWidget(card);
        auto *flow = new FlowLayout(buttons, 8, 8);
        flow->setContentsMargins(0, 4, 0, 0);
        for (const OrderAction a : actions) {
            // There is no default branch, so a new OrderAction needs its own case here or its
            // button is silently left out.
            switch (a) {
                case OrderAction::Ship:
                    // Takes the whole order, not just the id, because the dialog starts with the
                    // tracking number already stored.
                    flow->addWidget(action(QStringLiteral("Mark shipped"), AppColors::neonGreen(),
                                           QLatin1String(names::shipPrefix) + id,
                                           [this, card, order] { shipWithTracking(card, order); }, buttons));
                    break;
                case OrderAction::Deliver:
                    // Goes to the server without a question first. No tracking is passed along, as
                    // the number belongs to the shipping step.
                    flow->addWidget(action(QStringLiteral("Mark delivered"), AppColors::veg(),
                                           QLatin1String(names::deliverPrefix) + id,
                                           [this, card, id] {
                                               async::fireAndForget(
                                                   setStatus(card, id, QStringLiteral("delivered"), std::nullopt),
                                                   QStringLiteral("Store"));
                                           },
                                           buttons));
                    break;
                case OrderAction::Cancel:
                    flow->addWidget(action(QStringLiteral("Cancel"), AppColors::error(),
                                           QLatin1String(names::cancelPrefix) + id,
                                           [this, card, order] { confirmCancel(card, order); }, buttons));
                    break;
            }
        }
        column->addWidget(buttons);
    }
    return card;
}

// The dialog's result tells the two buttons apart: Ship closes it with the typed text, Cancel with
// no value. The coroutine started at the end waits for that result, so this method returns while
// the dialog is still open.
void FounderOrdersScreen::shipWithTracking(QWidget *card, const PrinterOrder &order) {
    auto *dialog = new DialogRoute(QStringLiteral("Mark shipped"), true);
    dialog->setObjectName(QLatin1String(names::shipDialog));
    auto *field = new AppTextField(QString(), QStringLiteral("Tracking number (optional)"));
    field->setObjectName(QLatin1String(names::shipTracking));
    // Clearing this text does not clear a stored number: trackingToSend() turns an empty field
    // into none.
    field->setText(order.value(QStringLiteral("tracking")).toString());
    field->setAutofocus(true);
    dialog->body()->addWidget(field);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [dialog] { dialog->close(); });
    cancel->setObjectName(QLatin1String(names::shipDialog) + QStringLiteral(".cancel"));
    // An empty field closes the dialog with an empty but valid value, so the order still ships,
    // without a number.
    auto *ship = AppButton::primary(QStringLiteral("Ship"), [dialog, field] { dialog->close(field->text().trimmed()); });
    ship->setObjectName(QLatin1String(names::shipDialog) + QStringLiteral(".ship"));
    dialog->body()->addLayout(actionRow({cancel, ship}));
    OverlayHost::of(this)->push(dialog);

    // A refresh may replace the cards while the dialog is open, so the card is held as a guarded
    // pointer from here on.
    QPointer<QWidget> shown(card);
    QPointer<FounderOrdersScreen> self(this);
    async::fireAndForget(
        [](DialogRoute *dialog, QPointer<FounderOrdersScreen> self, QPointer<QWidget> shown,
           QString id) -> QCoro::Task<> {
            const QVariant typed = co_await dialog->result();
            // An invalid result means the dialog was left without Ship. If the screen or the card
            // went away meanwhile, nothing is sent either, even after Ship.
            if (!typed.isValid() || !self || !shown) co_return;
            co_await self->setStatus(shown, id, QStringLiteral("shipped"), trackingToSend(typed.toString()));
        }(dialog, self, shown, idOf(order)),
        QStringLiteral("Store"));
}

// Same course as shipWithTracking(), with a yes or no in place of a text. Both labels are needed,
// since "Cancel" here leaves the order as it is and "Confirm" cancels it.
void FounderOrdersScreen::confirmCancel(QWidget *card, const PrinterOrder &order) {
    const ConfirmText text{QStringLiteral("Cancel this order?"), QStringLiteral("This cannot be undone."),
                           QStringLiteral("Confirm"), QStringLiteral("Cancel"), true};
    DialogRoute *dialog = openConfirmDialog(this, text);
    QPointer<QWidget> shown(card);
    QPointer<FounderOrdersScreen> self(this);
    async::fireAndForget(
        [](DialogRoute *dialog, QPointer<FounderOrdersScreen> self, QPointer<QWidget> shown,
           QString id) -> QCoro::Task<> {
            const QVariant yes = co_await dialog->result();
            // A result without a value reads as false, so closing the dialog in another way counts
            // as no.
            if (!yes.toBool() || !self || !shown) co_return;
            co_await self->setStatus(shown, id, QStringLiteral("cancelled"), std::nullopt);
        }(dialog, self, shown, idOf(order)),
        QStringLiteral("Store"));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's strings could dangle after the first wait.
QCoro::Task<> FounderOrdersScreen::setStatus(QPointer<QWidget> card, QString orderId, QString status,
                                             std::optional<QString> tracking) {
    QPointer<FounderOrdersScreen> self(this);
    // A share of its own keeps the gateway alive until the update is answered, even if the screen
    // is destroyed meanwhile.
    const auto gateway = gateway_;
    auto updating = gateway->updateOrder(orderId, status, tracking);
    const utils::Result<> updated = co_await updating;
    // Members may be touched again only after this check. The update itself has been sent by then
    // and is not undone by closing the screen.
    if (!self) co_return;
    if (updated) {
        // Loading again brings the new status and its buttons from the server: a paid order marked
        // shipped comes back with deliver and cancel.
        co_await self->reload();
        co_return;
    }
    // On failure the list stays as it was, so the same button can be tried again. The message
    // needs the card as its anchor and is dropped when the card is gone.
    if (card) showSnackBar(card, SnackBarMessage{.text = updated.message(), .durationMs = 4000});
}

}  // namespace features::store
