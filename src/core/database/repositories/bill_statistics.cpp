/*
 * Turns lists of bills into report figures: sales by day and hour, sales by item, veg against
 * non-veg, and takings by payment method. The free functions run the bills, or their lines,
 * through a running tally and read the result at the end. Item and payment tallies can also absorb
 * a later tally, with the earlier one setting the order of rows. Results taken from an rvalue
 * tally are moved out of it, so they must be the last thing asked of it.
 */
#include "core/database/repositories/bill_statistics.h"

#include "core/database/repositories/dated_queries.h"
#include "models/order_status.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace bill_stats {

namespace {

constexpr int64_t kHourMicros = 60LL * 60 * 1000 * 1000;
constexpr int64_t kDayMicros = 24 * kHourMicros;

using dated_queries::midnightOf;

// Replaces the amount of a key already present in its place, else adds the key last.
void setAmount(KeyedAmounts<double> &amounts, const QString &key, double amount) {
    for (auto &[k, v] : amounts.entries) {
        if (k == key) {
            v = amount;
            return;
        }
    }
    amounts.entries.emplace_back(key, amount);
}

void addPart(PaymentTally::Part &part, double amount) {
    part.amount += amount;
    // Zero and negative amounts enter the sum but do not count as a bill. A split of 300 cash, 200
    // card and 0 credit thus raises the bill count of cash and card only.
    if (amount > 0) ++part.bills;
}

// Adds the counts directly; going through addPart would count the whole later tally as one bill.
void addParts(PaymentTally::Part &part, const PaymentTally::Part &later) {
    part.amount += later.amount;
    part.bills += later.bills;
}

}  // namespace

// The calendar day and hour of bill times. Reading the local calendar costs a time-zone lookup,
// and a report's bills come day by day, so the last local day is remembered: inside it the
// hour follows from the time since midnight whenever the day has 24 even hours.
class TimeTally::Calendar {
public:
    DateTime midnightOf(const DateTime &at) {
        // The remembered day is a local one, so UTC times must not be measured against it.
        if (at.isUtc()) return dated_queries::midnightOf(at);
        return dayOf(at).midnight;
    }
    int hourOf(const DateTime &at) {
        if (at.isUtc()) return at.hour();
        const Day &day = dayOf(at);
        // Where the hours are uneven, elapsed time and clock time part ways, so the calendar is
        // asked after all.
        if (!day.evenHours) return at.hour();
        // 14:37 lies 52,620 seconds after midnight; divided by 3,600 and cut to a whole number
        // that is hour 14.
        return int((at.microsecondsSinceEpoch() - day.start) / kHourMicros);
    }

private:
    // Covers `start` up to but not including `end`, so two adjoining days never both claim an
    // instant.
    struct Day {
        DateTime midnight;
        int64_t start = 0, end = 0;
        bool evenHours = false;
    };
    // The reference points into `day_` and is overwritten by the next call for another day, so use
    // it before asking again. Bills in mixed order still get the right day, with a fresh calendar
    // lookup at each change.
    const Day &dayOf(const DateTime &at) {
        const int64_t t = at.microsecondsSinceEpoch();
        if (day_ && t >= day_->start && t < day_->end) return *day_;
        Day d;
        d.midnight = at.startOfDay();
        d.start = d.midnight.microsecondsSinceEpoch();
        d.end = d.midnight.addDays(1).microsecondsSinceEpoch();
        // `end` itself already belongs to the next day, hence one microsecond less.
        const DateTime lastMoment = DateTime::fromMicrosecondsSinceEpoch(d.end - 1);
        // Both conditions must hold before hours may be computed by division. On a day that skips
        // an hour at night, 10:00 comes only nine hours after midnight, and dividing would give
        // hour 9.
        d.evenHours =
            d.end - d.start == kDayMicros && d.midnight.timeZoneOffsetMinutes() == lastMoment.timeZoneOffsetMinutes();
        day_ = d;
        return *day_;
    }
    std::optional<Day> day_;
};

