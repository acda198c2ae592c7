/*
 * Works out what the partners should pay for a week and sets it against what was saved. Bills or
 * day totals become totals per partner; rowsOf() takes off commission and charges for both routes,
 * so the payout formula lives in one place. settlementWeekRows() then lays the saved settlements
 * over the expected rows by settlementKey(), and settlementTotals() adds up the result. No state
 * is kept between calls.
 */
#include "features/channels/settlement_figures.h"

#include "core/utils/money.h"
#include "models/order_status.h"
#include "models/settings_rules.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <map>

namespace features::channels {

std::optional<QString> partnerOf(const Bill &bill) {
    if (bill.isCancelled) return std::nullopt;
    return OrderChannel::channelOfSettlement(bill.paymentMethod);
}

double commissionRateOf(const Bill &bill, const QString &partner, const RestaurantSettings &settings) {
    // A frozen rate of 0 counts as no rate, so such a bill takes the partner's present rate and
    // its commission moves when the settings change.
    if (bill.commissionRate && *bill.commissionRate > 0) return *bill.commissionRate;
    return commissionFor(settings, partner);
}

PartnerBillFigures partnerBillFigures(const Bill &bill, const QString &partner, const RestaurantSettings &settings) {
    PartnerBillFigures figures;
    figures.grossFils = money::hundredthsOf(bill.total);
    // The commission is taken from the gross already rounded to fils: a total of 87.50 at 20 %
    // gives 8750 and 1750. Rounding is done bill by bill, so a week's commission can differ by a
    // few fils from the rate applied to the week's gross.
    figures.commissionFils = partnerCommissionFils(figures.grossFils, commissionRateOf(bill, partner, settings));
    return figures;
}

namespace {

// Adds up the partner bills that `keep` accepts; null pointers are skipped.
std::vector<PartnerTotals> totalsWhere(const std::vector<std::shared_ptr<Bill>> &bills,
                                       const RestaurantSettings &settings, const std::function<bool(const Bill &)> &keep) {
    std::map<QString, PartnerTotals> byPartner;
    for (const std::shared_ptr<Bill> &bill : bills) {
        if (!bill) continue;
        const std::optional<QString> partner = partnerOf(*bill);
        if (!partner || !keep(*bill)) continue;
        const PartnerBillFigures figures = partnerBillFigures(*bill, *partner, settings);
        // The first bill of a partner creates its entry with zeros, so the channel has to be
        // filled in here.
        PartnerTotals &totals = byPartner[*partner];
        totals.channel = *partner;
        totals.orders += 1;
        totals.grossFils += figures.grossFils;
        totals.commissionFils += figures.commissionFils;
    }
    std::vector<PartnerTotals> out;
    // The map is sorted by name, so the output is put in the order of aggregators(). A partner
    // outside that list is dropped.
    for (const QString &partner : OrderChannel::aggregators()) {
        const auto found = byPartner.find(partner);
        if (found != byPartner.end()) out.push_back(found->second);
    }
    return out;
}

}  // namespace

std::vector<PartnerTotals> partnerTotalsOf(const std::vector<std::shared_ptr<Bill>> &bills,
                                           const RestaurantSettings &settings) {
    return totalsWhere(bills, settings, [](const Bill &) { return true; });
}

KeyedAmounts<int64_t> chargeBreakdownOf(const std::vector<ChannelCharge> &charges, const PartnerTotals &totals) {
    KeyedAmounts<int64_t> breakdown;
    // Each charge is worked out on the same full totals, not on what earlier charges left over, so
    // their order affects only the order of the entries.
    for (const ChannelCharge &charge : charges) {
        const int64_t fils = charge.filsFor(totals.commissionFils, totals.grossFils, totals.orders);
        if (fils != 0) breakdown.add(charge.name, fils);
    }
    return breakdown;
}

SettlementWeek settlementWeekOf(const DateTime &date) {
    SettlementWeek week;
    week.weekId = ChannelSettlement::weekIdOf(date);
    week.start = ChannelSettlement::weekStartOf(date);
    week.end = ChannelSettlement::weekEndOf(date);
    // Bills are compared with this limit and not with `end`, so one in the last fraction of
    // Sunday's final second still counts.
    week.limit = week.start.startOfDay().addDays(7);
    return week;
}

QString weekRangeText(const SettlementWeek &week) {
    // A fixed English locale keeps the month names from following the system language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto dayText = [&](const DateTime &at) {
        return english.toString(QDate(at.year(), at.month(), at.day()), QStringLiteral("dd MMM"));
    };
    return dayText(week.start) + QStringLiteral(" – ") + dayText(week.end);
}

