/*
 * Runs the loyalty providers and receipt helpers against local boxes filled with settings, one
 * menu item and bills. Bills are saved first, then the dashboard data is invalidated and the
 * container flushed, and only then are the cards read again. The receipt lines are also checked
 * for a bill saved after that refresh, and the join link for each condition that suppresses it.
 */
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/loyalty_receipt.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"
#include "core/utils/clock.h"
#include "features/dashboard/dashboard_providers.h"
#include "models/ordering_host.h"
#include "models/restaurant_settings.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::loyalty;
using testing_support::runTask;

namespace {

class LoyaltyProvidersTest : public ::testing::Test {
protected:
    // The signed-in uid is the "u1" that later appears in the join link's path.
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
    LoyaltyProvidersTest() {
        auto settings = std::make_shared<RestaurantSettings>();
        // With a target of five and no head start, a card's count is simply the number of its
        // earning bills.
        settings->loyaltyStampsNeeded = 5;
        settings->loyaltyHeadStart = 0;
        settings->loyaltyEarnItemIds = {"coffee"};
        settings->loyaltyRewardItemId = QStringLiteral("dosa");
        // The constructor body may use the boxes although they are declared further down, since
        // members are set up before the body runs.
        runTask(DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), settings));
        auto dosa = std::make_shared<MenuItem>();
        dosa->id = QStringLiteral("dosa");
        dosa->name = QStringLiteral("Masala Dosa");
        runTask(DatabaseService::menuItemsBox().put(box::Key(dosa->id), dosa));
        FirebaseService::resetForTests();
    }
    ~LoyaltyProvidersTest() override {
        FirebaseService::resetForTests();
    }
    // Saves a paid bill with one coffee line. Coffee is the earning item in the settings above, so
    // each call is worth one stamp.
    std::shared_ptr<Bill> stored(const QString &id, const QString &phone, int minutesAfterNoon) {
        auto b = std::make_shared<Bill>();
        b->id = id;
        b->billNumber = id;
        b->dateTime = DateTime::local(2026, 3, 10, 12).addSeconds(60 * minutesAfterNoon);
        b->loyaltyPhone = phone;
        b->paymentMethod = QStringLiteral("Cash");
        BillItem line;
        line.menuItemId = QStringLiteral("coffee");
        b->items.push_back(line);
        runTask(BillRepository().save(b));
        return b;
    }

    // Six hours after the noon that the stored bills count from, so none of them lies in the
    // future.
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 18).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
};

TEST_F(LoyaltyProvidersTest, CardsFollowTheStoredBillsWhenTheDashboardIsInvalidated) {
    state::ProviderContainer container;
    auto cards = container.listen(loyaltyCardsProvider, state::Listener<CardMap>([](const auto *, const auto &) {}));
    auto one = container.listen(loyaltyCardForKeyProvider("+91 98765 43210"),
                                state::Listener<std::optional<LoyaltyCard>>([](const auto *, const auto &) {}));
    EXPECT_TRUE(container.read(loyaltyCardsProvider).empty());
    // The first two numbers are one customer written two ways and the third is another customer:
    // three bills, two cards.
    stored("a", "9876543210", 0);
    stored("b", "09876543210", 45);
    stored("c", "9123456789", 0);
    // The cards were already read as empty, so the new bills are seen only after the dashboard
    // data is invalidated.
    container.invalidate(features::dashboard::dashboardDataProvider);
    container.flush();
    EXPECT_EQ(container.read(loyaltyCardsProvider).size(), 2u);
    const auto card = container.read(loyaltyCardForKeyProvider("+91 98765 43210"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->count, 2);
    EXPECT_EQ(card->target, 5);

    // A bill whose phone changes moves to the new key's card without a rebuild of the groups.
    auto moved = stored("d", "9876543210", 120);
    moved->loyaltyPhone = QStringLiteral("9123456789");
    runTask(BillRepository().save(moved));
    const QStringList lines = loyaltyLinesForContainer(container, *moved);
    // The second customer had one stamp from bill "c", and the moved bill adds one: 2 of 5, so 3
    // visits remain.
    EXPECT_EQ(lines, QStringList({"STAMP CARD 2/5", "3 more visits = FREE Masala Dosa"}));
    // Bill "d" was first saved with this customer's number, but its stamp must not stay here: the
    // count is still 2, not 3.
    EXPECT_EQ(container.read(loyaltyCardForKeyProvider("+91 98765 43210"))->count, 2);
}

TEST_F(LoyaltyProvidersTest, TheJoinLinkIsForBillsWithoutALoyaltyPhone) {
    // A copy, so switching options below leaves the stored settings as they are.
    RestaurantSettings settings = *DatabaseService::settingsBox().get(box::Key(DatabaseService::kSettingsKey));
    Bill walkIn;
    walkIn.id = QStringLiteral("bill-1");
    EXPECT_EQ(loyaltyJoinUrlFor(walkIn, settings),
              QStringLiteral("https://") + ordering_host::host() + QStringLiteral("/o/u1/j/bill-1"));
    Bill member = walkIn;
    member.loyaltyPhone = QStringLiteral("9876543210");
    EXPECT_FALSE(loyaltyJoinUrlFor(member, settings));
    settings.loyaltyReceiptQr = false;
    EXPECT_FALSE(loyaltyJoinUrlFor(walkIn, settings));
    settings.loyaltyReceiptQr = true;
    settings.loyaltyStampsNeeded = 0;  // loyalty off
    EXPECT_FALSE(loyaltyJoinUrlFor(walkIn, settings));
    // The branch name is trimmed before it is encoded: the outer blanks vanish and the inner one
    // becomes %20.
    EXPECT_EQ(ordering_host::customerLink("u1", "/j/x", QStringLiteral(" Main Branch ")),
              QStringLiteral("https://") + ordering_host::host() + QStringLiteral("/o/u1/j/x?b=Main%20Branch"));
}

}  // namespace
