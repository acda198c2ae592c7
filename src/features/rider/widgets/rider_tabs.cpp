/*
 * Builds the rider's orders, earnings and profile tabs once, in their constructors, and afterwards
 * updates texts, visibility and rows in place. Each constructor creates its widgets first, then a
 * ProviderWatcher with refresh() as its callback, and calls rebuild() last, so the labels exist
 * before refresh() writes to them. State flows one way: refresh() reads providers through the
 * watcher and fills the stored labels. The orders tab also keeps its cards from one refresh to the
 * next and replaces those whose order changed. Taps leave through the callbacks in actions_ or the
 * online notifier.
 */
#include "features/rider/widgets/rider_tabs.h"

#include "core/printer/ticket_dates.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/delivery/accept_sheet_model.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/rider/driver_online.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_providers.h"
#include "features/rider/widgets/online_dot.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/widgets/settings_switch.h"
#include "platform/external_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace features::rider {

namespace {

QLabel *plain(const QString &text, const TextStyle &style = AppTypography::bodyMedium()) {
    return wrappedLabel(text, style);
}

// The owner's own layout holds just the scroll page. Callers add their parts to the returned inner
// column, which is what scrolls.
QVBoxLayout *scrollingColumn(QWidget *owner) {
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 12, 16, 90));  // the last entry scrolls clear of the bottom bar
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    outer->addWidget(scroll);
    return column;
}

// The static_casts of a card's layout() to QVBoxLayout in this code rest on the column set here,
// so a different layout type would break them.
QFrame *card() {
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    return frame;
}

// Builds the card with empty texts and returns the parts that showCash() fills on a refresh. The
// earnings and profile tabs each build one, so the object name alone does not tell the two apart.
CashCard cashCard() {
    QFrame *frame = card();
    frame->setObjectName(names::kCashToDeposit);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(Icon::label(Icon::wallet, AppColors::warning(), 22));
    title->addWidget(plain(QStringLiteral("Cash to deposit"), AppTypography::bodyLarge()), 1);
    texts->addLayout(title);
    QLabel *count = plain(QString(), AppTypography::bodySmall());
    texts->addWidget(count);
    row->addLayout(texts, 1);
    QLabel *amount = plain(QString(), AppTypography::priceMedium());
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning().name()));
    row->addWidget(amount);
    static_cast<QVBoxLayout *>(frame->layout())->addLayout(row);
    return CashCard{frame, count, amount};
}

void showCash(const CashCard &view, const CashToDeposit &cash) {
    // With an amount of 0 or less the whole card is hidden; its texts are still written, so they
    // are current when it shows again.
    view.frame->setVisible(cash.amount > 0);
    view.count->setText(QStringLiteral("%1 order(s) pending hand-in").arg(cash.count));
    view.amount->setText(PriceText::format(cash.amount));
}

// The page under a tab's scrolling column: its parts keep the column's spacing.
QVBoxLayout *pageIn(QVBoxLayout *list, QWidget **page) {
    *page = new QWidget;
    // One widget around the tab's parts lets refresh() hide them all with a single setVisible()
    // when there is no rider.
    auto *column = new QVBoxLayout(*page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(list->spacing());
    list->addWidget(*page);
    list->addStretch(1);
    return column;
}

// A figure over its caption, on a card.
QFrame *figureTile(QLabel **figure, const QString &label) {
    QFrame *c = card();
    auto *column = static_cast<QVBoxLayout *>(c->layout());
    *figure = plain(QString(), AppTypography::priceMedium());
    // The caller's pointer now refers to this still empty label, which is how refresh() reaches
    // the figure later; the tile itself is not stored.
    column->addWidget(*figure);
    column->addWidget(plain(label, AppTypography::bodySmall()));
    return c;
}

// One delivery completed today.
QWidget *completedRow(const WaiterOrder &order) {
    QFrame *c = card();
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    // A missing name and one made of spaces both become empty here, so either reads as "Customer"
    // in the line below.
    const QString name = order.customerName.value_or(QString()).trimmed();
    texts->addWidget(plain(QStringLiteral("#%1 · %2").arg(order.displayOrderNumber(), name.isEmpty() ? QStringLiteral("Customer") : name)));
    // Without a delivery time the creation time is shown. EarningsTab::refresh() sorts by the same
    // fallback, so the rows follow the times printed on them.
    texts->addWidget(plain(ticket_dates::format(order.deliveredAt.value_or(order.createdAt).toLocal(), QStringLiteral("h:mm AP")) +
                               QStringLiteral(" · ") + order.paymentMethod.value_or(QStringLiteral("Cash")),
                           AppTypography::bodySmall()));
    row->addLayout(texts, 1);
    row->addWidget(plain(PriceText::format(order.collectedAmount.value_or(0)), AppTypography::priceSmall()));
    static_cast<QVBoxLayout *>(c->layout())->addLayout(row);
    return c;
}

}  // namespace

