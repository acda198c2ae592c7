/*
 * Shows the running orders as a grid of cards with filter chips, and carries out the actions of
 * each card. The watcher calls OrdersTab::refresh(), which updates chips and cards from the
 * providers and then lets layoutCards() place them. Cards are kept by order id and updated in
 * place, so an expanded list or a playing voice note survives new data. Buttons call back into the
 * tab, which writes through the services; the tab does not change a card's status itself, and the
 * new state arrives through the watched orders.
 */
#include "features/waiter_tablet/shell/orders_tab.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/chips.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/cancel_flow.h"
#include "features/cashier/order_edit/edit_order_sheet.h"
#include "features/void_confirm/void_confirm_dialog.h"
#include "features/waiter/live/live_orders_error_banner.h"
#include "features/waiter/voice_note_player.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/orders_providers.h"
#include "features/waiter_tablet/shell/tables_header.h"
#include "features/waiter_tablet/shell/waiter_info_bar.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/order_draft.h"
#include "features/waiter_tablet/widgets/kept_cards.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a status is added.
QColor statusColour(WaiterOrderStatus status) {
    switch (status) {
    case WaiterOrderStatus::ready: return AppColors::neonGreen();
    case WaiterOrderStatus::cooking: return AppColors::orange();
    case WaiterOrderStatus::pending: return AppColors::amber();
    case WaiterOrderStatus::served: return AppColors::cardBlue();
    }
    return AppColors::neonGreen();
}

Icon::Name statusIcon(WaiterOrderStatus status) {
    switch (status) {
    case WaiterOrderStatus::ready: return Icon::restaurant;
    case WaiterOrderStatus::cooking: return Icon::localFireDepartment;
    case WaiterOrderStatus::pending: return Icon::hourglassEmpty;
    case WaiterOrderStatus::served: return Icon::check;
    }
    return Icon::check;
}

// The pointer leads into the given vector, so it must be used or copied before that list can
// change.
const WaiterOrder *findOrder(const std::vector<WaiterOrder> &orders, const QString &id) {
    for (const WaiterOrder &o : orders)
        if (o.id == id) return &o;
    return nullptr;
}

}  // namespace

namespace {

// One line of an order card: the quantity, the name and, when there is one, the note (in the
// accent colour once the order is ready).
class OrderCardLine final : public QWidget {
    Q_OBJECT
public:
    OrderCardLine() {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // The quantity stands in its own box before the name, so "2" reads as part of the line.
        quantity_->setObjectName(QStringLiteral("ordersTab.lineQuantity"));
        quantity_->setAlignment(Qt::AlignCenter);
        quantity_->setMinimumSize(28, 26);
        quantity_->setStyleSheet(
            QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:6px;padding:0 6px;color:%3;}")
                .arg(cssColor(AppColors::surfaceLight()), AppColors::surfaceBorder().name(),
                     AppColors::textPrimary().name()));
        row->addWidget(quantity_, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        name_->setWordWrap(true);
        texts->addWidget(name_);
        texts->addWidget(note_);
        row->addLayout(texts, 1);
    }
    // Called for a new row and again for each change, so it sets everything that depends on the
    // item, including hiding a note that has gone.
    void fill(const ActiveOrderItem &item, bool ready) {
        quantity_->setText(QString::number(item.quantity));
        name_->setText(item.displayName);
        // An empty note counts as none, so no blank line is left under the name.
        const bool noted = item.note && !item.note->isEmpty();
        note_->setVisible(noted);
        note_->setText(noted ? *item.note : QString());
        note_->setStyleSheet(
            QStringLiteral("color:%1;").arg((ready ? AppColors::neonGreen() : AppColors::textMuted()).name()));
    }

private:
    // Made before the constructor body runs, without a parent; the layouts filled there hand them
    // to this widget.
    QLabel *quantity_ = styledLabel(QString(), AppTypography::button());
    QLabel *name_ = styledLabel(QString(), AppTypography::bodyMedium());
    QLabel *note_ = styledLabel(QString(), AppTypography::bodySmall());
};

void showIcon(QLabel *label, Icon::Name icon, const QColor &colour, int size) {
    label->setText(Icon::glyph(icon));
    label->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                             .arg(Icon::css(size), cssColor(colour)));
}

}  // namespace