std::vector<DaySales> dailySalesOf(const Bills &bills, const DateTime &from, const DateTime &to) {
    // Given the range, the tally starts with a zero row for each of its days, so days without
    // sales still show up in the report.
    TimeTally tally(from, to);
    for (const auto &bill : bills) tally.add(*bill);
    return std::move(tally).daily();
}

std::array<double, 24> hourlySalesOf(const Bills &bills) {
    TimeTally tally;
    for (const auto &bill : bills) tally.add(*bill);
    return tally.hourly();
}

std::array<int64_t, 24> hourlyOrderCountOf(const Bills &bills) {
    TimeTally tally;
    for (const auto &bill : bills) tally.add(*bill);
    return tally.hourlyCounts();
}

int peakHourOf(const Bills &bills) {
    TimeTally tally;
    for (const auto &bill : bills) tally.add(*bill);
    return tally.peakHour();
}

VegNonVeg vegNonVegOf(const Bills &bills) {
    VegNonVeg split;
    for (const auto &bill : bills) {
        for (const BillItem &line : bill->items) addLine(split, line);
    }
    return split;
}

KeyedAmounts<double> paymentBreakdownOf(const Bills &bills) {
    PaymentTally tally;
    for (const auto &bill : bills) tally.add(*bill);
    return tally.breakdown();
}

std::vector<ItemSales> topSellingItemsOf(const Bills &bills) {
    TopItemsTally tally;
    for (const auto &bill : bills) {
        for (const BillItem &line : bill->items) tally.add(line);
    }
    return std::move(tally).rows();
}

void TopItemsTally::add(const BillItem &line) {
    add(line, line.finalQty(), line.total(), kNoRow);
}

// Returns the line's row, which the caller can pass as `hint` for a line likely to be the same
// item and so skip the map lookup. The hint is compared with the name first, so a stale one costs
// nothing but that lookup. Lines with a variation ignore it.
std::size_t TopItemsTally::add(const BillItem &line, int64_t qty, double revenue, std::size_t hint) {
    std::size_t at = kNoRow;
    if (hint < keys_.size() && !line.variationName && keys_[hint] == line.name) at = hint;
    if (at == kNoRow) {
        // Most lines have no size: their name is the key as it stands, not a copy.
        const QString sized = line.variationName ? line.name + QLatin1Char('|') + *line.variationName : QString();
        const QString &key = line.variationName ? sized : line.name;
        auto it = at_.find(key);
        if (it == at_.end()) {
            // A variation that is set but empty still has its own key: "Tea|" and "Tea" are
            // separate rows, both shown as "Tea".
            const bool named = line.variationName && !line.variationName->isEmpty();
            // `keys_` and `rows_` grow together, so one index serves both; the size is read before
            // the push and is therefore the new row's index.
            at_.emplace(key, rows_.size());
            keys_.push_back(key);
            // Price and veg mark come from the first line seen and are not updated by later ones.
            // The closing 1 starts `orders`, which counts lines: the same item on two lines of one
            // bill makes 2.
            rows_.push_back(ItemSales{named ? line.name + QStringLiteral(" - ") + *line.variationName : line.name, qty,
                                      revenue, line.price, line.isVeg, 1});
            return rows_.size() - 1;
        }
        at = it->second;
    }
    ItemSales &row = rows_[at];
    row.qty += qty;
    row.revenue += revenue;
    ++row.orders;
    return at;
}

// Known items are added to their row and new ones go to the end, so merging tallies in time order
// gives the same row order as a single pass. For a shared item this tally's name, price and veg
// mark stay.
void TopItemsTally::addLater(const TopItemsTally &later) {
    for (std::size_t i = 0; i < later.rows_.size(); ++i) {
        const ItemSales &row = later.rows_[i];
        auto it = at_.find(later.keys_[i]);
        if (it == at_.end()) {
            at_.emplace(later.keys_[i], rows_.size());
            keys_.push_back(later.keys_[i]);
            rows_.push_back(row);
            continue;
        }
        ItemSales &mine = rows_[it->second];
        mine.qty += row.qty;
        mine.revenue += row.revenue;
        mine.orders += row.orders;
    }
}

