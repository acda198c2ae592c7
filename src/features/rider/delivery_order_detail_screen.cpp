/*
 * Shows one delivery order and lets the rider move it from accepted to picked up, on the way and
 * delivered. The constructor builds the widgets once, and refresh() fills them from the newest
 * copy of the order each time watched data changes, replacing the swipe control only for a new
 * stage. A swipe runs advance(), which reads the order again and makes the server call for its
 * stage. The last step goes through deliver(), where the door code and then the payment must be
 * settled before the order is marked.
 */
#include "features/rider/delivery_order_detail_screen.h"

#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/delivery/customer_cancel_alert.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/pickup_settle.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/rider/code_sheets.h"
#include "features/rider/collect_payment_sheet.h"
#include "features/rider/object_names.h"
#include "platform/external_links.h"
#include "features/rider/widgets/stage_timeline.h"
#include "features/rider/widgets/swipe_to_confirm.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace features::rider {

namespace {

const QString kTag = QStringLiteral("rider");

// Used for text that comes from orders or settings: plain format keeps markup characters literal,
// and word wrap lets long addresses and item lists fit the width.
QLabel *plain(const TextStyle &style = AppTypography::bodyMedium()) {
    QLabel *label = styledLabel(QString(), style);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString payBadgeText(const WaiterOrder &order) {
    switch (payKindOf(order)) {
        case PayKind::card: return QStringLiteral("CARD");
        case PayKind::paid: return QStringLiteral("ALREADY PAID");
        // Cash leaves the switch and shares the final return, which also gives the function a
        // value on every path.
        case PayKind::cash: break;
    }
    return QStringLiteral("CASH");
}

}  // namespace

// The amount is used only on success, so a failed call never shows a sum as collected.
QString deliveredMessage(bool marked, const QString &amount) {
    return marked ? QStringLiteral("Delivered · collected ") + amount : QStringLiteral("Could not mark delivered — try again.");
}

// The order passed in is kept as the last fallback of liveOrder(), so the screen has something to
// show even when the id is in neither list.
DeliveryOrderDetailScreen::DeliveryOrderDetailScreen(QString orderId, WaiterOrder opened, QString riderId,
                                                     QString riderName, state::ProviderContainer &container)
    : orderId_(std::move(orderId)), opened_(std::move(opened)), riderId_(std::move(riderId)), riderName_(std::move(riderName)) {
    setObjectName(names::kOrder);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new PageBar(QString(), names::kOrder);
    title_ = bar->title();
    title_->setTextFormat(Qt::PlainText);
    outer->addWidget(bar);

    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 4, 16, 24));
    QVBoxLayout *column = scroll->column();
    timeline_ = new StageTimeline;
    timeline_->setObjectName(names::kOrderStage);
    column->addWidget(timeline_);
    auto *amountCard = new QFrame;
    amountCard->setProperty("card", true);
    auto *amountRow = new QHBoxLayout(amountCard);
    auto *amountColumn = new QVBoxLayout;
    amountColumn->addWidget(styledLabel(QStringLiteral("AMOUNT TO COLLECT"), AppTypography::label()));
    amount_ = plain(AppTypography::priceLarge());
    amount_->setObjectName(names::kOrderAmount);
    amountColumn->addWidget(amount_);
    amountRow->addLayout(amountColumn, 1);
    payBadge_ = plain(AppTypography::label());
    amountRow->addWidget(payBadge_);
    column->addWidget(amountCard);
    customerName_ = new delivery::IconLine(Icon::person, AppTypography::bodyMedium());
    customerName_->label()->setStyleSheet(QStringLiteral("font-weight: 700;"));
    customerPhone_ = new delivery::IconLine(Icon::phone, AppTypography::bodyMedium());
    customerAddress_ = new delivery::IconLine(Icon::place, AppTypography::bodyMedium());
    for (QWidget *line : {customerName_, customerPhone_, customerAddress_}) column->addWidget(line);
    auto *map = new QPushButton;
    map->setObjectName(names::kOrderMap);
    map->setFlat(true);
    auto *mapRow = new QHBoxLayout(map);
    mapRow->setContentsMargins(12, 8, 12, 8);
    mapRow->setSpacing(10);
    mapRow->addWidget(Icon::label(Icon::place, AppColors::neonGreen(), 24));
    auto *mapTexts = new QVBoxLayout;
    mapTexts->setSpacing(2);
    QLabel *open = plain(AppTypography::bodyMedium());
    open->setText(QStringLiteral("Open in Google Maps"));
    open->setStyleSheet(QStringLiteral("font-weight: 700;"));
    QLabel *tap = plain(AppTypography::bodySmall());
    tap->setText(QStringLiteral("Tap to navigate to the drop location"));
    tap->setProperty("tone", QStringLiteral("secondary"));
    mapTexts->addWidget(open);
    mapTexts->addWidget(tap);
    mapRow->addLayout(mapTexts, 1);
    mapRow->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22));
    // The labels lie on top of the button, so they let mouse events through; otherwise a tap on
    // the text or an icon would not press it.
    for (QWidget *w : map->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton takes its size hint from its own text and icon, not from a layout placed in
    // it, so the height is set by hand. A row hint of 48 gives 56, and one of 70 gives 70.
    map->setMinimumHeight(std::max(56, mapRow->sizeHint().height()));
    // The dot in the object name is escaped, or the style sheet would read it as a class selector.
    map->setStyleSheet(QStringLiteral("QPushButton#riderOrder\\.map { border: 1px solid %1; border-radius: 12px; }")
                           .arg(AppColors::surfaceBorder().name()));
    connect(map, &QPushButton::clicked, this, [this] {
        // Entry 2 is the map link, the same one the Navigate button opens. The size test covers
        // the time before links_ has been filled.
        if (links_.size() < 3 || links_[2].isEmpty()) return;
        haptics::selectionClick();
        platform::openExternalLink(links_[2]);
    });
    mapPanel_ = map;
    column->addWidget(map);
    actions_ = new QWidget;
    auto *actionRow = new QHBoxLayout(actions_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    // The call and navigate buttons, made once; each opens the link the order holds now.
    for (const QString &label :
         {QStringLiteral("Call\ncustomer"), QStringLiteral("Call\nrestaurant"), QStringLiteral("Navigate")}) {
        // links_ grows by one at the end of each pass, so its size numbers the buttons: 0 the
        // customer, 1 the restaurant, 2 the map. The handler keeps this index and not the link,
        // because refresh() replaces the links.
        const int index = int(links_.size());
        auto *button = AppButton::outlined(label, [this, index] {
            haptics::selectionClick();
            platform::openExternalLink(links_[size_t(index)]);
        });
        // Tiles of equal width, with little padding so that three fit a phone.
        button->setObjectName(names::orderAction(index));
        button->setProperty("dense", true);
        // The Ignored policy drops the width hint of the text, so the equal stretch factors alone
        // share out the row and the longest label does not widen its tile.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        actionRow->addWidget(button, 1);
        actionButtons_.push_back(button);
        links_.push_back(QString());
    }
    column->addWidget(actions_);
    items_ = plain();
    column->addWidget(items_);
    auto *stage = new QWidget;
    stageBox_ = new QVBoxLayout(stage);
    stageBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stage);
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    // Comes last because it leads to refresh(), which writes to nearly every widget built above.
    watcher_->rebuild();
}