// The order id goes into the object names here and is not renewed by setOrder(), so a card must
// stay with one order id for its life.
OrderCard::OrderCard(const ActiveOrder &order, Actions actions, QWidget *parent)
    : QFrame(parent), order_(order), actions_(std::move(actions)) {
    // Built once; a change of the order sets texts, looks and which parts show in place.
    const QString id = order_.orderId;
    setObjectName(QStringLiteral("ordersTab.card.") + id);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    title_ = styledLabel(QString(), AppTypography::headingSmall());
    titles->addWidget(title_);
    parcel_ = iconLine(Icon::takeoutDining, QStringLiteral("PARCEL · PACK FOR TAKEAWAY"), AppTypography::label(),
                       AppColors::textSecondary());
    titles->addWidget(parcel_);
    line_ = styledLabel(QString(), AppTypography::bodySmall());
    line_->setProperty("tone", QStringLiteral("secondary"));
    titles->addWidget(line_);
    head->addLayout(titles, 1);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    statusIcon_ = Icon::label(Icon::check, AppColors::neonGreen(), 16);
    status->addWidget(statusIcon_);
    status_ = styledLabel(QString(), AppTypography::label());
    status_->setObjectName(QStringLiteral("ordersTab.card.%1.status").arg(id));
    status->addWidget(status_);
    head->addLayout(status);
    head->setAlignment(status, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(dividerLine());

    voiceOnly_ = new QWidget;
    auto *voiceColumn = new QVBoxLayout(voiceOnly_);
    voiceColumn->setContentsMargins(0, 0, 0, 0);
    voiceColumn->addWidget(iconLine(Icon::mic, QStringLiteral("Voice instruction only"), AppTypography::label(),
                                    AppColors::textPrimary()));
    QLabel *hint = styledLabel(QStringLiteral("No menu items — tap the play button to hear the waiter."),
                               AppTypography::bodySmall());
    hint->setWordWrap(true);
    voiceColumn->addWidget(hint);
    layout->addWidget(voiceOnly_);

    auto *lines = new QWidget;
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(6);
    lines_ = std::make_unique<widgets::KeyedRows<int, std::pair<ActiveOrderItem, bool>>>(
        linesColumn,
        [](const std::pair<ActiveOrderItem, bool> &item) {
            auto *row = new OrderCardLine;
            row->fill(item.first, item.second);
            return row;
        },
        [](QWidget *row, const std::pair<ActiveOrderItem, bool> &item) {
            // The cast is valid because the builder above makes only OrderCardLine rows.
            static_cast<OrderCardLine *>(row)->fill(item.first, item.second);
        });
    layout->addWidget(lines);
    more_ = new QPushButton;
    more_->setFlat(true);
    more_->setMinimumHeight(44);
    // Only this click changes expanded_, so an opened card stays open when new data arrives
    // through setOrder().
    connect(more_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        refresh();
    });
    layout->addWidget(more_);
    // An empty place that keeps the player's position between the lines and the buttons; refresh()
    // fills it when there is a recording.
    voiceHost_ = new QVBoxLayout;
    layout->addLayout(voiceHost_);
    // Takes up the spare height of a fixed-height card, so the buttons sit at the bottom and line
    // up across a row.
    layout->addStretch(1);

    // Names each button after order and action, such as "ordersTab.card.42.send" for id 42. The
    // icon's ink is white to suit the filled buttons; an outlined one must pass its own colour.
    const auto button = [&](const QString &label, const QString &action, std::function<void()> run, bool primary,
                            std::optional<Icon::Name> icon = std::nullopt, QColor ink = Qt::white) {
        AppButton *b = primary ? AppButton::primary(label, std::move(run)) : AppButton::outlined(label, std::move(run));
        b->setObjectName(QStringLiteral("ordersTab.card.%1.%2").arg(id, action));
        b->setFillWidth();
        if (icon) b->setButtonIcon(Icon::icon(*icon, ink, 18));
        return b;
    };
    markServed_ = button(QStringLiteral("MARK SERVED"), QStringLiteral("markServed"), actions_.markServed, true,
                         Icon::check);
    layout->addWidget(markServed_);
    addItem_ = button(QStringLiteral("ADD ITEM"), QStringLiteral("addItem"), actions_.addItem, true, Icon::add);
    layout->addWidget(addItem_);
    // MODIFY and SEND share one host widget, so a single setVisible() shows or hides the pair.
    pendingRow_ = new QWidget;
    auto *pendingButtons = new QHBoxLayout(pendingRow_);
    pendingButtons->setContentsMargins(0, 0, 0, 0);
    pendingButtons->addWidget(button(QStringLiteral("MODIFY"), QStringLiteral("modify"), actions_.modify, false), 1);
    pendingButtons->addWidget(button(QStringLiteral("SEND"), QStringLiteral("send"), actions_.send, true), 1);
    layout->addWidget(pendingRow_);
    cancel_ = button(QStringLiteral("CANCEL ORDER"), QStringLiteral("cancel"), actions_.cancel, false, Icon::block,
                     AppColors::error());
    cancel_->setColor(AppColors::error());
    layout->addWidget(cancel_);
    // The text label comes back through billedText_, as the bill number is known only in
    // refresh().
    billed_ = iconLine(Icon::lock, QString(), AppTypography::bodySmall(), AppColors::textSecondary(), nullptr,
                       &billedText_);
    layout->addWidget(billed_, 0, Qt::AlignHCenter);
    // The widgets above have no texts or visibility yet; this first call sets them from the order.
    refresh();
}

