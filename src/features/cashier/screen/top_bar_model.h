#pragma once

// What the cashier's top bar shows for a width, the cart, the settings and the live counts:
// the arrangement, every pill with its label, tooltip, accent and look, and the counters.

#include "core/theme/icon.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::cashier {

struct CurrentOrder;

enum class PillAccent { amber, blue, violet, orange, teal, red };

// What a pill does when tapped.
enum class PillAction { meal, parcel, delivery, dining, online, parcelPay, pending, deliveryOrders, orders };

struct TopBarPill {
    PillAction action;
    QString value;  // the meal of a meal pill
    QString icon;
    QString label;  // empty: icon only
    QString tooltip;
    PillAccent accent;
    bool selected = false;
    bool compact = false;
    bool operator==(const TopBarPill &) const = default;
};

// The live figures behind the counters.
struct TopBarCounts {
    int parcelPay = 0;       // parcels waiting to pay at the counter
    int pending = 0;         // pending bills + fired unbilled parcels
    int deliveries = 0;      // the business day's delivery and pickup orders
    int liveDeliveries = 0;  // of those, not delivered
    bool kitchenGateOn = false;
    int kitchenOrders = 0;  // active orders the kitchen board shows
};

struct TopBarView {
    bool compact = false;   // below 736: title row, then a wrapping row of groups
    bool showTitle = true;  // "Cashier": always when compact, else from 980
    bool fullCounterLabels = false;
    std::vector<TopBarPill> meals;
    std::vector<TopBarPill> orderTypes;
    std::optional<TopBarPill> online;
    std::vector<TopBarPill> counters;  // only those shown, in bar order
    bool fullscreen = false;
    Icon::Name fullscreenIcon = Icon::fullscreen;
    bool operator==(const TopBarView &) const = default;
};

struct TopBarInput {
    double width = 0;
    const CurrentOrder *cart = nullptr;
    const RestaurantSettings *settings = nullptr;  // none: the defaults
    std::optional<QString> meal;
    bool fullscreen = false;
    TopBarCounts counts;
};

class TopBarModel {
public:
    static constexpr double kCompactBelow = 736;
    static constexpr double kTitleFrom = 980;
    static constexpr double kFullCountersFrom = 1440;

    static TopBarView viewOf(const TopBarInput &input);
    // The partner channels of the settings' enabled channels, in the settings' order.
    static std::vector<QString> partnerChannels(const RestaurantSettings *settings);
    // The meal after a tap on `tapped`: none when it was already chosen.
    static std::optional<QString> mealAfterTap(const std::optional<QString> &current, const QString &tapped);
};

}  // namespace features::cashier
