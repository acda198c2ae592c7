/*
 * Holds a period's bills behind a reading that is put off until someone needs it, and turns bill
 * figures into the sales report's summary. Copies of one ReportBills share a reading, so the lists
 * are fetched once for all of them. Comparing two of them tries to answer from the box's revision
 * and the question first and reads bills only when that does not settle it. The summary takes its
 * bill figures from a tally and adds expenses and stock use from their repositories.
 */
#include "features/reports/report_data.h"

#include "core/database/database_service.h"
#include "core/database/repositories/expenses_repository.h"
#include "core/database/repositories/inventory_repository.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::reports {

struct ReportBills::Reading {
    std::function<Lists()> read;
    std::once_flag once;
    Lists lists;
    // Set only after the lists are filled, so a comparison can tell an unread reading from an
    // empty one.
    bool done = false;
    // The bills box as it stood when the reading was made: lists read later read the box as it
    // is then, so an unread one says nothing of the bills it stood for once the box changed.
    const void *box = nullptr;
    uint64_t revision = 0;
    // An empty question matches no other reading, not even another empty one.
    QString question;
};

ReportBills::ReportBills(Lists lists) : reading_(std::make_shared<Reading>()) {
    reading_->lists = std::move(lists);
    reading_->done = true;
    // Uses up the flag, so that lists() never calls `read`, which is unset here and would throw.
    std::call_once(reading_->once, [] {});
}

ReportBills ReportBills::reading(std::function<Lists()> read, QString question) {
    auto reading = std::make_shared<Reading>();
    reading->read = std::move(read);
    reading->question = std::move(question);
    box::TypedBox<Bill> &box = DatabaseService::billsBox();
    reading->box = &box;
    // Noted now and not when the lists are read, so a later change of the box shows up in
    // comparisons.
    reading->revision = box.revision();
    return ReportBills(std::move(reading));
}

const ReportBills::Lists &ReportBills::lists() const {
    // Threads asking at the same time wait for the one that reads. If `read` throws, the flag
    // stays unused and the next call tries again.
    std::call_once(reading_->once, [this] {
        reading_->lists = reading_->read();
        reading_->done = true;
    });
    return reading_->lists;
}

bool ReportBills::operator==(const ReportBills &other) const {
    if (reading_ == other.reading_) return true;
    const Reading &a = *reading_, &b = *other.reading_;
    // Readings built from ready lists have no box and revision 0, so two of them count as the same
    // box; with empty questions they go on to the comparison of the lists.
    const bool sameBox = a.box == b.box && a.revision == b.revision;
    if (sameBox && !a.question.isEmpty() && a.question == b.question) return true;
    // Bills never read of a box since changed cannot be told equal to anything.
    if (!sameBox && (!a.done || !b.done)) return false;
    return live() == other.live() && voided() == other.voided();
}

BillRepository::Bills billHistoryOf(const ReportBills &bills) {
    // Newest first, then the higher number; bills of one moment and number keep their order
    // (the live ones first). Sorted on their times in µs, not on the dates.
    struct Entry {
        int64_t micros;
        // Points into the lists held by `bills`, which saves copying shared pointers while
        // sorting.
        const BillRepository::BillPtr *bill;
    };
    std::vector<Entry> entries;
    entries.reserve(bills.live().size() + bills.voided().size());
    for (const auto *list : {&bills.live(), &bills.voided()})
        for (const auto &bill : *list) entries.push_back({bill->dateTime.microsecondsSinceEpoch(), &bill});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.micros != b.micros) return a.micros > b.micros;
        return (*a.bill)->billNumber > (*b.bill)->billNumber;
    });
    BillRepository::Bills all;
    all.reserve(entries.size());
    for (const Entry &e : entries) all.push_back(*e.bill);
    return all;
}

ReportData computeReportData(const BillRepository::Bills &live, const DateRange &range,
                             const ExpensesRepository &expenses, const InventoryRepository &inventory) {
    // The tally is the only step that walks the bills; a caller that already has one goes straight
    // to reportDataOf.
    return reportDataOf(salesTallyOf(live, range), range, expenses, inventory);
}

ReportData reportDataOf(const SalesTally &tally, const DateRange &range, const ExpensesRepository &expenses,
                        const InventoryRepository &inventory) {
    ReportData d;
    d.from = range.from;
    d.to = range.to;
    const DateTime from = range.from.toLocal();
    const DateTime to = range.to.toLocal();
    d.isSingleDay = from.year() == to.year() && from.month() == to.month() && from.day() == to.day();
    // Fills the inherited sales figures, `totalSales` among them, so it has to come before the
    // average below.
    static_cast<OrderTypeSales &>(d) = tally.sales;
    d.totalOrders = tally.bills;
    // Sales of 1200 over 8 orders give 150; without orders the average is 0 instead of a division
    // by zero.
    d.avgOrderValue = d.totalOrders > 0 ? d.totalSales / double(d.totalOrders) : 0;

    d.totalExpenses = expenses.getTotalExpensesRange(range.from, range.to);
    KeyedAmounts<double> byCategory;
    for (const auto &expense : expenses.getByDateRange(range.from, range.to))
        byCategory.add(expense->category, expense->amount);
    d.expensesByCategory = byCategory.entries;
    d.stockUsedCost = inventory.getConsumptionCostRange(range.from, range.to);
    d.stockUsedByCategory = inventory.getConsumptionBreakdownRange(range.from, range.to);

    d.allItems = tally.items;
    // Takes the first fifteen in the tally's order; with 8 items the smaller count keeps the end
    // iterator inside the list.
    d.topItems.assign(d.allItems.begin(), d.allItems.begin() + std::min<std::size_t>(15, d.allItems.size()));
    d.paymentBreakdown = tally.paymentBreakdown;
    d.vegNonVeg = tally.vegNonVeg;
    // Only one of the two series is filled. A single day gets all 24 hours, those without sales
    // included; a longer period leaves the hours empty and the peak hour at 0.
    if (d.isSingleDay) {
        for (int h = 0; h < 24; ++h) d.hourlySales.emplace_back(h, tally.hourlySales[size_t(h)]);
        d.peakHour = tally.peakHour;
    } else {
        d.dailySales = tally.dailySales;
    }
    return d;
}

KeyedAmounts<double> cardBrandBreakdownOf(const BillRepository::Bills &live) {
    return DayTotals::of(live).cardBrands();
}

}  // namespace features::reports
