/*
 * Groups bills by the partner their payment method settles with and works out each partner's
 * sales, commission, further charges and best sellers. Each bill adds to its partner's Acc, and
 * only when all bills are in does rowOf turn an Acc into a report row. Bills whose payment method
 * belongs to no partner are left out. One Lookups object serves the whole run, so partner and
 * time-zone lookups are not repeated for each bill.
 */
#include "features/reports/channel_report.h"

#include "core/billing/items_sold.h"
#include "core/utils/money.h"
#include "core/utils/text_hash.h"
#include "models/channel_charge.h"
#include "models/order_status.h"
#include "models/settings_rules.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace features::reports {

namespace {

struct Day {
    int64_t orders = 0;
    double sales = 0;
};

// Running sums of one partner. Sales and commission are kept in whole hundredths, so adding many
// bills brings no binary drift into them.
struct Acc {
    QString channel;
    std::optional<double> settingsRate;  // the settings' commission, read at the first bill without its own
    int64_t orders = 0;
    int64_t salesFils = 0;
    int64_t commissionFils = 0;
    double gross = 0;
    double discounts = 0;
    double tax = 0;
    bool inclusive = false;
    bool exclusive = false;
    int64_t cancelledCount = 0;
    double cancelledAmount = 0;
    // A set, so many bills in one week count that week once for the flat weekly charges.
    std::unordered_set<QString, utils::TextHash> weeks;
    ItemsSold items;
    // Ordered by key, which is date order; rowOf walks it backwards to get the newest day first.
    std::map<int, Day> days;  // by local date, yyyymmdd
};

// The local date of a bill and its ISO week, kept for the local day last met: the bills come in
// time order, so most fall in the day before them and need no time-zone lookup.
struct LocalDay {
    int64_t start = 0, end = 0;  // [local midnight, next local midnight) in µs
    int date = 0;                // yyyymmdd
    QString week;
};

// What repeats over many bills, worked out once: the partner of each payment method and the
// local day of each bill time.
struct Lookups {
    utils::TextMap<std::optional<QString>> partnerOf;
    LocalDay day;