// Looks in the active orders first, then in the recent deliveries, and otherwise returns the copy
// the screen was opened with. The first match wins, so an id present in both lists is shown as the
// active list has it. The result is a copy and stays valid when the lists change.
WaiterOrder DeliveryOrderDetailScreen::liveOrder() {
    for (const WaiterOrder &order : waiter::servedList(watcher_->watch(waiter::activeOrdersStreamProvider)))
        if (order.id == orderId_) return order;
    for (const WaiterOrder &order : delivery::ordersOf(watcher_->watch(delivery::recentDeliveriesProvider)))
        if (order.id == orderId_) return order;
    return opened_;
}

// Rewrites the texts on every run, then decides whether the stage area has to be rebuilt. An order
// without a customer name shows "Customer", while a missing phone or address hides its line.
void DeliveryOrderDetailScreen::refresh() {
    const WaiterOrder order = liveOrder();
    const auto settings = watcher_->watch(settingsProvider);
    const DeliveryStage stage = deliveryStageOf(order);
    const double amount = grandTotalOf(order, *settings);
    title_->setText(QStringLiteral("Order #") + order.displayOrderNumber());
    timeline_->setStage(stage);
    amount_->setText(PriceText::format(amount));
    payBadge_->setText(payBadgeText(order));
    const QString name = order.customerName.value_or(QString()).trimmed();
    customerName_->setText(name.isEmpty() ? QStringLiteral("Customer") : name);
    const QString phone = order.customerPhone.value_or(QString()).trimmed();
    customerPhone_->setText(phone);
    customerPhone_->setVisible(!phone.isEmpty());
    const QString address = order.deliveryAddress.value_or(QString()).trimmed();
    customerAddress_->setText(address);
    customerAddress_->setVisible(!address.isEmpty());

    const QString restaurantPhone = settings->phone.trimmed();
    const std::optional<QString> maps = order.deliveryMapsUrl();
    // The order of the entries must match the buttons made in the constructor, which find their
    // link by index. An empty entry means there is nothing to open, and the loop below hides that
    // button.
    links_ = {phone.isEmpty() ? QString() : QStringLiteral("tel:") + phone,
              restaurantPhone.isEmpty() ? QString() : QStringLiteral("tel:") + restaurantPhone, maps.value_or(QString())};
    for (size_t i = 0; i < actionButtons_.size(); ++i) actionButtons_[i]->setVisible(!links_[i].isEmpty());
    mapPanel_->setVisible(maps.has_value());

    QStringList items;
    // The price on a line covers the add-ons and the quantity: 120 with add-ons of 30, taken
    // twice, shows 300. Name and price go into one arg() call so that a "%3" inside an item's name
    // is not taken for a placeholder.
    for (const WaiterOrderItem &item : order.items)
        items << QStringLiteral("%1×  %2   %3")
                     .arg(item.quantity)
                     .arg(item.displayName(), PriceText::format((item.price + item.addOnsUnitTotal()) * double(item.quantity)));
    if (order.deliveryCharge > 0) items << QStringLiteral("Delivery charge   ") + PriceText::format(order.deliveryCharge);
    items_->setText(QStringLiteral("ITEMS\n") + items.join(QLatin1Char('\n')));

    // The stage action is made again only when the stage changes: a fresh swipe per stage.
    const bool cancelled = order.status == OrderStatus::cancelled;
    // A cancelled order has no stage of its own here, so an empty key stands for it.
    const std::optional<DeliveryStage> key = cancelled ? std::nullopt : std::optional<DeliveryStage>(stage);
    // Without the count test, an order that is already cancelled when opened could match an empty
    // shownStage_ and leave the box blank. Returning early also keeps a half-made swipe alive when
    // only a text such as the address has changed.
    if (shownStage_ == key && stageBox_->count() > 0) return;
    shownStage_ = key;
    clearLayout(stageBox_);
    if (cancelled) {
        QLabel *banner = plain(AppTypography::bodyLarge());
        banner->setObjectName(names::kOrderBanner);
        banner->setText(QStringLiteral("Order cancelled"));
        banner->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
        stageBox_->addWidget(banner);
        // Who called it off and why, so the rider knows what to tell the customer or the counter.
        QLabel *reason = plain(AppTypography::bodyMedium());
        reason->setObjectName(names::kOrderCancelReason);
        reason->setWordWrap(true);
        reason->setText(delivery::cancelledLine(order));
        stageBox_->addWidget(reason);
        return;
    }
    if (stage == DeliveryStage::delivered) {
        auto *banner = new delivery::IconLine(Icon::checkCircle, AppTypography::bodyLarge());
        banner->setIcon(Icon::checkCircle, AppColors::veg());
        banner->label()->setObjectName(names::kOrderBanner);
        // The recorded sum takes precedence over the computed one: if 450 was collected and the
        // total now works out at 470, the banner says 450. The total and "Cash" fill in only where
        // the order has no record.
        banner->setText(QStringLiteral("Delivered · %1 (%2)")
                            .arg(PriceText::format(order.collectedAmount.value_or(amount)),
                                 order.paymentMethod.value_or(QStringLiteral("Cash"))));
        banner->label()->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::veg().name()));
        stageBox_->addWidget(banner);
        return;
    }
    // The label names the stage the swipe leads to, not the present one: an accepted order offers
    // "Picked up". Delivered has returned above, so the last branch stands for on the way.
    const QString label = stage == DeliveryStage::accepted   ? QStringLiteral("Swipe — Picked up")
                          : stage == DeliveryStage::pickedUp ? QStringLiteral("Swipe — On the way")
                                                             : QStringLiteral("Swipe — Delivered");
    const bool last = stage == DeliveryStage::onTheWay;
    auto *swipe = new SwipeToConfirm(label, last ? Icon::doneAll : Icon::chevronRight,
                                     last ? AppColors::veg() : AppColors::neonGreen(), [this] { return advance(); });
    swipe->setObjectName(names::kOrderSwipe);
    stageBox_->addWidget(swipe);
}

