#include "features/reports/sales_tally.h"

#include "core/utils/text_hash.h"
#include "models/order_status.h"

namespace features::reports {

namespace {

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
            t.pickupSales += b.total;
            ++t.pickupOrders;
        } else if (!OrderChannel::isAggregator(b.channel)) {
            t.deliverySales += b.total;
            ++t.deliveryOrders;
        }
    }
}

}  // namespace

SalesTally salesTallyOf(const BillRepository::Bills &live, const DateRange &range) {
    SalesTally t;
    bill_stats::TopItemsTally items;
    bill_stats::PaymentTally payments;
    bill_stats::TimeTally times(range.from, range.to);
    utils::TextMap<std::size_t> itemAt;
    std::vector<std::size_t> topRowOf;  // by menu item: the best sellers' row its last line went to
    for (std::size_t i = 0; i < live.size(); ++i) {
        // The bills lie scattered in memory: ask for the ones a few steps ahead early.
        if (i + 8 < live.size()) prefetch(live[i + 8].get());
        if (i + 4 < live.size()) {
            // A bill's lines are one block, a few cache lines each.
            const auto &lines = live[i + 4]->items;
            const char *end = reinterpret_cast<const char *>(lines.data() + lines.size());
            for (const char *at = reinterpret_cast<const char *>(lines.data()); at < end; at += 64) prefetch(at);
        }
        const Bill &bill = *live[i];
        addBill(t.sales, bill);
        payments.add(bill);
        times.add(bill);
        for (const BillItem &line : bill.items) {
            const int64_t qty = line.finalQty();
            const double revenue = line.total();
            auto at = itemAt.find(line.menuItemId);
            if (at == itemAt.end()) {
                at = itemAt.emplace(line.menuItemId, t.byMenuItem.size()).first;
                t.byMenuItem.push_back({line.menuItemId, {}, {}, false});
                topRowOf.push_back(bill_stats::TopItemsTally::kNoRow);
            }
            std::size_t &topRow = topRowOf[at->second];
            topRow = items.add(line, qty, revenue, topRow);
            bill_stats::addLine(t.vegNonVeg, line.isVeg, qty, revenue);
            MenuItemSales &item = t.byMenuItem[at->second];
            item.all.qty += qty;
            item.all.revenue += revenue;
            if (bill.isCancelled) continue;
            item.sold.qty += qty;
            item.sold.revenue += revenue;
            item.anySold = true;
        }
    }
    t.bills = int64_t(live.size());
    t.paymentBreakdown = payments.breakdown();
    t.items = std::move(items).rows();
    t.hourlySales = times.hourly();
    t.peakHour = times.peakHour();
    t.dailySales = std::move(times).daily();
    return t;
}

}  // namespace features::reports