namespace {

// The pill starts at 0 and is handed out through `count`, since place() sets its number on each
// refresh.
QWidget *sectionHead(const QString &title, QLabel **count) {
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plain(title, AppTypography::label()));
    *count = Pill::count(0);
    row->addWidget(*count);
    row->addStretch(1);
    return head;
}

void dropCard(QWidget *card) {
    // Deletion waits for the event loop, so a card whose button handler is still running is not
    // destroyed under it. Hiding it first takes it off the screen at once.
    card->hide();
    card->deleteLater();
}

// place() casts this box's layout to QVBoxLayout and refills it, so nothing but cards belongs in
// the column.
QWidget *cardColumn() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return box;
}

}  // namespace

OrdersTab::OrdersTab(state::ProviderContainer &container, TabActions actions) : actions_(std::move(actions)) {
    list_ = scrollingColumn(this);
    QFrame *toggle = card();
    auto *row = new QHBoxLayout;
    onlineDot_ = new OnlineDot;
    onlineDot_->setObjectName(names::kOnlineDot);
    row->addWidget(onlineDot_, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    onlineTitle_ = plain(QString(), AppTypography::bodyLarge());
    onlineTitle_->setObjectName(names::kOnlineTitle);
    onlineLine_ = plain(QString(), AppTypography::bodySmall());
    texts->addWidget(onlineTitle_);
    texts->addWidget(onlineLine_);
    row->addLayout(texts, 1);
    online_ = new settings::SettingsSwitch;
    online_->setObjectName(names::kOnlineSwitch);
    row->addWidget(online_);
    static_cast<QVBoxLayout *>(toggle->layout())->addLayout(row);
    list_->addWidget(toggle);

    loading_ = plain(QStringLiteral("Loading…"));
    loading_->setObjectName(names::kOrdersLoading);
    loading_->setAlignment(Qt::AlignCenter);
    list_->addWidget(loading_);
    mine_.head = sectionHead(QStringLiteral("MY DELIVERIES"), &mine_.count);
    mine_.box = cardColumn();
    waiting_.head = sectionHead(QStringLiteral("AVAILABLE"), &waiting_.count);
    waiting_.box = cardColumn();
    // The boxes keep fixed places in the list; place() only changes what is inside them and
    // whether they show, so the section order is settled here.
    for (QWidget *w : {mine_.head, mine_.box, waiting_.head, waiting_.box}) list_->addWidget(w);

    QFrame *empty = card();
    empty_ = empty;
    empty_->setObjectName(names::kOrdersEmpty);
    auto *column = static_cast<QVBoxLayout *>(empty->layout());
    column->addWidget(Icon::label(Icon::deliveryDining, AppColors::textSecondary(), 48), 0, Qt::AlignHCenter);
    emptyTitle_ = plain(QString(), AppTypography::headingSmall());
    emptyTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyTitle_);
    emptyLine_ = plain(QString());
    emptyLine_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyLine_);
    list_->addWidget(empty_);
    list_->addStretch(1);

    // Comes after all the widgets above because refresh() uses them without null checks.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    // QAbstractButton emits clicked on a click but not on setChecked(), so refresh() can show the
    // provider's state on the switch without writing it back. The handler does not wait for the
    // change to finish.
    connect(online_, &QAbstractButton::clicked, this, [this](bool on) {
        haptics::selectionClick();
        async::fireAndForget(watcher_->notifier(driverOnlineProvider).setOnline(on), QStringLiteral("rider"));
    });
    watcher_->rebuild();
}

