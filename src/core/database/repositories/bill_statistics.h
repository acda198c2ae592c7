#pragma once

#include "core/utils/date_time.h"
#include "core/utils/text_hash.h"
#include "models/bill.h"
#include "models/keyed_amounts.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct DayTotalsCodec;  // core/billing/day_totals_file.cpp

// Sales figures over the bills a report passes in (usually the live bills of a period or a
// shift). One pass each, no side effects, no look at `isCancelled`: the caller chooses the bills.
// A line counts quantity x parcel sets; its revenue is its total with add-ons; a bill counts its total.
namespace bill_stats {

using Bills = std::vector<std::shared_ptr<Bill>>;

struct DaySales {
    DateTime day;  // local midnight
    double amount = 0;
    bool operator==(const DaySales &) const = default;
};

struct LineFigures {
    int64_t qty = 0;
    double revenue = 0;
    bool operator==(const LineFigures &) const = default;
};

struct VegNonVeg {
    LineFigures veg;
    LineFigures nonVeg;
    bool operator==(const VegNonVeg &) const = default;
};

// One row of the best sellers: an item, or an item in one variation.
struct ItemSales {
    QString name;
    int64_t qty = 0;
    double revenue = 0;
    double price = 0;  // unit price of the first line met
    bool isVeg = false;
    int64_t orders = 0;  // lines, not bills
    bool operator==(const ItemSales &) const = default;
};

// Every day from `from`'s midnight to `to`'s midnight at 0, ascending; a bill of a day outside
// the range adds its day at the end.
std::vector<DaySales> dailySalesOf(const Bills &bills, const DateTime &from, const DateTime &to);
std::array<double, 24> hourlySalesOf(const Bills &bills);
std::array<int64_t, 24> hourlyOrderCountOf(const Bills &bills);
// The hour with the most bills; the earliest on a tie, 0 with none.
int peakHourOf(const Bills &bills);
VegNonVeg vegNonVegOf(const Bills &bills);
// "Cash", "UPI" and "Card" always; "Credit" and "Pending" when above 0; then partner labels and
// custom methods in order of first appearance. Split bills count through their parts; COD not at all.
KeyedAmounts<double> paymentBreakdownOf(const Bills &bills);
// Rows by quantity, most first; rows of equal quantity keep the order they were first met.
std::vector<ItemSales> topSellingItemsOf(const Bills &bills);

// The figures above taken a bill or a line at a time, for a report that reads its bills' lines
// once for all of them (each walk over a period's lines reads them from memory again). The
// functions above are these tallies over one list.

// The best sellers of `topSellingItemsOf`.
class TopItemsTally {
public:
    static constexpr std::size_t kNoRow = std::size_t(-1);

    void add(const BillItem &line);
    // The same with the line's quantity and total at hand. `hint` is the row a line of the same
    // menu item went to (or kNoRow): when it is this line's row, its name is compared instead of
    // looked up. Gives the row the line went to.
    std::size_t add(const BillItem &line, int64_t qty, double revenue, std::size_t hint);
    // Adds the rows of lines met after these: a row first met there goes last.
    void addLater(const TopItemsTally &later);
    std::vector<ItemSales> rows() &&;

private:
    friend struct ::DayTotalsCodec;  // keeps a day's tally in the day totals' file
    std::vector<ItemSales> rows_;
    std::vector<QString> keys_;  // each row's key
    utils::TextMap<std::size_t> at_;
};

// The one fold of sales by payment method: the breakdown of `paymentBreakdownOf`, and the
// takings of each kind with the bills that paid some of it.
class PaymentTally {
public:
    struct Part {
        double amount = 0;
        int64_t bills = 0;  // the bills whose part is above 0
        bool operator==(const Part &) const = default;
    };

    void add(const Bill &bill);
    // Adds the amounts of bills met after these: a partner or method first met there goes last.
    void addLater(const PaymentTally &later);
    KeyedAmounts<double> breakdown() const;

    // Cash, card and credit take their parts of split bills too.
    Part cash() const { return cash_; }
    Part upi() const { return upi_; }
    Part card() const { return card_; }
    Part credit() const { return credit_; }
    // Every pending bill counts, whatever its total.
    Part pending() const { return pending_; }
    // Every partner-settled bill's total.
    Part partners() const { return partnerAll_; }
    // Custom methods' totals above 0, in the order first met.
    const KeyedAmounts<double> &customMethods() const { return custom_; }
    // The online partner a bill's method settles with ("talabat"), or "" for none; worked out
    // once per method.
    const QString &partnerOf(const Bill &bill) { return methodOf(bill).channel; }

private:
    // Where a method's amounts go; worked out once per method met.
    struct Method {
        enum Kind { cash, card, credit, split, upi, pending, partner, custom, other } kind = other;
        QString label;    // a partner's
        QString channel;  // a known partner's id
    };
    const Method &methodOf(const Bill &bill);
    friend struct ::DayTotalsCodec;  // keeps a day's tally in the day totals' file

    Part cash_, upi_, card_, credit_, pending_, partnerAll_;
    KeyedAmounts<double> partners_, custom_;
    utils::TextMap<Method> methods_;
};

void addLine(VegNonVeg &split, const BillItem &line);
// The same with the line's quantity and total at hand.
void addLine(VegNonVeg &split, bool isVeg, int64_t qty, double revenue);

// The sales by calendar day of `dailySalesOf` and by hour of `hourlySalesOf` with the bills per
// hour of `hourlyOrderCountOf`.
class TimeTally {
public:
    TimeTally();
    // The days from `from`'s midnight to `to`'s come first, each at 0 until a bill adds to it.
    TimeTally(const DateTime &from, const DateTime &to);
    TimeTally(const TimeTally &) = delete;
    TimeTally &operator=(const TimeTally &) = delete;
    ~TimeTally();
    void add(const Bill &bill);
    // The local hour of a bill time, 0 to 23.
    int hourOf(const DateTime &at);
    std::vector<DaySales> daily() &&;
    const std::array<double, 24> &hourly() const { return hourly_; }
    const std::array<int64_t, 24> &hourlyCounts() const { return counts_; }
    int peakHour() const;

private:
    class Calendar;
    std::unique_ptr<Calendar> calendar_;
    std::vector<DaySales> days_;
    QHash<int64_t, std::size_t> dayAt_;
    // The day of the last bill: the bills come day by day.
    int64_t lastDay_ = 0;
    std::size_t lastAt_ = std::size_t(-1);
    std::array<double, 24> hourly_{};
    std::array<int64_t, 24> counts_{};
};

}  // namespace bill_stats
