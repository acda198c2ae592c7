#pragma once

// What the online partners owe the restaurant: the figures of partner bills and the weekly
// settlement rows, computed without widgets or storage. All money in whole fils.

#include "core/billing/day_totals.h"
#include "models/bill.h"
#include "models/channel_charge.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace features::channels {

// The partner a bill is billed to, from its payment method only ("TalabatSettlement" →
// "talabat"); the bill's own channel field is not consulted. None for cancelled bills too.
std::optional<QString> partnerOf(const Bill &bill);

// The commission rate a partner bill pays: its own frozen rate when above 0, else the
// partner's current rate from the settings (0 when none).
double commissionRateOf(const Bill &bill, const QString &partner, const RestaurantSettings &settings);

// One partner bill: gross = round(total × 100), commission = round(gross × rate / 100).
struct PartnerBillFigures {
    int64_t grossFils = 0;
    int64_t commissionFils = 0;
};
PartnerBillFigures partnerBillFigures(const Bill &bill, const QString &partner, const RestaurantSettings &settings);

// One partner's running totals over a set of bills.
struct PartnerTotals {
    QString channel;
    int64_t orders = 0;
    int64_t grossFils = 0;
    int64_t commissionFils = 0;
};

// The partner bills among `bills` (cancelled and non-partner bills skipped) added up per
// partner, in the fixed partner order; partners without a bill are left out.
std::vector<PartnerTotals> partnerTotalsOf(const std::vector<std::shared_ptr<Bill>> &bills,
                                           const RestaurantSettings &settings);

// The partner's charges worked out on a week's totals: one entry per charge name (charges of
// one name added, in the place of the first), charges of 0 left out.
KeyedAmounts<int64_t> chargeBreakdownOf(const std::vector<ChannelCharge> &charges, const PartnerTotals &totals);

// The week a date lies in: its id, Monday 00:00, Sunday 23:59:59 and the exclusive limit
// (Monday 00:00 seven calendar days after the start).
struct SettlementWeek {
    QString weekId;
    DateTime start;
    DateTime end;
    DateTime limit;
};
SettlementWeek settlementWeekOf(const DateTime &date);
// "10 Feb – 16 Feb".
QString weekRangeText(const SettlementWeek &week);

// The expected rows of a week from the bills of that week's days (more bills may be given;
// only those from the start up to the limit count), one per partner with a counted bill.
std::vector<ChannelSettlement> expectedSettlements(const std::vector<std::shared_ptr<Bill>> &bills,
                                                   const RestaurantSettings &settings, const SettlementWeek &week);
// The same from the totals of the week's days.
std::vector<ChannelSettlement> expectedSettlements(const DayTotals &week, const RestaurantSettings &settings,
                                                   const SettlementWeek &which);

// The rows shown for a week: the expected rows merged with the saved settlements of every week
// (a saved received amount freezes the row, only its orders and gross follow the bills; a saved
// row without one lends its note), then the saved rows of the week without an expected row.
std::vector<ChannelSettlement> settlementWeekRows(const std::vector<ChannelSettlement> &expected,
                                                  const std::vector<ChannelSettlement> &saved, const QString &weekId);

// The totals card of the settlement screen.
struct SettlementTotals {
    int64_t expectedFils = 0;
    int64_t receivedFils = 0;
    int64_t differenceFils = 0;  // received − expected over the rows with a received amount
    bool anyShort = false;
};
SettlementTotals settlementTotals(const std::vector<ChannelSettlement> &rows);

// The saved document's id: "<channel>_<weekId>".
QString settlementKey(const ChannelSettlement &settlement);

}  // namespace features::channels