// Brings a section in line with `orders` while reusing the cards of unchanged ones. Say it holds
// A, B and C, and the new list is A, a changed B, and D: A's card moves to `kept`, B's is dropped
// and built anew, D's is built, and C's stays behind in section.cards for the last loop to drop.
// Each id is expected once in the list, as `kept` tracks one widget per id.
void OrdersTab::place(Section &section, const Orders &orders, const std::function<QWidget *(const WaiterOrder &)> &build) {
    std::map<QString, std::pair<WaiterOrder, QWidget *>> kept;
    // Emptying the column deletes the layout items, not the widgets. The cards remain children of
    // the box and can be added again in the new order.
    auto *column = static_cast<QVBoxLayout *>(section.box->layout());
    while (QLayoutItem *item = column->takeAt(0)) delete item;
    for (const WaiterOrder &order : orders) {
        auto found = section.cards.find(order.id);
        QWidget *widget = nullptr;
        // The id finds the card, but the stored copy of the order must also equal the new one,
        // because a card's texts and handlers are fixed when it is built.
        if (found != section.cards.end() && found->second.first == order) {
            widget = found->second.second;
            section.cards.erase(found);
        } else {
            if (found != section.cards.end()) {
                dropCard(found->second.second);
                section.cards.erase(found);
            }
            widget = build(order);
        }
        column->addWidget(widget);
        kept.emplace(order.id, std::make_pair(order, widget));
    }
    // The loop above erased each entry it reused or replaced, so what is left belongs to orders no
    // longer in the list. This has to run before `kept` takes over the map.
    for (auto &[id, gone] : section.cards) dropCard(gone.second);
    section.cards = std::move(kept);
    section.count->setText(QString::number(orders.size()));
    section.head->setVisible(!orders.empty());
    section.box->setVisible(!orders.empty());
}

// Builds a finished card from one order and the settings, with no later updates: place() builds
// another when the order changes, and refresh() discards them when the settings do.
QWidget *OrdersTab::myCard(const WaiterOrder &order, const RestaurantSettings &settings) {
    QFrame *c = card();
    c->setObjectName(names::deliveryCard(order.id));
    auto *column = static_cast<QVBoxLayout *>(c->layout());
    auto *top = new QHBoxLayout;
    top->addWidget(Icon::label(order.status == OrderStatus::outForDelivery ? Icon::localShipping : Icon::deliveryDining,
                               AppColors::neonGreen(), 24));
    top->addWidget(plain(QStringLiteral("#") + order.displayOrderNumber(), AppTypography::headingSmall()));
    top->addStretch(1);
    top->addWidget(plain(QStringLiteral("Collect ") + PriceText::format(grandTotalOf(order, settings)), AppTypography::priceSmall()));
    column->addLayout(top);
    const QString name = order.customerName.value_or(QString()).trimmed();
    if (!name.isEmpty()) column->addWidget(plain(name, AppTypography::bodySmall()));
    // A phone or address that is missing or blank gets no line, so the card has no empty rows.
    for (const auto &[part, icon] : {std::pair{order.customerPhone, Icon::phone}, std::pair{order.deliveryAddress, Icon::place}}) {
        const QString text = part.value_or(QString()).trimmed();
        if (text.isEmpty()) continue;
        auto *line = new delivery::IconLine(icon, AppTypography::bodySmall());
        line->setText(text);
        column->addWidget(line);
    }
    column->addWidget(plain(delivery::itemsLine(order), AppTypography::bodySmall()));
    auto *links = new QHBoxLayout;
    const QString phone = order.customerPhone.value_or(QString()).trimmed();
    // The button captures the trimmed number by value, as the local string is gone by the time it
    // is pressed.
    if (!phone.isEmpty())
        links->addWidget(
            AppButton::outlined(QStringLiteral("Call"), [phone] { platform::openExternalLink(QStringLiteral("tel:") + phone); }));
    if (const auto maps = order.deliveryMapsUrl())
        links->addWidget(AppButton::outlined(QStringLiteral("Navigate"), [url = *maps] { platform::openExternalLink(url); }));
    column->addLayout(links);
    // Any sign of progress turns the wording to "CONTINUE": an order with pickedUpAt set but no
    // onTheWayAt is no longer fresh. Only the label depends on this; both cases call openOrder().
    const bool fresh = order.status != OrderStatus::delivered && !order.pickedUpAt && !order.onTheWayAt;
    auto *open = AppButton::primary(fresh ? QStringLiteral("START DELIVERY") : QStringLiteral("CONTINUE DELIVERY"),
                                    [this, order] { actions_.openOrder(order); });
    open->setObjectName(names::kCardOpen);
    open->setFillWidth();
    column->addWidget(open);
    return c;
}

