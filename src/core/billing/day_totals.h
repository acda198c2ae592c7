#pragma once

// What a run of live bills adds up to, folded a bill at a time: the totals by order type, tax
// and discount, by payment method, by hour, veg and non-veg, the best sellers and the sales of
// each menu item (the kitchen stations, the stock and the categories read these), card schemes
// and online partners. `DayTotalsBook` keeps the totals of each calendar day; a period's are its
// days added up newest first, which gives what one walk over its bills (newest first) gives:
// the same rows in the same order, the same amounts to the paisa.

#include "core/billing/counter_takings.h"
#include "core/billing/staff_takings.h"
#include "core/database/repositories/bill_statistics.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// What the bills themselves add up to, by order type.
struct OrderTypeSales {
    double totalSales = 0;
    double totalTax = 0;
    double totalDiscount = 0;
    double diningSales = 0;
    double parcelSales = 0;
    int64_t diningOrders = 0;
    int64_t parcelOrders = 0;
    double deliverySales = 0;  // the restaurant's own deliveries, not the partners'
    double pickupSales = 0;
    int64_t deliveryOrders = 0;
    int64_t pickupOrders = 0;
    bool operator==(const OrderTypeSales &) const = default;
};

// What one menu item's lines sold, quantity × parcel sets and total with add-ons.
struct MenuItemSales {
    QString menuItemId;
    bill_stats::LineFigures all;   // every line of the bills passed in
    bill_stats::LineFigures sold;  // lines of bills not cancelled
    bool anySold = false;          // such a line was met
    bool operator==(const MenuItemSales &) const = default;
};

// What one online partner's bills came to, in whole fils: a bill's gross is round(total × 100)
// and its commission round(gross × rate / 100).
struct PartnerSales {
    QString channel;
    int64_t orders = 0;
    int64_t grossFils = 0;
    int64_t frozenCommissionFils = 0;          // of the bills with a commission rate of their own
    std::map<int64_t, int64_t> unfrozenGross;  // the others, at the partner's current rate: gross → bills
    // The commission of all its bills, the others at `currentRate` percent.
    int64_t commissionFils(double currentRate) const;
};
int64_t partnerCommissionFils(int64_t grossFils, double ratePercent);

class DayTotals {
public:
    // The bills in the order a walk meets them (newest first); a bill's lines in their order.
    static DayTotals of(const std::vector<std::shared_ptr<Bill>> &bills);
    // The same with the voided bills of those days (latest cancelled first), the counters told
    // apart under `counterPrefix`, the restaurant's bill prefix.
    static DayTotals of(const std::vector<std::shared_ptr<Bill>> &bills, const std::vector<std::shared_ptr<Bill>> &voided,
                        const QString &counterPrefix);
    // Only the order types' sales and the payments of `bills` (a day's headline figures), the
    // other totals left empty: the same figures as `of`, without walking the bills' lines.
    static DayTotals salesOf(const std::vector<std::shared_ptr<Bill>> &bills);
    void add(const Bill &bill);
    // The same, with the calendar of the bills' hours at hand (bills come day by day).
    void add(const Bill &bill, bill_stats::TimeTally &hours);
    // A voided bill: only the counters' and the staff's voids count it.
    void addVoided(const Bill &bill);
    // Adds totals of bills met after these (older ones): rows first met there go last.
    void addLater(const DayTotals &later);

    int64_t bills() const { return bills_; }
    const OrderTypeSales &sales() const { return sales_; }
    const bill_stats::PaymentTally &payments() const { return payments_; }
    KeyedAmounts<double> paymentBreakdown() const { return payments_.breakdown(); }
    const bill_stats::VegNonVeg &vegNonVeg() const { return vegNonVeg_; }
    // The best sellers, most sold first; rows of equal quantity in the order first met.
    std::vector<bill_stats::ItemSales> topItems() const { return bill_stats::TopItemsTally(items_).rows(); }
    const std::vector<MenuItemSales> &byMenuItem() const { return byMenuItem_; }
    // Card takings by card scheme ("Not recorded" without one), tips of card and split bills
    // included, in the order first met.
    const KeyedAmounts<double> &cardBrands() const { return cardBrands_; }
    // The partners settling these bills, in the order first met.
    const std::vector<PartnerSales> &partners() const { return partners_; }
    const std::array<double, 24> &hourlySales() const { return hourly_; }
    const std::array<int64_t, 24> &hourlyCounts() const { return hourlyCounts_; }
    // The hour with the most bills; the earliest on a tie, 0 with none.
    int peakHour() const;
    // What each billing counter took, under the bill prefix these totals were added up with.
    const counter_takings::Slots &counters() const { return counters_; }
    const QString &counterPrefix() const { return counterPrefix_; }
    // Each staff member's takings and voids, in the order a walk meets them.
    std::vector<StaffTakings> staff() const { return staff_.rows(); }
    // The live bills that carry no shift.
    int64_t unassignedBills() const { return unassigned_; }
    int64_t voidedBills() const { return voided_; }

private:
    // The bill count, the order types' sales and the payments: what salesOf keeps of a bill.
    void addBillSales(const Bill &bill);
    friend struct DayTotalsCodec;  // keeps a day's totals in the day totals' file
    void addLine(const BillItem &line, bool sold);
    void addCard(const Bill &bill);
    PartnerSales &partner(const QString &channel);

    int64_t bills_ = 0;
    OrderTypeSales sales_;
    bill_stats::PaymentTally payments_;
    bill_stats::VegNonVeg vegNonVeg_;
    bill_stats::TopItemsTally items_;
    std::vector<MenuItemSales> byMenuItem_;  // in the order first met
    utils::TextMap<std::size_t> menuItemAt_;
    std::vector<std::size_t> topRowOf_;  // by menu item: the best sellers' row its last line went to
    std::vector<PartnerSales> partners_;
    KeyedAmounts<double> cardBrands_;
    std::array<double, 24> hourly_{};
    std::array<int64_t, 24> hourlyCounts_{};
    QString counterPrefix_;
    counter_takings::Slots counters_{};
    StaffTally staff_;
    int64_t unassigned_ = 0;
    int64_t voided_ = 0;
};
