// A week's expected settlement added up from its days' totals is, to the fils, what the week's
// bills give: partners at their current rate and bills with a rate of their own, voids, a
// partner bill settled in cash, a change of rate and bills just outside the week.
#include "features/channels/settlement_figures.h"

#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::channels;
using testing_support::runTask;

namespace {

const QStringList kPartners = {"TalabatSettlement", "NoonSettlement", "CareemSettlement", "Cash", "Card"};

Bill billOf(int n, const DateTime &at) {
    Bill b;
    b.id = QStringLiteral("b%1").arg(n);
    b.billNumber = QStringLiteral("W%1").arg(n);
    b.dateTime = at;
    b.paymentMethod = kPartners[n % kPartners.size()];
    b.total = 40 + (n % 17) * 3.35;
    if (n % 4 == 0) b.commissionRate = 17.5;
    return b;
}

void expectSameRows(const std::vector<ChannelSettlement> &walked, const std::vector<ChannelSettlement> &added,
                    const std::string &after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(added.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(added[i].channel, walked[i].channel);
        EXPECT_EQ(added[i].ordersCount, walked[i].ordersCount);
        EXPECT_EQ(added[i].grossFils, walked[i].grossFils);
        EXPECT_EQ(added[i].commissionFils, walked[i].commissionFils);
        EXPECT_EQ(added[i].chargeBreakdown, walked[i].chargeBreakdown);
        EXPECT_EQ(added[i].expectedPayoutFils, walked[i].expectedPayoutFils);
    }
}

TEST(SettlementDaysTest, AWeekAddedUpFromItsDaysIsWhatItsBillsGive) {
    testing_support::ZoneScope zone("Asia/Dubai");
    testing_support::LocalBoxes boxes;
    const SettlementWeek week = settlementWeekOf(DateTime::local(2026, 3, 11, 12));
    RestaurantSettings settings;
    settings.channelCommission = {"talabat:20.0", "noon:15", "careem:12.5"};
    settings.channelCharges = {ChannelCharge{"talabat", "Marketing", ChargeBasis::percentOfGross, 5}.encode(),
                               ChannelCharge{"noon", "Order fee", ChargeBasis::perOrder, 1}.encode()};
    // Nine days around the week, the first and last outside it.
    for (int n = 0; n < 9 * 30; ++n)
        runTask(BillRepository().save(billOf(n, week.start.addDays(n / 30 - 1).addSeconds(600 + (n % 30) * 2'800))));

    const auto compare = [&](const std::string &after) {
        const auto bills = BillRepository().getByDateRange(week.start, week.end);
        const DayTotals days = DayTotalsBook::of(DatabaseService::billsBox()).days(week.start, week.end);
        expectSameRows(expectedSettlements(bills, settings, week), expectedSettlements(days, settings, week), after);
    };
    compare("the stored bills");
    ASSERT_EQ(expectedSettlements(BillRepository().getByDateRange(week.start, week.end), settings, week).size(), 3u);

    runTask(BillRepository().voidBill("b60", "Ravi", "Wrong order", VoidOptions{.cascadeToOrder = false}));
    Bill paidInCash = *BillRepository().getById("b91");
    paidInCash.paymentMethod = "Cash";
    runTask(BillRepository().save(paidInCash));
    compare("a void and a partner bill paid in cash");

    settings.channelCommission = {"talabat:22.5", "noon:15", "careem:10"};
    compare("new rates");
}

}  // namespace
