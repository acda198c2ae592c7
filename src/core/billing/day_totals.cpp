/*
 * Folds bills into running totals and merges the totals of separate runs. Each bill passes through
 * add, which feeds the sales, payments, hours, lines, card schemes, counters, staff and partners
 * in turn; voided bills take a much shorter path. Rows keep the order in which they were first
 * met, so bills must be folded, and runs merged, newest first. Partner money is held in whole
 * fils, with commission rounded bill by bill.
 */
#include "core/billing/day_totals.h"

#include "core/utils/money.h"
#include "models/order_status.h"

namespace {

// Only a hint to the processor: the totals come out the same where it does nothing.
inline void prefetch(const void *address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

void addBill(OrderTypeSales &t, const Bill &b) {
    t.totalSales += b.total;
    t.totalTax += b.cgst + b.sgst;
    t.totalDiscount += b.discountAmount;
    if (b.orderType == QLatin1String("Dining")) {
        t.diningSales += b.total;
        ++t.diningOrders;
    } else if (b.orderType == QLatin1String("Parcel")) {
        t.parcelSales += b.total;
        ++t.parcelOrders;
    } else if (b.orderType == QLatin1String("Delivery")) {
        if (b.isPickup) {
            // Pickup is tested before the channel, so a pickup bill counts here whatever its
            // channel. An aggregator's other deliveries enter totalSales but no order type, so the
            // types can add up to less than the total.
            t.pickupSales += b.total;
            ++t.pickupOrders;
        } else if (!OrderChannel::isAggregator(b.channel)) {
            t.deliverySales += b.total;
            ++t.deliveryOrders;
        }
    }
}

void addSales(OrderTypeSales &t, const OrderTypeSales &o) {
    t.totalSales += o.totalSales;
    t.totalTax += o.totalTax;
    t.totalDiscount += o.totalDiscount;
    t.diningSales += o.diningSales;
    t.parcelSales += o.parcelSales;
    t.diningOrders += o.diningOrders;
    t.parcelOrders += o.parcelOrders;
    t.deliverySales += o.deliverySales;
    t.pickupSales += o.pickupSales;
    t.deliveryOrders += o.deliveryOrders;
    t.pickupOrders += o.pickupOrders;
}

void addFigures(bill_stats::LineFigures &to, const bill_stats::LineFigures &from) {
    to.qty += from.qty;
    to.revenue += from.revenue;
}

}  // namespace

int64_t partnerCommissionFils(int64_t grossFils, double ratePercent) {
    return money::roundBinary(static_cast<double>(grossFils) * ratePercent / 100);
}

int64_t PartnerSales::commissionFils(double currentRate) const {
    int64_t fils = frozenCommissionFils;
    // Rounds each bill, not the sum: three bills of 333 fils at 10 percent give 3 × 33 = 99, where
    // 999 at once would give 100. Equal grosses round alike, so one rounding is multiplied by the
    // bill count.
    for (const auto &[gross, bills] : unfrozenGross) fils += bills * partnerCommissionFils(gross, currentRate);
    return fils;
}

void DayTotals::addCard(const Bill &bill) {
    if (bill.isCancelled) return;
    const bool card = bill.paymentMethod == QLatin1String("Card");
    const bool split = bill.paymentMethod == QLatin1String("Split");
    // A card bill brings its total, a split one only its card portion, and both bring the tip: a
    // split bill with 200 on card and a tip of 20 adds 220. Other methods come to 0 and leave no
    // row.
    const double amount = (card ? bill.total : split ? bill.splitCard : 0) + (card || split ? bill.tipAmount : 0);
    if (amount <= 0) return;
    const QString brand = bill.cardBrand.value_or(QString()).trimmed();
    cardBrands_.add(brand.isEmpty() ? QStringLiteral("Not recorded") : brand, amount);
}

PartnerSales &DayTotals::partner(const QString &channel) {
    for (PartnerSales &p : partners_)
        if (p.channel == channel) return p;
    // May move the vector's storage, so a reference from an earlier call must not be used after
    // this one.
    partners_.push_back(PartnerSales{channel, 0, 0, 0, {}});
    return partners_.back();
}

DayTotals DayTotals::of(const std::vector<std::shared_ptr<Bill>> &bills) {
    return of(bills, {}, QString());
}

DayTotals DayTotals::of(const std::vector<std::shared_ptr<Bill>> &bills, const std::vector<std::shared_ptr<Bill>> &voided,
                        const QString &counterPrefix) {
    DayTotals t;
    // Set before the first bill is folded, because the counter slots are worked out from it.
    t.counterPrefix_ = counterPrefix;
    bill_stats::TimeTally hours;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        // The bills lie scattered in memory: ask for the ones a few steps ahead early.
        if (i + 8 < bills.size()) prefetch(bills[i + 8].get());
        // Reading a bill's items touches the bill itself, so this looks 4 ahead rather than 8: by
        // then the bill was already asked for four steps earlier.
        if (i + 4 < bills.size()) {
            // A bill's lines are one block, a few cache lines each.
            const auto &lines = bills[i + 4]->items;
            const char *end = reinterpret_cast<const char *>(lines.data() + lines.size());
            for (const char *at = reinterpret_cast<const char *>(lines.data()); at < end; at += 64) prefetch(at);
        }
        t.add(*bills[i], hours);
    }
    for (const auto &bill : voided) t.addVoided(*bill);
    return t;
}

DayTotals DayTotals::salesOf(const std::vector<std::shared_ptr<Bill>> &bills) {
    DayTotals t;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        if (i + 8 < bills.size()) prefetch(bills[i + 8].get());
        t.addBillSales(*bills[i]);
    }
    return t;
}

void DayTotals::addVoided(const Bill &bill) {
    ++voided_;
    counter_takings::addVoided(counters_, bill, counterPrefix_);
    staff_.addVoided(bill);
}