// An equal order returns at once, so a refresh of the tab costs nothing for cards that did not
// change.
void OrderCard::setOrder(const ActiveOrder &order) {
    if (order == order_) return;
    order_ = order;
    refresh();
}

// Sets every part from order_ and expanded_ alone, without relying on what was shown before, so it
// can run after any change.
void OrderCard::refresh() {
    const QColor colour = statusColour(order_.status);
    const bool ready = order_.status == WaiterOrderStatus::ready;
    // Qt style sheets write the "::" of a class name as "--", so the selector must follow the
    // namespace and class if either is renamed. Naming the class keeps the border off the child
    // widgets.
    const QString look = QStringLiteral("features--waiter_tablet--OrderCard{background:white;border:1px solid %1;"
                                        "border-left:%2px solid %1;border-radius:16px;}")
                             .arg(colour.name())
                             .arg(ready ? 5 : 1);
    // Setting a style sheet makes Qt restyle the card and its children, so an unchanged one is
    // skipped.
    if (styleSheet() != look) setStyleSheet(look);
    title_->setText(orderCardTitle(order_));
    parcel_->setVisible(order_.parcel);
    line_->setText(orderCardLine(order_));
    showIcon(statusIcon_, statusIcon(order_.status), colour, 16);
    status_->setText(waiterStatusLabel(order_.status));
    status_->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));

    const bool voiceOnly = order_.isVoiceOnly();
    voiceOnly_->setVisible(voiceOnly);
    std::vector<std::pair<int, std::pair<ActiveOrderItem, bool>>> shownLines;
    if (!voiceOnly) {
        // A closed card shows three lines at most: with 5 lines it shows 3 and the button says "+2
        // more items".
        const std::size_t shown = expanded_ ? order_.lines.size() : std::min<std::size_t>(3, order_.lines.size());
        for (std::size_t i = 0; i < shown; ++i) shownLines.push_back({int(i), {order_.lines[i], ready}});
    }
    // Also called with an empty list, which clears the rows of a card that has become voice-only.
    lines_->sync(shownLines);
    more_->setVisible(!voiceOnly && order_.lines.size() > 3);
    // The size is made signed before 3 is taken off; with 2 lines the text of the hidden button is
    // then "+-1", not a huge wrapped number.
    more_->setText(expanded_ ? QStringLiteral("Show less")
                             : QStringLiteral("+%1 more items").arg(qsizetype(order_.lines.size()) - 3));

    // The player is made again only for another recording, so a playing note is left alone.
    const std::optional<QString> voice =
        order_.voiceUrl && !order_.voiceUrl->isEmpty() ? order_.voiceUrl : std::nullopt;
    // The prefix of the waiter's name decides whose voice the player is labelled with.
    const QString label = order_.waiterName.startsWith(QLatin1String("Self-")) ? QStringLiteral("customer voice")
                                                                              : QStringLiteral("waiter voice");
    // Everything the player is built from is compared as one value, so a change of duration or
    // label also makes a new player. No recording is nullopt, which removes the old one.
    const std::optional<std::tuple<QString, std::optional<int64_t>, QString>> player =
        voice ? std::optional(std::tuple(*voice, order_.voiceDurationMs, label)) : std::nullopt;
    if (player != shownPlayer_) {
        shownPlayer_ = player;
        // Deleting the widget also takes it out of its layout, and deleting null does nothing, so
        // the first recording needs no special case.
        delete voicePlayer_;
        voicePlayer_ = nullptr;
        if (player) {
            voicePlayer_ = new waiter::VoiceNotePlayer(*voice, order_.voiceDurationMs, false, label);
            voiceHost_->addWidget(voicePlayer_);
        }
    }

    // Each status has its own main action: ready can be served, cooking can take more items,
    // pending can be modified or sent. A served order shows none of them.
    markServed_->setVisible(order_.status == WaiterOrderStatus::ready);
    addItem_->setVisible(order_.status == WaiterOrderStatus::cooking);
    pendingRow_->setVisible(order_.status == WaiterOrderStatus::pending);
    // A bill hides the cancel button whatever the status, and the line below says where to cancel
    // instead. The same bill test is made on the stored order by cancelRefusal().
    cancel_->setVisible(order_.status != WaiterOrderStatus::served && !order_.isBilled());
    billed_->setVisible(order_.isBilled());
    if (order_.isBilled())
        billedText_->setText(QStringLiteral("Billed · %1 — cancel at the counter").arg(order_.billNumber->trimmed()));
}