std::vector<ItemSales> TopItemsTally::rows() && {
    // Items with equal quantity keep their order of first appearance. Sorting breaks the link
    // between the rows and the indexes in `at_` and `keys_`, which is why this may only be called
    // on a tally that is given up.
    std::stable_sort(rows_.begin(), rows_.end(), [](const ItemSales &a, const ItemSales &b) { return a.qty > b.qty; });
    return std::move(rows_);
}

// A bill is booked first under its kind, then, for partner and custom methods, under its own name
// as well.
void PaymentTally::add(const Bill &bill) {
    const Method &method = methodOf(bill);
    switch (method.kind) {
    case Method::cash: addPart(cash_, bill.total); break;
    case Method::card: addPart(card_, bill.total); break;
    case Method::credit: addPart(credit_, bill.total); break;
    case Method::split:
        addPart(cash_, bill.splitCash);
        addPart(card_, bill.splitCard);
        addPart(credit_, bill.splitCredit);
        break;
    case Method::upi: addPart(upi_, bill.total); break;
    case Method::pending:
        // Bypasses addPart so that a pending bill is counted even when its total is zero.
        pending_.amount += bill.total;
        ++pending_.bills;
        break;
    case Method::partner: addPart(partnerAll_, bill.total); break;
    case Method::custom:
    case Method::other: break;
    }
    // Named entries are made for positive totals only, so a zero bill does not put an empty line
    // into the breakdown.
    if (!(bill.total > 0)) return;
    if (method.kind == Method::partner) {
        // Keyed by label, so partner methods that display alike share one amount.
        partners_.add(method.label, bill.total);
    } else if (method.kind == Method::custom) {
        custom_.add(bill.paymentMethod, bill.total);
    }
}

// `methods_` is not merged: it only remembers how a method's text is classified and fills again
// when needed.
void PaymentTally::addLater(const PaymentTally &later) {
    addParts(cash_, later.cash_);
    addParts(upi_, later.upi_);
    addParts(card_, later.card_);
    addParts(credit_, later.credit_);
    addParts(pending_, later.pending_);
    addParts(partnerAll_, later.partnerAll_);
    for (const auto &[label, amount] : later.partners_.entries) partners_.add(label, amount);
    for (const auto &[method, amount] : later.custom_.entries) custom_.add(method, amount);
}

// Classifies a payment method at its first bill and reuses the answer for later bills with the
// same text. Nothing stored here may therefore depend on any other field of the bill.
const PaymentTally::Method &PaymentTally::methodOf(const Bill &bill) {
    auto it = methods_.find(bill.paymentMethod);
    if (it != methods_.end()) return it->second;
    static const std::pair<QLatin1String, Method::Kind> kBuiltIn[] = {
        {QLatin1String("Cash"), Method::cash},   {QLatin1String("Card"), Method::card},
        {QLatin1String("Credit"), Method::credit}, {QLatin1String("Split"), Method::split},
        {QLatin1String("UPI"), Method::upi},     {QLatin1String("Pending"), Method::pending}};
    Method method;
    for (const auto &[name, kind] : kBuiltIn)
        if (bill.paymentMethod == name) method.kind = kind;
    // Built-in names win over partner settlements, and those over custom methods; each step runs
    // only while the kind is still `other`.
    if (method.kind == Method::other && OrderChannel::isSettlementMethod(bill.paymentMethod)) {
        method.kind = Method::partner;
        method.label = bill.paymentDisplay();  // a partner's label follows from the method alone
        method.channel = OrderChannel::channelOfSettlement(bill.paymentMethod).value_or(QString());
    } else if (method.kind == Method::other && bill.isCustomMethod()) {
        method.kind = Method::custom;
    }
    return methods_.emplace(bill.paymentMethod, std::move(method)).first->second;
}