// Judges the stage at the moment of the swipe rather than when the control was made. Settings and
// calls are copied out before the first wait, and no member is used after one, so this coroutine
// needs no check that the screen still exists.
QCoro::Task<> DeliveryOrderDetailScreen::advance() {
    const WaiterOrder order = liveOrder();
    const RestaurantSettings settings = *watcher_->read(settingsProvider);
    const delivery::DeliveryOrderCalls calls = watcher_->read(delivery::deliveryOrderCallsProvider);
    switch (deliveryStageOf(order)) {
        case DeliveryStage::accepted: {
            auto marking = calls.markPickedUp(order.id);
            co_await marking;
            break;
        }
        case DeliveryStage::pickedUp: {
            auto marking = calls.markOnTheWay(order.id);
            co_await marking;
            break;
        }
        case DeliveryStage::onTheWay: {
            auto delivering = deliver(order, settings);
            co_await delivering;
            break;
        }
        // Nothing is left to do if the order became delivered before the swipe was handled.
        case DeliveryStage::delivered:
            break;
    }
}

// Takes its steps in a fixed order: who delivers, the door code, the payment, then the server
// call. Leaving at any of the first three changes nothing on the order, so the rider can swipe
// again. The order and settings are taken by value because they must last through several waits.
QCoro::Task<> DeliveryOrderDetailScreen::deliver(WaiterOrder order, RestaurantSettings settings) {
    QPointer<DeliveryOrderDetailScreen> self(this);
    if (!order.isRiderDelivery()) {
        message(order.isPickup ? QStringLiteral("Pickup order — the customer collects it at the counter.")
                               : QStringLiteral("This order is delivered by its own partner."));
        co_return;
    }
    const delivery::DeliveryOrderCalls calls = watcher_->read(delivery::deliveryOrderCallsProvider);
    // The order shows that it has a code, never the code: the server checks what is typed.
    if (!order.deliveryOtp.value_or(QString()).trimmed().isEmpty()) {
        // Captures copies of the server call and the order id, not the screen, so the sheet can
        // ask several times without depending on this object.
        DoorCodeCheck check = [checkCode = calls.checkDeliveryCode, id = order.id](std::optional<QString> code) {
            return checkCode(id, std::move(code));
        };
        auto asking = showOtpVerifySheet(this, std::move(check));
        const std::optional<bool> passed = co_await asking;
        // Comparing with true stops on both false and none. self is tested first, as the screen
        // may have been destroyed while the sheet was open.
        if (!self || passed != true) co_return;
    }
    // Computed once and used for the sheet, the split, the server call and the message, so all
    // four agree even if settings change while the rider is collecting.
    const double amount = grandTotalOf(order, settings);
    auto collecting = showCollectPaymentSheet(this, amount);
    const std::optional<PaymentChoice> choice = co_await collecting;
    // Dismissing the payment sheet ends the delivery attempt here, even after a correct door code;
    // the next swipe starts again from the code.
    if (!self || !choice) co_return;
    const delivery::PaymentParts parts = delivery::paymentParts(*choice, amount);
    auto marking = calls.markDelivered(order.id, choice->method, amount, parts.card, parts.cash, riderId_, riderName_);
    const auto marked = co_await marking;
    // The call has been answered by now, so a closed screen loses only the message, not the
    // delivery.
    if (!self) co_return;
    message(deliveredMessage(marked.ok(), PriceText::format(amount)));
}

void DeliveryOrderDetailScreen::message(const QString &text) {
    SnackBarMessage m;
    m.text = text;
    showSnackBar(this, std::move(m));
}

}  // namespace features::rider