QWidget *OrdersTab::waitingCard(const WaiterOrder &order) {
    QFrame *c = card();
    c->setObjectName(names::waitingCard(order.id));
    auto *column = static_cast<QVBoxLayout *>(c->layout());
    auto *top = new QHBoxLayout;
    top->addWidget(Icon::label(Icon::receiptLong, AppColors::neonGreen(), 24));
    top->addWidget(plain(QStringLiteral("#") + order.displayOrderNumber(), AppTypography::headingSmall()));
    top->addStretch(1);
    // Every status other than ready is labelled "COOKING", so the caller's list decides which
    // orders may appear here.
    const bool ready = order.status == OrderStatus::ready;
    top->addWidget(new Pill(ready ? QStringLiteral("READY") : QStringLiteral("COOKING"), ready ? QString() : QStringLiteral("warning")));
    column->addLayout(top);
    column->addWidget(plain(itemsCount(order.itemCount()), AppTypography::bodySmall()));
    // A blank PIN counts as none. The flag picks the button's text and icon only; claimOrder() is
    // called either way and receives the whole order.
    const bool pin = !order.pickupPin.value_or(QString()).trimmed().isEmpty();
    auto *claim = AppButton::primary(pin ? QStringLiteral("ENTER PICKUP PIN") : QStringLiteral("CLAIM THIS ORDER"),
                                     [this, order] { actions_.claimOrder(order); });
    claim->setButtonIcon(Icon::icon(pin ? Icon::dialpad : Icon::check, AppColors::background(), 20));
    claim->setObjectName(names::kCardClaim);
    claim->setFillWidth();
    column->addWidget(claim);
    return c;
}

