#pragma once

// What the cashier's bill panel shows, computed afresh from the cart and its side state on
// every redraw: the header chip, the set bar, the active set's rows, the totals rows and the
// action buttons. The panel keeps nothing of its own.

#include "core/region/region_config.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct Bill;
struct RestaurantSettings;
struct Zone;

namespace features::cashier {

enum class PanelTone { none, accent, secondary, orange, blue, amber, red, grey };

struct PanelChip {
    QString text;
    PanelTone tone = PanelTone::none;
    bool operator==(const PanelChip &) const = default;
};

struct SetChipView {
    QString label;  // "Set 2"
    QString badge;  // "×3" when the multiplier is above 1
    bool active = false;
    bool operator==(const SetChipView &) const = default;
};

struct LineRowView {
    QString key;
    BillItem line;
    bool veg = false;
    QString name;
    QString addOns;  // "+ Cheese, Olives" or empty
    QString combo;   // "Fries + Coke" or empty
    QString note;    // "* no onion" or empty
    int64_t quantity = 0;
    double amount = 0;  // one pack; the set's multiplier is not applied
    bool inKitchen = false;
    bool canSwipe = false;
};

enum class TotalKind { subtotal, discount, addDiscount, cgst, sgst, tax, zoneCharge, roundOff, total, includedTax };

struct TotalRowView {
    TotalKind kind = TotalKind::subtotal;
    QString label;
    std::optional<double> amount;  // none for "Add discount"
    QString amountText;            // the amount in the region's money form ("-" in front for the discount)
    bool operator==(const TotalRowView &) const = default;
};

struct ActionView {
    bool shown = false;
    bool enabled = false;
    QString label;
    bool spinner = false;
    PanelTone tint = PanelTone::accent;  // grey when disabled for a reason other than "all sent"
    bool operator==(const ActionView &) const = default;
};

// The inputs of one derivation: everything the panel watches, already read.
struct BillPanelInputs {
    const CurrentOrder &cart;
    const RestaurantSettings &settings;
    const KitchenSent &kitchenSent;
    const QHash<int64_t, Zone> &zones;
    std::optional<KotFired> kotFired{};
    bool settling = false;               // a pending bill is being settled
    const Bill *settlingBill = nullptr;  // that bill when the pending list holds it
    bool linkedKitchenOrders = false;    // cashierLinkedWaiterOrdersProvider not empty
    bool parcelOrderId = false;          // cashierParcelOrderIdProvider set
    std::optional<ParcelVoice> voice{};
    bool sendInFlight = false;
};

struct BillPanelView {
    bool locked = false;
    bool empty = true;
    bool ready = false;
    bool tableReady = false;
    bool inclusive = false;  // the channel's prices include the tax (and the region allows it)

    PanelChip header;

    bool showSetBar = false;
    std::vector<SetChipView> sets;
    bool longPressRemovesSet = false;  // two or more sets
    bool showSetQty = false;           // the active set has lines
    QString setQtyText;                // "3P"
    int64_t activeSetIndex = 0;
    int64_t activeSetQty = 1;

    std::optional<ParcelVoice> voice;

    QString emptyHint;  // "Add items to Set 2" when the active set has no lines
    std::vector<LineRowView> lines;

    double subtotal = 0;
    double discount = 0;
    double zoneCharge = 0;
    BillTotals totals;
    std::vector<TotalRowView> totalRows;
    bool discountOpensSheet = false;  // off under a loyalty reward
    bool discountClosable = false;

    // A partner order: the settlement hint stands where the payment chips would.
    bool partnerHint = false;
    QString partnerTitle;
    QString partnerRef;  // "Ref <ref>  ·  not counted in the cash drawer", or the red hint
    bool partnerRefMissing = false;

    int64_t unsentUnits = 0;
    ActionView preBill, split, saveOnly, sendKot, billButton, clear;
};

class BillPanelModel {
public:
    static BillPanelView derive(const BillPanelInputs &in);
};

// The units of the cart not yet in the kitchen: per line key, the cart's units over all sets
// (quantity x the set's multiplier) less what the kitchen holds, summed where above 0.
int64_t unsentUnitsOf(const CurrentOrder &cart, const KitchenSent &kitchenSent);

}  // namespace features::cashier