KeyedAmounts<double> PaymentTally::breakdown() const {
    // These three lines appear even at zero, while Credit and Pending need a positive amount. A
    // single UPI bill of 250 gives Cash 0, UPI 250, Card 0.
    KeyedAmounts<double> breakdown{{QStringLiteral("Cash"), cash_.amount},
                                   {QStringLiteral("UPI"), upi_.amount},
                                   {QStringLiteral("Card"), card_.amount}};
    if (credit_.amount > 0) breakdown.entries.emplace_back(QStringLiteral("Credit"), credit_.amount);
    if (pending_.amount > 0) breakdown.entries.emplace_back(QStringLiteral("Pending"), pending_.amount);
    for (const auto &[label, amount] : partners_.entries) setAmount(breakdown, label, amount);
    for (const auto &[method, amount] : custom_.entries) setAmount(breakdown, method, amount);
    return breakdown;
}

void addLine(VegNonVeg &split, const BillItem &line) {
    addLine(split, line.isVeg, line.finalQty(), line.total());
}

void addLine(VegNonVeg &split, bool isVeg, int64_t qty, double revenue) {
    LineFigures &side = isVeg ? split.veg : split.nonVeg;
    side.qty += qty;
    side.revenue += revenue;
}

TimeTally::TimeTally() : calendar_(std::make_unique<Calendar>()) {}

TimeTally::TimeTally(const DateTime &from, const DateTime &to) : TimeTally() {
    const int64_t last = midnightOf(to).microsecondsSinceEpoch();
    // Both ends are included: the 1st to the 3rd gives three rows at zero. If `from` falls on a
    // later day than `to`, no row is made.
    for (DateTime day = midnightOf(from); day.microsecondsSinceEpoch() <= last; day = day.addMicroseconds(kDayMicros)) {
        dayAt_.insert(day.microsecondsSinceEpoch(), days_.size());
        days_.push_back(DaySales{day, 0});
    }
}

// Defined here because destroying the unique_ptr needs the full Calendar class, which is defined
// in this source.
TimeTally::~TimeTally() = default;

void TimeTally::add(const Bill &bill) {
    const DateTime day = calendar_->midnightOf(bill.dateTime);
    const int64_t key = day.microsecondsSinceEpoch();
    // Bills tend to come day by day, so the last row is tried before the map. The -1 marks that no
    // row was used yet; without it, the first bill could match the initial value of `lastDay_` by
    // chance.
    if (lastAt_ == std::size_t(-1) || key != lastDay_) {
        auto it = dayAt_.constFind(key);
        if (it == dayAt_.constEnd()) {
            it = dayAt_.insert(key, days_.size());
            // A day outside the range given at construction is appended, so rows run in date order
            // only if such bills arrive that way.
            days_.push_back(DaySales{day, 0});
        }
        lastDay_ = key;
        lastAt_ = *it;
    }
    days_[lastAt_].amount += bill.total;
    // Asked after midnightOf, so for a local time the day is already remembered and no second
    // lookup is needed.
    const int hour = calendar_->hourOf(bill.dateTime);
    hourly_[hour] += bill.total;
    ++counts_[hour];
}

int TimeTally::hourOf(const DateTime &at) {
    return calendar_->hourOf(at);
}

std::vector<DaySales> TimeTally::daily() && {
    return std::move(days_);
}

// Goes by the number of bills, not by money. The strict comparison lets the earlier hour win a
// tie: five bills at both 12 and 19 give 12. Without bills the answer is 0.
int TimeTally::peakHour() const {
    int peak = 0;
    for (int hour = 1; hour < 24; ++hour) {
        if (counts_[hour] > counts_[peak]) peak = hour;
    }
    return peak;
}

}  // namespace bill_stats
