#pragma once

// CurrentOrderNotifier: the one writer of the cashier's cart. Every operation reads the cart,
// builds a new one and replaces it; a refused operation changes nothing and says nothing (the
// screen shows its own message). Locks and kitchen quantities are read from the side providers
// at the moment of the call. Nothing here waits, except the seat's kitchen-order load, which
// runs on its own after selectTableAndSeat.

#include "core/state/provider_container.h"
#include "core/state/state_notifier.h"
#include "features/cashier/order/current_order.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct Bill;
struct MenuItem;
struct WaiterOrder;

namespace features::cashier {

struct OrderSide;

struct AddItemOptions {
    std::vector<AddOn> addOns{};
    std::optional<QString> note{};
    std::optional<QString> variationName{};
    std::optional<double> variationPrice{};
};

// The sets of the chosen seat's cart: its parked lines, followed by the current cart's folded
// lines when that cart is a seatless "Dining" or a "Delivery" cart with lines; unmerged.
std::vector<ParcelSet> seatSetsFor(const std::vector<BillItem> &currentFolded, const QString &currentOrderType,
                                   const std::vector<BillItem> &parked, const QString &currentSeatKey);

class CurrentOrderNotifier final : public state::StateNotifier<CurrentOrder> {
public:
    explicit CurrentOrderNotifier(state::Ref ref);

    // ---- lines and sets ---------------------------------------------------------------------
    void addItemWithQty(const MenuItem &item, int64_t quantity, int64_t parcelQty, QStringList comboComponents,
                        const AddItemOptions &options = {});
    void updateQuantity(const BillItem &line, int64_t quantity);
    void removeItem(const BillItem &line);  // one unit off
    void deleteItem(const BillItem &line);
    bool updateNote(const BillItem &line, const std::optional<QString> &note);
    void setParcelQtyForSet(int64_t index, int64_t parcelQty);
    void addParcelSet();
    void setActiveSet(int64_t index);
    void removeParcelSet(int64_t index);

    // ---- discount, payment, tip ------------------------------------------------------------
    void setDiscount(const QString &reason, const QString &type, double value);
    void clearDiscount();
    void setPaymentMethod(const QString &method);
    void setSplitPayment(double cash, double card, double credit = 0);
    void setTip(double tip);

    // Full reset (a business switch): as clearActiveSeat, and the parked parcel draft goes too.
    void clear();
    // A bill was made: the cart, its seat's parked lines and its side record go; only the parked
    // parcel draft stays (OrderSide::keptAfterBill).
    void clearAfterBill();

    // A bill being minted locks; else a held parcel unlocks; else a fired parcel KOT or a pending
    // settle locks.
    bool isLockedForBilling() const;
    bool isLineInKitchen(const BillItem &line) const;

    // ---- order type and channel ------------------------------------------------------------
    void setOrderType(const QString &orderType);
    void setChannel(const std::optional<QString> &channel);
    void setOnlineOrder(const QString &channel, const QString &reference);
    void clearOnlineOrder();
    void setAggregatorRef(const QString &reference);

    // ---- seats -------------------------------------------------------------------------------
    // Parks the current seat, loads the chosen one and starts the load of its kitchen orders.
    void selectTableAndSeat(int64_t table, int64_t seat);
    // Ends the order in progress without a bill (a KOT sent, a seat moved or left, a pending settle
    // dropped): the cart, its seat's parked lines and its side record go; the customers and the
    // parked parcel draft stay (OrderSide::keptForNextSeat, as when the counter takes another seat).
    void clearActiveSeat();

    // ---- loyalty -------------------------------------------------------------------------------
    void cancelLoyaltyReward();
    void attachLoyaltyCustomer(const std::optional<QString> &phone);
    // The reward line among `lines`: a plain line of the item first, else its first line; -1.
    static int64_t rewardLineIndex(const std::vector<BillItem> &lines, const QString &rewardItemId);

    // ---- kitchen orders ----------------------------------------------------------------------
    void reconcileFromWaiterOrders(const std::vector<WaiterOrder> &orders);
    void reconcileFiredParcel(const std::optional<WaiterOrder> &order);
    void loadPendingBillForSettle(const Bill &bill);
    void loadFiredParcelForBilling(const WaiterOrder &primary, const std::vector<WaiterOrder> &children);
    void loadHeldParcelForPayment(const WaiterOrder &order);

    // ---- parcel draft ------------------------------------------------------------------------
    // True when the restored cart holds a line.
    bool restoreParcelDraftIfAny();
    void clearParcelDraft();

    // The seat load's bound on its first answer.
    static constexpr int64_t kSeatLoadMs = 4'000;
    // A draft without a fired KOT is dropped when restored strictly later than this.
    static constexpr int64_t kDraftLifeMicros = 7'200'000'000;

private:
    // The seat's first list of kitchen orders within kSeatLoadMs, rebuilt into the cart while
    // the cart is still on that seat; a time-out or error leaves the parked lines.
    QCoro::Task<> maybeLoadWaiterOrders(int64_t table, int64_t seat);

    template <typename P>
    auto &side(const P &provider) const {
        return ref_.notifier(provider);
    }
    template <typename P>
    const auto &peek(const P &provider) const {
        return ref_.read(provider);
    }

    void replaceActiveSet(std::vector<BillItem> items, std::optional<int64_t> parcelQty = std::nullopt);
    // The index of the first line of the active set with `line`'s key, or -1.
    int64_t findLine(const BillItem &line) const;
    int64_t kitchenSentFor(const BillItem &line) const;
    void syncLoyaltyDiscount();
    void autosaveDining();
    void saveParcelDraft();
    void restoreParcelDraft();
    void endOrder(OrderSide next);
    void clearParcelAndFireLinks();
    void clearOrderLinks();  // linked orders and the kitchen-sent map
    void reprice();
    std::vector<AddOn> repriceAddOns(const std::vector<AddOn> &addOns, const MenuItem &item) const;
    double rewardValue() const;
    QString rewardItemId() const;

    mutable state::Ref ref_;
};

}  // namespace features::cashier
