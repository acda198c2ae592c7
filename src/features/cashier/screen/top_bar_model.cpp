/*
 * Turns settings, cart, counts and width into a complete description of the cashier's top bar
 * without touching a widget. viewOf() derives the width flags first and hands them to one builder
 * for each pill group, so the groups agree on when to shrink. Nothing is kept between calls.
 * Settings and cart may be null: the country then falls back to IN, the order type to Parcel, and
 * the online pill is left out when settings are missing.
 */
#include "features/cashier/screen/top_bar_model.h"

#include "core/theme/icon.h"
#include "features/cashier/order/current_order.h"
#include "models/menu_pricing.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

namespace features::cashier {

namespace {

// Adds an s for every n but 1, so plural(0, "bill") gives "bills". It suits regular plurals only;
// "live order" works because the s lands on its last word.
QString plural(int n, const QString &word) {
    return n == 1 ? word : word + QLatin1Char('s');
}

std::vector<TopBarPill> mealPills(const TopBarInput &in, bool compact) {
    const QString country = in.settings ? in.settings->country : QStringLiteral("IN");
    struct Meal {
        QString value;
        QString icon;
        PillAccent accent;
    };
    const Meal meals[] = {{QStringLiteral("Tiffin"), Icon::glyph(Icon::freeBreakfast), PillAccent::amber},
                          {QStringLiteral("Lunch"), Icon::glyph(Icon::wbSunny), PillAccent::blue},
                          {QStringLiteral("Dinner"), Icon::glyph(Icon::nightsStay), PillAccent::violet}};
    std::vector<TopBarPill> pills;
    for (const Meal &m : meals) {
        // The label stays empty, so the meal's name appears only in the tooltip. The country
        // changes that name, while selection compares the fixed value; an unset meal selects none.
        pills.push_back({PillAction::meal, m.value, m.icon, QString(), mealLabel(m.value, country), m.accent,
                         in.meal == m.value, compact});
    }
    return pills;
}

std::vector<TopBarPill> typePills(const TopBarInput &in, bool compact, bool iconOnly) {
    const QString type = in.cart ? in.cart->orderType : QStringLiteral("Parcel");
    // The text is read as Latin-1, so a label with other characters cannot go through this helper.
    const auto label = [&](const char *text) { return iconOnly ? QString() : QString::fromLatin1(text); };
    const bool dining = type == QLatin1String("Dining");
    // All three test the same type, so at most one is selected, and an unknown type selects none.
    return {
        {PillAction::parcel,
         {},
         Icon::glyph(Icon::takeoutDining),
         label("Parcel"),
         QStringLiteral("Parcel — takeaway"),
         PillAccent::orange,
         type == QLatin1String("Parcel"),
         compact},
        {PillAction::delivery,
         {},
         Icon::glyph(Icon::deliveryDining),
         label("Delivery"),
         QStringLiteral("Delivery — asks for the address"),
         PillAccent::teal,
         type == QLatin1String("Delivery"),
         compact},
        {PillAction::dining,
         {},
         Icon::glyph(Icon::restaurant),
         label("Dining"),
         dining ? QStringLiteral("Tap again to change table") : QStringLiteral("Dining — opens the table list"),
         PillAccent::blue,
         dining,
         compact},
    };
}

std::optional<TopBarPill> onlinePill(const TopBarInput &in, bool compact, bool iconOnly) {
    // Comes before the look at the cart: without an enabled partner channel there is no pill, even
    // if the cart already holds an aggregator order.
    if (TopBarModel::partnerChannels(in.settings).empty()) return std::nullopt;
    TopBarPill pill{PillAction::online, {}, Icon::glyph(Icon::storefront), {}, {}, PillAccent::teal, false, compact};
    if (!in.cart || !in.cart->isAggregatorOrder()) {
        pill.label = iconOnly ? QString() : QStringLiteral("Online");
        pill.tooltip = QStringLiteral("Online order (Talabat, Deliveroo…)");
        return pill;
    }
    // From here the cart is an aggregator order, and the channel's name is shown even when
    // iconOnly is set.
    const QString channel = OrderChannel::label(in.cart->channel.value_or(QString()));
    const QString ref = in.cart->aggregatorRef.value_or(QString()).trimmed();
    pill.selected = true;
    pill.label = channel;
    // The reference was trimmed, so one that is unset or only spaces also gives the red warning.
    if (ref.isEmpty()) {
        pill.icon = Icon::glyph(Icon::warning);
        pill.accent = PillAccent::red;
        pill.tooltip = channel + QStringLiteral(" · ref needed");
    } else {
        pill.tooltip = channel + QStringLiteral(" · ") + ref;
    }
    return pill;
}

std::vector<TopBarPill> counterPills(const TopBarCounts &c, bool full, bool compact) {
    std::vector<TopBarPill> pills;
    // With n = 3, full labels give "Pending · 3" and short ones just "3"; the tooltip keeps the
    // wording either way.
    const auto shown = [full](const QString &fullLabel, int n) { return full ? fullLabel : QString::number(n); };
    if (c.parcelPay > 0) {
        pills.push_back({PillAction::parcelPay,
                         {},
                         Icon::glyph(Icon::takeoutDining),
                         shown(QStringLiteral("Parcel Pay · %1").arg(c.parcelPay), c.parcelPay),
                         QStringLiteral("Parcel Pay · %1 awaiting payment").arg(c.parcelPay),
                         PillAccent::orange,
                         true,
                         compact});
    }
    if (c.pending > 0) {
        pills.push_back(
            {PillAction::pending,
             {},
             Icon::glyph(Icon::hourglassEmpty),
             shown(QStringLiteral("Pending · %1").arg(c.pending), c.pending),
             QStringLiteral("Pending · %1 %2 to settle").arg(c.pending).arg(plural(c.pending, QStringLiteral("bill"))),
             PillAccent::orange,
             true,
             compact});
    }
    if (c.deliveries > 0) {
        QString fullLabel = QStringLiteral("Delivery · %1").arg(c.deliveries);
        QString tooltip = QStringLiteral("Delivery · %1 today").arg(c.deliveries);
        // With 5 deliveries, 2 of them live, the label is "Delivery · 5 (2 live)" and the tooltip
        // "Delivery · 5 today, 2 still out". The short label is only "5".
        if (c.liveDeliveries >= 1) {
            fullLabel += QStringLiteral(" (%1 live)").arg(c.liveDeliveries);
            tooltip += QStringLiteral(", %1 still out").arg(c.liveDeliveries);
        }
        pills.push_back({PillAction::deliveryOrders,
                         {},
                         Icon::glyph(Icon::deliveryDining),
                         shown(fullLabel, c.deliveries),
                         tooltip,
                         PillAccent::teal,
                         true,
                         compact});
    }
    // Unlike the counters above, this pill is added even when its count is 0.
    TopBarPill orders{PillAction::orders,
                      {},
                      Icon::glyph(Icon::receiptLong),
                      QStringLiteral("Orders"),
                      QStringLiteral("Orders — view, edit or cancel"),
                      PillAccent::orange,
                      false,
                      compact};
    // Changes the look but not the action, which stays PillAction::orders. One live order gives
    // the tooltip "Kitchen · 1 live order"; with 0 the pill remains but is not selected.
    if (c.kitchenGateOn) {
        orders.icon = Icon::glyph(Icon::soupKitchen);
        orders.label = shown(QStringLiteral("Kitchen · %1").arg(c.kitchenOrders), c.kitchenOrders);
        orders.tooltip = QStringLiteral("Kitchen · %1 %2")
                             .arg(c.kitchenOrders)
                             .arg(plural(c.kitchenOrders, QStringLiteral("live order")));
        orders.selected = c.kitchenOrders > 0;
    }
    pills.push_back(orders);
    return pills;
}

}  // namespace

// Keeps the order of enabledChannels. Null settings give an empty list, which onlinePill() takes
// as a reason to show nothing.
std::vector<QString> TopBarModel::partnerChannels(const RestaurantSettings *settings) {
    std::vector<QString> channels;
    if (!settings) return channels;
    for (const QString &id : settings->enabledChannels)
        if (OrderChannel::isAggregator(id)) channels.push_back(id);
    return channels;
}

std::optional<QString> TopBarModel::mealAfterTap(const std::optional<QString> &current, const QString &tapped) {
    // Tapping the chosen meal clears it: Lunch then Lunch gives no meal, Lunch then Dinner gives
    // Dinner. An unset current never equals a value, so a first tap selects.
    if (current == tapped) return std::nullopt;
    return tapped;
}

TopBarView TopBarModel::viewOf(const TopBarInput &in) {
    TopBarView view;
    // A compact bar gets the title and full counters whatever its width, so these can be missing
    // only when the bar is not compact.
    view.compact = in.width < kCompactBelow;
    view.showTitle = view.compact || in.width >= kTitleFrom;
    view.fullCounterLabels = view.compact || in.width >= kFullCountersFrom;
    // Tests the width alone: a compact bar narrower than kTitleFrom shows its title yet drops the
    // order type labels.
    const bool iconOnly = in.width < kTitleFrom;
    view.meals = mealPills(in, view.compact);
    view.orderTypes = typePills(in, view.compact, iconOnly);
    view.online = onlinePill(in, view.compact, iconOnly);
    view.counters = counterPills(in.counts, view.fullCounterLabels, view.compact);
    view.fullscreen = in.fullscreen;
    view.fullscreenIcon = in.fullscreen ? Icon::fullscreenExit : Icon::fullscreen;
    return view;
}

}  // namespace features::cashier