    const std::optional<QString> &partner(const QString &method) {
        auto it = partnerOf.find(method);
        // A method without a partner is stored too, as an empty optional, so it is looked up only
        // once.
        if (it == partnerOf.end()) it = partnerOf.emplace(method, OrderChannel::channelOfSettlement(method)).first;
        return it->second;
    }
    // The result refers to the one day held here and changes with the next call for another day,
    // so read it before asking again.
    const LocalDay &dayOf(const DateTime &when) {
        const int64_t t = when.microsecondsSinceEpoch();
        // Before the first bill start and end are both 0, so the test fails and the day is worked
        // out.
        if (day.end > day.start && t >= day.start && t < day.end) return day;
        const DateTime local = when.toLocal();
        const DateTime midnight = local.startOfDay();
        day.start = midnight.microsecondsSinceEpoch();
        day.end = midnight.addDays(1).microsecondsSinceEpoch();
        // 7 March 2000 becomes 20000307, so comparing the numbers compares the dates.
        day.date = local.year() * 10'000 + local.month() * 100 + local.day();
        day.week = ChannelSettlement::weekIdOf(local);
        return day;
    }
};

// The size is part of the key, so each size of a dish is counted as an item of its own.
QString itemKey(const BillItem &line) {
    if (line.variationName && !line.variationName->isEmpty()) return line.name + QStringLiteral(" - ") + *line.variationName;
    return line.name;
}

// Adds one live bill to its partner's sums. The caller must have chosen the Acc by the bill's
// payment method, since the partner is not checked here.
void addLive(Acc &a, const Bill &bill, const RestaurantSettings &settings, Lookups &lookups) {
    a.orders += 1;
    const int64_t billFils = money::hundredthsOf(bill.total);
    a.salesFils += billFils;
    if (!a.settingsRate) a.settingsRate = commissionFor(settings, a.channel);
    // A bill's own rate wins only when it is above zero; a missing or zero rate falls back to the
    // settings' rate for the partner.
    const double rate = bill.commissionRate && *bill.commissionRate > 0 ? *bill.commissionRate : *a.settingsRate;
    // The rate is a percentage and the rounding is done per bill: 4000 hundredths at 15 give 600.
    // Rounding only the final sum could give a different total.
    a.commissionFils += money::roundBinary(double(billFils) * rate / 100);
    a.gross += bill.subtotal;
    a.discounts += bill.discountAmount;
    a.tax += bill.cgst + bill.sgst;
    (bill.vatInclusive ? a.inclusive : a.exclusive) = true;
    const LocalDay &local = lookups.dayOf(bill.dateTime);
    a.weeks.insert(local.week);
    Day &day = a.days[local.date];
    day.orders += 1;
    day.sales += bill.total;
    for (const BillItem &line : bill.items) a.items.add(itemKey(line), line);
}

// Needs the finished sums, because the charges are worked out from the partner's total commission,
// sales and order count.
ChannelReportRow rowOf(const Acc &a, const std::vector<ChannelCharge> &charges) {
    ChannelReportRow row;
    row.channel = a.channel;
    int64_t otherFils = 0;
    for (const ChannelCharge &charge : charges) {
        if (charge.channel != a.channel) continue;
        const int64_t fils = charge.filsFor(a.commissionFils, a.salesFils, a.orders);
        // A flat weekly charge is paid for every week with a counted bill.
        otherFils += charge.basis == ChargeBasis::flatPerWeek ? fils * int64_t(a.weeks.size()) : fils;
    }
    row.topItems = a.items.top(kChannelTopItems);
    // Undoes the yyyymmdd key: 20000307 / 10000 is 2000, 20000307 / 100 % 100 is 3 and 20000307 %
    // 100 is 7.
    for (auto it = a.days.rbegin(); it != a.days.rend(); ++it)
        row.days.push_back({DateTime::local(it->first / 10'000, it->first / 100 % 100, it->first % 100), it->second.orders,
                            it->second.sales});
    row.orders = a.orders;
    row.sales = money::fromHundredths(a.salesFils);
    row.grossBeforeDiscount = a.gross;
    row.discounts = a.discounts;
    row.tax = a.tax;
    // A partner with only cancelled bills has neither flag set, so it counts as neither all
    // inclusive nor mixed.
    row.allTaxInclusive = a.inclusive && !a.exclusive;
    row.mixedTaxInclusive = a.inclusive && a.exclusive;
    row.commission = money::fromHundredths(a.commissionFils);
    row.otherCharges = money::fromHundredths(otherFils);
    row.cancelledCount = a.cancelledCount;
    row.cancelledAmount = a.cancelledAmount;
    return row;
}

}  // namespace

std::vector<ChannelReportRow> channelReportOf(const BillRepository::Bills &live, const BillRepository::Bills &cancelled,
                                              const RestaurantSettings &settings) {
    std::vector<Acc> accs;
    utils::TextMap<size_t> index;
    Lookups lookups;
    // Finds or creates the bill's Acc, or gives null when no partner settles its payment method.
    // The pointer leads into accs, which may move when a new partner is added, so it must not be
    // kept past the next call.
    const auto accOf = [&](const Bill &bill) -> Acc * {
        const std::optional<QString> &channel = lookups.partner(bill.paymentMethod);
        if (!channel) return nullptr;
        return &utils::rowFor(accs, index, *channel, [&] {
            Acc fresh;
            fresh.channel = *channel;
            return fresh;
        });
    };
    // Cancelled bills add only their count and amount, so a partner can have a row with zero
    // sales.
    for (const auto &bill : cancelled) {
        if (Acc *a = accOf(*bill)) {
            a->cancelledCount += 1;
            a->cancelledAmount += bill->total;
        }
    }
    for (const auto &bill : live)
        if (Acc *a = accOf(*bill)) addLive(*a, *bill, settings, lookups);
    const std::vector<ChannelCharge> charges = ChannelCharge::decodeAll(settings.channelCharges);
    std::vector<ChannelReportRow> rows;
    rows.reserve(accs.size());
    for (const Acc &a : accs) rows.push_back(rowOf(a, charges));
    // Partners with equal sales stay in the order they were first met, those from the cancelled
    // list ahead of the rest.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) { return x.sales > y.sales; });
    return rows;
}

}  // namespace features::reports