namespace {

std::vector<ChannelSettlement> rowsOf(const std::vector<PartnerTotals> &totals, const RestaurantSettings &settings,
                                      const SettlementWeek &week) {
    std::vector<ChannelSettlement> rows;
    rows.reserve(totals.size());
    for (const PartnerTotals &partner : totals) {
        ChannelSettlement row;
        row.channel = partner.channel;
        row.weekId = week.weekId;
        row.weekStart = week.start;
        row.weekEnd = week.end;
        row.ordersCount = partner.orders;
        row.grossFils = partner.grossFils;
        row.commissionFils = partner.commissionFils;
        row.chargeBreakdown = chargeBreakdownOf(chargesFor(settings, partner.channel), partner);
        // The payout may be negative: 10000 gross, 9000 commission and 2000 charges give −1000, a
        // debt of the restaurant to the partner.
        row.expectedPayoutFils = partner.grossFils - partner.commissionFils - row.chargeBreakdown.sum();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<ChannelSettlement> expectedSettlements(const std::vector<std::shared_ptr<Bill>> &bills,
                                                   const RestaurantSettings &settings, const SettlementWeek &week) {
    const int64_t from = week.start.microsecondsSinceEpoch();
    const int64_t until = week.limit.microsecondsSinceEpoch();
    return rowsOf(totalsWhere(bills, settings,
                              [&](const Bill &bill) {
                                  const int64_t at = bill.dateTime.microsecondsSinceEpoch();
                                  // The start belongs to the week and the limit to the next one,
                                  // so a bill at Monday 00:00 is counted once.
                                  return at >= from && at < until;
                              }),
                  settings, week);
}

std::vector<ChannelSettlement> expectedSettlements(const DayTotals &week, const RestaurantSettings &settings,
                                                   const SettlementWeek &which) {
    std::vector<PartnerTotals> totals;
    // The outer loop puts the rows in the fixed partner order, as totalsWhere() does for bills.
    for (const QString &partner : OrderChannel::aggregators()) {
        for (const PartnerSales &sales : week.partners()) {
            if (sales.channel != partner) continue;
            totals.push_back({partner, sales.orders, sales.grossFils, sales.commissionFils(commissionFor(settings, partner))});
        }
    }
    return rowsOf(totals, settings, which);
}

// The key also names the stored document, so one channel has one settlement a week, and a changed
// format would no longer match what is saved.
QString settlementKey(const ChannelSettlement &settlement) {
    return settlement.channel + QLatin1Char('_') + settlement.weekId;
}

std::vector<ChannelSettlement> settlementWeekRows(const std::vector<ChannelSettlement> &expected,
                                                  const std::vector<ChannelSettlement> &saved, const QString &weekId) {
    // The pointers refer into `saved`, which stays unchanged for the whole call.
    QHash<QString, const ChannelSettlement *> savedByKey;
    for (const ChannelSettlement &s : saved) savedByKey.insert(settlementKey(s), &s);  // a later duplicate wins
    std::vector<ChannelSettlement> rows;
    QSet<QString> expectedKeys;
    for (const ChannelSettlement &row : expected) {
        const QString key = settlementKey(row);
        expectedKeys.insert(key);
        const ChannelSettlement *stored = savedByKey.value(key, nullptr);
        if (!stored) {
            rows.push_back(row);
        } else if (!stored->actualReceivedFils) {
            // Nothing received yet: commission, charges and payout come from the bills, and only
            // the note is kept from the saved row.
            ChannelSettlement shown = row;
            shown.note = stored->note;
            rows.push_back(std::move(shown));
        } else {
            // Once an amount is saved, its expected payout stands. With a stored gross of 300000
            // and payout of 254100, a late bill of 12000 shows 312000 gross and still 254100
            // expected.
            ChannelSettlement shown = *stored;
            shown.ordersCount = row.ordersCount;
            shown.grossFils = row.grossFils;
            rows.push_back(std::move(shown));
        }
    }
    for (const ChannelSettlement &s : saved) {
        // `saved` may hold other weeks, so the week is checked here; this keeps a saved settlement
        // visible when its bills no longer count.
        if (s.weekId == weekId && !expectedKeys.contains(settlementKey(s))) rows.push_back(s);
    }
    return rows;
}

SettlementTotals settlementTotals(const std::vector<ChannelSettlement> &rows) {
    SettlementTotals totals;
    for (const ChannelSettlement &row : rows) {
        totals.expectedFils += row.expectedPayoutFils;
        // A row without a received amount adds to the expected sum only. Rows of 1000 expected
        // with 900 received and 500 still open give 1500 expected, 900 received and a difference
        // of −100, not −600.
        if (!row.actualReceivedFils) continue;
        totals.receivedFils += *row.actualReceivedFils;
        totals.differenceFils += *row.actualReceivedFils - row.expectedPayoutFils;
        // The flag stays set even when the excess of another row makes the overall difference
        // positive.
        if (row.isShort()) totals.anyShort = true;
    }
    return totals;
}

}  // namespace features::channels