// Reads the state first, then fills the switch card, both sections and the empty card. Without a
// rider both lists stay empty, so place() drops the remaining cards and only the switch card is
// left showing.
void OrdersTab::refresh() {
    const std::optional<StaffMember> rider = watcher_->watch(riderProvider);
    const bool online = watcher_->watch(driverOnlineProvider);
    online_->setChecked(online);
    onlineDot_->setOnline(online);
    onlineTitle_->setText(online ? QStringLiteral("You're Online") : QStringLiteral("You're Offline"));
    onlineLine_->setText(online ? QStringLiteral("Searching for orders…") : QStringLiteral("Go online to receive orders"));
    Orders mine;
    Orders waiting;
    bool loading = false;
    std::optional<RestaurantSettings> settings;
    if (rider) {
        settings = *watcher_->watch(settingsProvider);
        mine = watcher_->watch(myAssignedDeliveriesProvider);
        // Going offline empties the available section but leaves the rider's own deliveries, which
        // still have to be finished.
        waiting = online ? watcher_->watch(waitingDeliveryOrdersProvider) : Orders();
        // The loading line shows only while there is nothing to list; one known order is enough to
        // replace it, even before the active orders are marked as loaded.
        loading = !watcher_->watch(activeOrdersLoadedProvider) && mine.empty() && waiting.empty();
    }
    const auto oldestFirst = [](Orders &orders) {
        // A stable sort keeps orders with equal creation times as the provider gave them, so their
        // cards do not swap places on a refresh.
        std::stable_sort(orders.begin(), orders.end(),
                         [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    };
    oldestFirst(mine);
    oldestFirst(waiting);
    // The amount on a card depends on the settings: a change of them draws every card again.
    if (settings != drawnWith_) {
        // Only the rider's own cards show an amount, so the waiting ones are kept. Clearing the
        // map before place() runs leaves it nothing to reuse, and it builds each card with the new
        // settings.
        for (auto &[id, drawn] : mine_.cards) dropCard(drawn.second);
        mine_.cards.clear();
        drawnWith_ = settings;
    }
    // Dereferencing `settings` is sound here: the builder runs only for entries of `mine`, which
    // is filled in the same branch that sets them.
    place(mine_, mine, [this, &settings](const WaiterOrder &order) { return myCard(order, *settings); });
    place(waiting_, waiting, [this](const WaiterOrder &order) { return waitingCard(order); });
    loading_->setVisible(loading);
    // Needs a rider and finished loading, so that "no deliveries" is not shown while the lists are
    // merely unknown. Offline, it still stays hidden as long as the rider has deliveries of their
    // own.
    empty_->setVisible(rider && !loading && mine.empty() && waiting.empty());
    emptyTitle_->setText(online ? QStringLiteral("No deliveries right now") : QStringLiteral("You're offline"));
    emptyLine_->setText(online ? QStringLiteral("New delivery orders will alert you here.") : QStringLiteral("Go online to receive new orders."));
}

EarningsTab::EarningsTab(state::ProviderContainer &container) {
    QVBoxLayout *list = scrollingColumn(this);
    QVBoxLayout *column = pageIn(list, &page_);
    cash_ = cashCard();
    column->addWidget(cash_.frame);
    column->addWidget(plain(QStringLiteral("Today's earnings"), AppTypography::label()));
    auto *first = new QHBoxLayout;
    first->addWidget(figureTile(&count_, QStringLiteral("Deliveries")), 1);
    first->addWidget(figureTile(&collected_, QStringLiteral("Total")), 1);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->addWidget(figureTile(&cashTaken_, QStringLiteral("Cash")), 1);
    second->addWidget(figureTile(&card_, QStringLiteral("Card")), 1);
    column->addLayout(second);
    column->addWidget(figureTile(&fees_, QStringLiteral("Delivery fees collected")));
    column->addWidget(plain(QStringLiteral("Completed today"), AppTypography::label()));
    none_ = plain(QStringLiteral("No deliveries completed yet today."));
    column->addWidget(none_);
    // Created after the fixed parts are in the column, so that column->count() includes them all.
    done_ = std::make_unique<widgets::KeyedRows<QString, WaiterOrder>>(column, &completedRow, nullptr, column->count());
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void EarningsTab::refresh() {
    const std::optional<StaffMember> rider = watcher_->watch(riderProvider);
    page_->setVisible(rider.has_value());
    // Leaves the old figures in the labels; the page is hidden, and a later refresh with a rider
    // overwrites them before they matter.
    if (!rider) return;
    Orders today;
    // The day is taken from the clock on each refresh, so after midnight yesterday's deliveries
    // stay until the next refresh. The filter then keeps rider deliveries assigned to this rider.
    for (const WaiterOrder &order :
         delivery::deliveredOn(delivery::ordersOf(watcher_->watch(delivery::recentDeliveriesProvider)), DateTime::now()))
        if (order.isRiderDelivery() && order.assignedDeliveryBoyId == rider->id) today.push_back(order);
    // Newest first, the reverse of the orders tab.
    std::stable_sort(today.begin(), today.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
        return a.deliveredAt.value_or(a.createdAt).isAfter(b.deliveredAt.value_or(b.createdAt));
    });
    // The five figures and the rows below come from the same filtered list, so they agree. The
    // cash to deposit has its own provider and need not match today's cash.
    const delivery::DeliverySummary s = delivery::summarizeDeliveries(today);
    showCash(cash_, watcher_->watch(cashToDepositProvider));
    count_->setText(QString::number(s.count));
    collected_->setText(PriceText::format(s.collected));
    cashTaken_->setText(PriceText::format(s.cash));
    card_->setText(PriceText::format(s.card));
    fees_->setText(PriceText::format(s.deliveryCharges));
    none_->setVisible(today.empty());
    done_->sync(widgets::keyedBy(today, &WaiterOrder::id));
}

ProfileTab::ProfileTab(state::ProviderContainer &container, TabActions actions) : actions_(std::move(actions)) {
    QVBoxLayout *list = scrollingColumn(this);
    QVBoxLayout *column = pageIn(list, &page_);
    column->addWidget(Icon::label(Icon::deliveryDining, AppColors::neonGreen(), 48), 0, Qt::AlignHCenter);
    name_ = plain(QString(), AppTypography::headingSmall());
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);
    mobile_ = plain(QString(), AppTypography::bodyMedium());
    mobile_->setAlignment(Qt::AlignCenter);
    column->addWidget(mobile_);
    QFrame *stats = card();
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(plain(QStringLiteral("Lifetime"), AppTypography::label()));
    lifetime_ = plain(QString(), AppTypography::priceMedium());
    left->addWidget(lifetime_);
    left->addWidget(plain(QStringLiteral("deliveries"), AppTypography::bodySmall()));
    auto *right = new QVBoxLayout;
    right->addWidget(plain(QStringLiteral("Collected"), AppTypography::label()));
    collected_ = plain(QString(), AppTypography::priceMedium());
    right->addWidget(collected_);
    right->addWidget(plain(QStringLiteral("total"), AppTypography::bodySmall()));
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    static_cast<QVBoxLayout *>(stats->layout())->addLayout(row);
    column->addWidget(stats);
    cash_ = cashCard();
    column->addWidget(cash_.frame);
    // Only calls the callback; the page itself changes when refresh() finds no rider.
    auto *logout = AppButton::outlined(QStringLiteral("LOG OUT"), [this] { actions_.logout(); });
    logout->setObjectName(names::kLogout);
    logout->setColor(AppColors::error());
    logout->setFillWidth();
    column->addWidget(logout);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void ProfileTab::refresh() {
    const std::optional<StaffMember> rider = watcher_->watch(riderProvider);
    page_->setVisible(rider.has_value());
    if (!rider) return;
    name_->setText(rider->name);
    mobile_->setText(rider->mobile);
    Orders lifetime;
    // Unlike the earnings tab there is no filter by day, so the status is checked here instead.
    // How far back the two figures reach depends on what recentDeliveriesProvider holds.
    for (const WaiterOrder &order : delivery::ordersOf(watcher_->watch(delivery::recentDeliveriesProvider)))
        if (order.isRiderDelivery() && order.status == OrderStatus::delivered && order.assignedDeliveryBoyId == rider->id)
            lifetime.push_back(order);
    const delivery::DeliverySummary s = delivery::summarizeDeliveries(lifetime);
    lifetime_->setText(QString::number(s.count));
    collected_->setText(PriceText::format(s.collected));
    showCash(cash_, watcher_->watch(cashToDepositProvider));
}

}  // namespace features::rider
