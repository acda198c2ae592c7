/*
 * Checks two parts of the report providers against records kept in local boxes: the online channel
 * rows with the channel picked in them, and the credit book. Each test saves its records first,
 * then reads them through a ProviderContainer whose business day start is overridden with an empty
 * value. The fixture sets the zone and holds the clock at 20:00 on 10 March 2026, and the records
 * are dated earlier that day.
 */
#include "features/reports/reports_providers.h"

#include "core/database/repositories/parties_repository.h"
#include "core/utils/clock.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

class PartnerCreditProvidersTest : public ::testing::Test {
protected:
    // Must stay above the clock: members are built in declaration order, and the clock's start
    // time is worked out with DateTime::local.
    testing_support::ZoneScope zone{"Asia/Dubai"};
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 20).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;

    std::shared_ptr<Bill> partnerBill(const QString &id, double total) {
        auto b = std::make_shared<Bill>();
        b->id = id;
        b->billNumber = id;
        b->total = total;
        b->paymentMethod = QStringLiteral("TalabatSettlement");
        b->dateTime = DateTime::local(2026, 3, 10, 12);
        return b;
    }
};

// Does nothing when called. The tests need the subscription that comes with a listener, not its
// notifications.
template <typename T>
state::Listener<T> ignore() {
    return state::Listener<T>([](const auto *, const auto &) {});
}

TEST_F(PartnerCreditProvidersTest, TheOpenPartnerAndTheRowsGoWhenNothingWatchesThem) {
    state::ProviderContainer c({features::dayclose::businessDayStartProvider.overrideWithValue(
        state::AsyncValue<std::optional<DateTime>>::data(std::nullopt))});
    runTask(BillRepository().save(partnerBill("1", 100)));
    {
        // Both handles live until the end of this block, so the two providers are being listened
        // to until then.
        auto rows = c.listen(onlineReportProvider, ignore<std::vector<ChannelReportRow>>());
        auto open = c.listen(onlineReportChannelProvider, ignore<std::optional<QString>>());
        ASSERT_EQ(c.read(onlineReportProvider).size(), 1u);
        c.notifier(onlineReportChannelProvider).setState(QStringLiteral("talabat"));
        EXPECT_EQ(c.read(onlineReportChannelProvider), QStringLiteral("talabat"));
        // Written while the section stays open: not followed until an input changes.
        runTask(BillRepository().save(partnerBill("2", 50)));
        c.invalidate(reportBillsProvider);
        EXPECT_DOUBLE_EQ(c.read(onlineReportProvider)[0].sales, 100);
    }
    c.flush();
    // Checked before the reads below, because reading a provider builds it again.
    EXPECT_FALSE(c.exists(onlineReportProvider));
    EXPECT_FALSE(c.exists(onlineReportChannelProvider));
    EXPECT_EQ(c.read(onlineReportChannelProvider), std::nullopt) << "the section opens on the overview again";
    // A fresh build sees both stored bills: 100 + 50 = 150.
    EXPECT_DOUBLE_EQ(c.read(onlineReportProvider)[0].sales, 150);
}

TEST_F(PartnerCreditProvidersTest, TheCreditBookCountsAsCreditUntilTheMovementsArrive) {
    Party party;
    party.id = QStringLiteral("p1");
    party.name = QStringLiteral("Metro Foods");
    party.entries = {PartyEntry{"e1", 250, "gave", DateTime::local(2026, 3, 10, 10), {}}};
    runTask(PartiesRepository().save(party));
    AccountMovement paid;
    paid.refId = QStringLiteral("e1");
    paid.method = QStringLiteral("Cash");
    // The same stored entry is read twice, each time in a new container. While movements are
    // loading, the 250 counts as credit given; once the Cash movement whose refId matches entry e1
    // is there, the 250 moves to money paid out and credit drops to 0.
    for (const bool arrived : {false, true}) {
        const auto movements = arrived ? state::AsyncValue<std::vector<AccountMovement>>::data({paid})
                                       : state::AsyncValue<std::vector<AccountMovement>>::loading();
        state::ProviderContainer c({features::dayclose::businessDayStartProvider.overrideWithValue(
                                        state::AsyncValue<std::optional<DateTime>>::data(std::nullopt)),
                                    features::accounts::accountMovementsProvider.overrideWithValue(movements)});
        const auto book = c.read(reportCreditBookProvider);
        ASSERT_EQ(book->entries.size(), 1u);
        EXPECT_DOUBLE_EQ(book->creditGiven, arrived ? 0 : 250);
        EXPECT_DOUBLE_EQ(book->moneyPaidOut, arrived ? 250 : 0);
    }
}

}  // namespace