void DayTotals::add(const Bill &bill) {
    bill_stats::TimeTally hours;
    add(bill, hours);
}

void DayTotals::addBillSales(const Bill &bill) {
    ++bills_;
    addBill(sales_, bill);
    payments_.add(bill);
}

void DayTotals::add(const Bill &bill, bill_stats::TimeTally &hours) {
    // Sales, payments, hours and staff are handed cancelled bills too; card schemes, counters,
    // unassigned bills and partners leave them out.
    addBillSales(bill);
    const int hour = hours.hourOf(bill.dateTime);
    hourly_[std::size_t(hour)] += bill.total;
    ++hourlyCounts_[std::size_t(hour)];
    for (const BillItem &line : bill.items) addLine(line, !bill.isCancelled);
    addCard(bill);
    if (!bill.isCancelled) counter_takings::addLive(counters_, bill, counterPrefix_);
    staff_.addLive(bill);
    if (!bill.isCancelled && (!bill.sessionId || bill.sessionId->isEmpty())) ++unassigned_;
    const QString &channel = payments_.partnerOf(bill);
    if (channel.isEmpty() || bill.isCancelled) return;
    PartnerSales &sales = partner(channel);
    const int64_t gross = money::hundredthsOf(bill.total);
    ++sales.orders;
    sales.grossFils += gross;
    // A bill's own rate fixes its commission now. A missing, zero or negative rate leaves it open,
    // and only the gross is kept: two such bills of 45000 fils are stored as 45000 → 2, to be
    // charged at whatever rate is asked for later.
    if (bill.commissionRate && *bill.commissionRate > 0)
        sales.frozenCommissionFils += partnerCommissionFils(gross, *bill.commissionRate);
    else
        ++sales.unfrozenGross[gross];
}

void DayTotals::addLine(const BillItem &line, bool sold) {
    const int64_t qty = line.finalQty();
    const double revenue = line.total();
    auto at = menuItemAt_.find(line.menuItemId);
    if (at == menuItemAt_.end()) {
        // The index is taken before the push, so it names the row about to be added. byMenuItem_
        // and topRowOf_ grow together and share this index.
        at = menuItemAt_.emplace(line.menuItemId, byMenuItem_.size()).first;
        byMenuItem_.push_back({line.menuItemId, {}, {}, false});
        topRowOf_.push_back(bill_stats::TopItemsTally::kNoRow);
    }
    std::size_t &topRow = topRowOf_[at->second];
    // The row the item's last line went to is passed in and replaced by the one used now; an
    // item's first line passes kNoRow.
    topRow = items_.add(line, qty, revenue, topRow);
    bill_stats::addLine(vegNonVeg_, line.isVeg, qty, revenue);
    MenuItemSales &item = byMenuItem_[at->second];
    item.all.qty += qty;
    item.all.revenue += revenue;
    // The figures above include lines of cancelled bills; those below do not.
    if (!sold) return;
    item.sold.qty += qty;
    item.sold.revenue += revenue;
    item.anySold = true;
}

// The argument must hold the older bills: for days 3, 2 and 1, start with 3, then add 2, then 1.
// Swapping them changes the order of rows.
void DayTotals::addLater(const DayTotals &later) {
    bills_ += later.bills_;
    addSales(sales_, later.sales_);
    payments_.addLater(later.payments_);
    addFigures(vegNonVeg_.veg, later.vegNonVeg_.veg);
    addFigures(vegNonVeg_.nonVeg, later.vegNonVeg_.nonVeg);
    items_.addLater(later.items_);
    for (const MenuItemSales &sales : later.byMenuItem_) {
        auto at = menuItemAt_.find(sales.menuItemId);
        if (at == menuItemAt_.end()) {
            menuItemAt_.emplace(sales.menuItemId, byMenuItem_.size());
            byMenuItem_.push_back(sales);
            // The row numbers in `later` belong to its own best-seller tally, so none is carried
            // over and the next line of this item starts without one.
            topRowOf_.push_back(bill_stats::TopItemsTally::kNoRow);
            continue;
        }
        MenuItemSales &item = byMenuItem_[at->second];
        addFigures(item.all, sales.all);
        addFigures(item.sold, sales.sold);
        item.anySold = item.anySold || sales.anySold;
    }
    for (const PartnerSales &sales : later.partners_) {
        PartnerSales &mine = partner(sales.channel);
        mine.orders += sales.orders;
        mine.grossFils += sales.grossFils;
        mine.frozenCommissionFils += sales.frozenCommissionFils;
        // Counts merge by gross: 45000 → 2 and 45000 → 1 become 45000 → 3, so commission is still
        // rounded per bill after the merge.
        for (const auto &[gross, bills] : sales.unfrozenGross) mine.unfrozenGross[gross] += bills;
    }
    for (const auto &[brand, amount] : later.cardBrands_.entries) cardBrands_.add(brand, amount);
    for (std::size_t h = 0; h < 24; ++h) {
        hourly_[h] += later.hourly_[h];
        hourlyCounts_[h] += later.hourlyCounts_[h];
    }
    // Slots are added by position, so both sides need to have been sorted under the same bill
    // prefix.
    counter_takings::addLater(counters_, later.counters_);
    staff_.addLater(later.staff_);
    unassigned_ += later.unassigned_;
    voided_ += later.voided_;
}

int DayTotals::peakHour() const {
    int peak = 0;
    for (int hour = 1; hour < 24; ++hour) {
        // Strictly greater keeps the earlier hour on a tie: 5 bills at 12 and 5 at 19 give 12.
        if (hourlyCounts_[std::size_t(hour)] > hourlyCounts_[std::size_t(peak)]) peak = hour;
    }
    return peak;
}