// The watcher is created last because its first rebuild runs refresh(), which needs the chips, the
// stack, the scroll area and the grid.
OrdersTab::OrdersTab(state::ProviderContainer &container, QWidget *parent) : ShellTab(parent) {
    setObjectName(QStringLiteral("ordersTab"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new TablesHeader(container, this));
    page->addWidget(new WaiterInfoBar(container, this));
    page->addWidget(new waiter::LiveOrdersErrorBanner(container, this));
    // A chip's index is cast straight to OrderFilter, so the labels must stand in the order of
    // that enum: all, ready, cooking, pending.
    chips_ = addTabChips(
        page, this,
        {QStringLiteral("All"), QStringLiteral("Ready"), QStringLiteral("Cooking"), QStringLiteral("Pending")},
        QStringLiteral("ordersTab.filter"),
        [this](int index) { watcher_->notifier(orderFilterProvider).setState(OrderFilter(index)); });
    body_ = new QStackedWidget(this);
    scroll_ = new QScrollArea(body_);
    // A bar that is always there keeps the viewport's width, and with it the number of columns,
    // from depending on how many cards there are.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_ = cardGrid(scroll_, this);
    auto *pull = new PullToRefresh(scroll_, body_);
    pull->watch(scroll_);
    // The refresh callback keeps a pointer to the container and not to the tab, so the container
    // must outlive it.
    state::ProviderContainer *c = &container;
    pull->setOnRefresh([c]() -> QCoro::Task<> {
        auto refreshing = waiter::refreshActiveOrders(*c);
        co_await refreshing;
    });
    // The list must be added first and the empty state second, as refresh() selects them by index
    // 0 and 1.
    body_->addWidget(pull);
    body_->addWidget(emptyState(QStringLiteral("ordersTab.empty"), Icon::receiptLong,
                                QStringLiteral("No Active Orders"),
                                QStringLiteral("Tap a table to start taking orders"), body_));
    page->addWidget(body_, 1);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    // watcher_ has to be assigned before this call, since refresh() reads through it.
    watcher_->rebuild();
}

// Reads with watch(), which ties the tab to these providers; the action methods below use read(),
// as they need a value only at the moment of the tap.
void OrdersTab::refresh() {
    const QMap<OrderFilter, int64_t> &counts = watcher_->watch(orderCountsProvider);
    const QStringList labels{QStringLiteral("All"), QStringLiteral("Ready"), QStringLiteral("Cooking"),
                             QStringLiteral("Pending")};
    // Starts at 1 because the "All" chip carries no count; two ready orders give "Ready (2)".
    for (int i = 1; i < 4; ++i)
        chips_->chip(i)->setText(QStringLiteral("%1 (%2)").arg(labels.at(i)).arg(counts.value(OrderFilter(i))));
    {
        // Showing the stored filter must not look like a tap, which would write the provider again
        // in the middle of a refresh.
        const QSignalBlocker block(chips_);
        chips_->setSelectedIndex(int(watcher_->watch(orderFilterProvider)));
    }
    const std::vector<ActiveOrder> &orders = watcher_->watch(filteredOrdersProvider);
    body_->setCurrentIndex(orders.empty() ? 1 : 0);
    // Used only for an order without a card yet. The actions keep the id and not the order,
    // because the card lives on while its order is replaced.
    const auto newCard = [this](const ActiveOrder &order) {
        const QString id = order.orderId;
        OrderCard::Actions actions;
        actions.markServed = [this, id] { markServed(id); };
        actions.send = [this, id] { send(id); };
        actions.addItem = [this, id] {
            // Looks the card up at the tap to get its latest order; without a card the tap does
            // nothing.
            if (const OrderCard *c = cards_.value(id)) addItem(c->order());
        };
        actions.modify = [this, id] { modify(id); };
        actions.cancel = [this, id] {
            if (const OrderCard *c = cards_.value(id)) cancel(c->order());
        };
        return new OrderCard(order, actions);
    };
    // Returns the ids in the order to be shown, while cards_ holds the cards without any order.
    const std::vector<QString> ids = keepCards(
        cards_, orders, [](const ActiveOrder &order) { return order.orderId; }, newCard,
        [](OrderCard *card, const ActiveOrder &order) { card->setOrder(order); });
    // When cards came, went or moved, the remembered column count is reset to 0, so layoutCards()
    // rebuilds the grid even at the same width. Changes inside an order leave the grid alone.
    if (ids != order_) {
        order_ = ids;
        columns_ = 0;
    }
    layoutCards();
}

// Runs after each refresh and on resizing, and rebuilds the grid only when the column count
// differs from the last one. The count is used as a divisor below, so cardColumns() must give at
// least 1.
void OrdersTab::layoutCards() {
    const int width = scroll_->viewport()->width();
    const int columns = cardColumns(width);
    grid_->setContentsMargins(16, 4, 16, 120);
    grid_->setSpacing(12);
    if (columns == columns_) return;
    columns_ = columns;
    while (grid_->count() > 0) delete grid_->takeAt(0);
    // Emptying the grid deleted only its layout items; the cards themselves live on in cards_ and
    // are placed anew.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        OrderCard *card = cards_.value(order_[i]);
        if (!card) continue;
        // Side by side the cards share one height so the rows line up. In a single column each
        // takes the height it needs; setFixedHeight() sets both minimum and maximum, so both have
        // to be released.
        if (columns > 1) {
            card->setFixedHeight(340);
        } else {
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        // Fills row by row: with 3 columns, card 4 (counted from 0) goes to row 1, column 1.
        grid_->addWidget(card, int(i) / columns, int(i) % columns);
        card->show();
    }
    // An empty row below the cards takes the spare height: 7 cards in 3 columns use rows 0 to 2,
    // and row 3 stretches.
    grid_->setRowStretch(int(order_.size()) / columns + 1, 1);
}

void OrdersTab::listResized(int) {
    layoutCards();
}

void OrdersTab::markServed(const QString &orderId) {
    // Checked in the cloud: a served, billed or cancelled order stays as it is.
    moveStatus(orderId, OrderStatus::served, {OrderStatus::ready, OrderStatus::outForDelivery});
}

void OrdersTab::send(const QString &orderId) {
    // Only a placed or pending order goes to preparing; a ready one is never pulled back.
    moveStatus(orderId, OrderStatus::preparing, {OrderStatus::placed, OrderStatus::pending});
}

// Hands the allowed old statuses to the service along with the new one, so the check is made there
// and not against the card, which may be behind. The result of the write is not shown to the
// waiter.
void OrdersTab::moveStatus(const QString &orderId, OrderStatus status, std::vector<OrderStatus> from) {
    // The coroutine gets everything as parameters, which are copied into its frame. Captures would
    // live in the temporary lambda, which is gone once this statement ends. It uses nothing of the
    // tab, so the write does not depend on the tab staying open.
    async::fireAndForget(
        [](waiter::WaiterOrderService orders, QString id, OrderStatus status,
           std::vector<OrderStatus> from) -> QCoro::Task<> {
            auto writing = orders.updateStatusChecked(id, status, std::move(from));
            co_await writing;
        }(watcher_->read(waiter::waiterOrderServiceProvider), orderId, status, std::move(from)),
        QStringLiteral("Waiter"));
}

void OrdersTab::addItem(const ActiveOrder &order) {
    // Empties the cart before the order screen opens, so lines left from another table do not end
    // up in this order.
    watcher_->notifier(cartProvider).clear();
    if (Navigator *navigator = rootNavigator()) navigator->push(orderScreenAddress(order.tableNumber, order.seatNumber));
}

// The sheet needs the full stored order, which the card does not hold, so it is looked up in the
// active list. It can have left that list since the card was drawn.
void OrdersTab::modify(const QString &orderId) {
    const WaiterOrder *order = findOrder(waiter::servedList(watcher_->read(waiter::activeOrdersStreamProvider)), orderId);
    if (!order) {
        showSnackBar(window(), SnackBarMessage{QStringLiteral("Order not found — refresh and try again."), 4'000,
                                               SnackBarMessage::Tone::error});
        return;
    }
    // Takes a copy, because the list that order points into can be replaced while the sheet is
    // open.
    widgets::start(this, QStringLiteral("Waiter"), [this, copy = *order]() -> QCoro::Task<> {
        auto editing = cashier::showEditOrderSheet(this, watcher_->container(), copy);
        co_await widgets::bound(this, std::move(editing));
    });
}

// Asks for confirmation, cancels the order with its later rounds and reports the outcome. Nothing
// is written before the confirmation.
void OrdersTab::cancel(const ActiveOrder &card) {
    const auto &active = waiter::servedList(watcher_->read(waiter::activeOrdersStreamProvider));
    const WaiterOrder *found = findOrder(active, card.orderId);
    WaiterOrder order;
    if (found) {
        order = *found;
    } else {
        // An order no longer in the active list is still passed on, with only its id filled in.
        order.id = card.orderId;
    }
    // Collected once before the question, so the number of rounds in the warning is the number
    // handed to the cancel, even if the list changes while the dialog is open.
    const std::vector<WaiterOrder> rounds = laterRoundsOf(card.orderId, active);
    // Card, order and rounds are captured by value: the references passed in belong to a card and
    // a list that may be gone before the dialog is answered.
    widgets::start(this, QStringLiteral("Waiter"), [this, card, order, rounds]() -> QCoro::Task<> {
        auto asking = void_confirm::showVoidConfirm(this, watcher_->container(), QStringLiteral("CANCEL ORDER"),
                                                    cancelQuestion(card), cancelWarning(rounds.size()));
        const auto confirmed = co_await widgets::bound(this, std::move(asking));
        // No value means the dialog ended without a confirmation.
        if (!confirmed) co_return;
        // Written and audited even when the tab is left meanwhile; only the message needs it.
        QPointer<OrdersTab> self(this);
        // Both services are read before the wait, while the tab is known to exist. cancelRefusal
        // goes along as the rule for orders that may no longer be cancelled. Unlike the dialog,
        // this task is not wrapped in bound().
        auto cancelling =
            cashier::cancelKitchenOrder(watcher_->read(waiter::waiterOrderServiceProvider),
                                        watcher_->read(cashier::orderEditServiceProvider), order, rounds,
                                        confirmed->confirmedBy, confirmed->reason, waiter_tablet::cancelRefusal);
        const utils::Result<cashier::Orders> outcome = co_await std::move(cancelling);
        // The tab may have been destroyed during the wait; window() must not be called on it then.
        if (!self) co_return;
        SnackBarMessage message;
        // A failure shows the service's own message, and the general text only when that is empty.
        message.text =
            outcome ? QStringLiteral("Order #%1 cancelled").arg(card.orderNumber)
                    : (outcome.message().isEmpty() ? QStringLiteral("Cancel failed — retry") : outcome.message());
        message.tone = outcome ? SnackBarMessage::Tone::normal : SnackBarMessage::Tone::error;
        showSnackBar(window(), message);
    });
}

}  // namespace features::waiter_tablet

#include "orders_tab.moc"
