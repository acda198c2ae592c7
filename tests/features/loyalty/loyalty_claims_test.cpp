/*
 * Writes loyalty claim documents for one restaurant, listens to the claim stream and checks which
 * bill ids come out as the sign-in state and the clock change. The listeners append each emitted
 * list to one shared vector, so the assertions look at the last list. The order matters: time is
 * moved with advance, or pending work delivered with settle, before a list is read. Two plain
 * tests cover the retry pauses and the choice of bills a claim may fill. The last test writes
 * through the customer site's own functions and reads the result back on the till's side.
 */
#include "features/loyalty/loyalty_claims.h"

#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::loyalty;

namespace {

class LoyaltyClaimStreamTest : public testing_support::EngineWorld {
protected:
    LoyaltyClaimStreamTest() : EngineWorld(DateTime::local(2026, 3, 14, 12).microsecondsSinceEpoch()) {
        use(till);
        // Starts signed out, so a test can first watch the stream wait. A test that wants data
        // straight away sets this to true before it listens.
        signedIn = false;
    }
    // The phone is a QVariant so that a test can also store a number where the stream expects a
    // text.
    void claim(const QString &billId, const QVariant &phone, const DateTime &at) {
        put(QStringLiteral("restaurants/u1/loyalty_claims/") + billId,
            {{QStringLiteral("loyaltyPhone"), phone}, {QStringLiteral("claimedAt"), at.toIso8601String()}});
    }
    // Reads the last list, so at least one must have arrived. Sorting keeps the checks independent
    // of the order in which the stream delivers claims.
    QStringList ids() const {
        QStringList out;
        for (const LoyaltyClaim &c : lists.back()) out.append(c.billId);
        out.sort();
        return out;
    }

    testing_support::EngineDevice till = device();
    std::vector<std::vector<LoyaltyClaim>> lists;
};

TEST_F(LoyaltyClaimStreamTest, waitsForARestaurantThenFollowsTheLastFourDaysAndMovesItsWindow) {
    const DateTime now = DateTime::now();
    // One minute beyond the window, so this claim must be missing from the very first list.
    claim("old", "971500000001", now.addSeconds(-kClaimWindowSeconds - 60));
    claim("b1", "971500000002", now.addDays(-1));
    claim("b2", "", now.addDays(-1));         // an empty number never reaches the sync
    claim("b3", 971500000003LL, now.addDays(-1));  // not a text: skipped, the others stay
    // Three days old: inside the window now, outside it once the clock has moved two days.
    claim("b4", "971500000004", now.addDays(-3));

    state::Subscription subscription =
        loyaltyClaimStream(cloud::Firestore::instance()).listen([this](const std::vector<LoyaltyClaim> &claims) {
            lists.push_back(claims);
        });
    settle();
    EXPECT_TRUE(lists.empty());  // no restaurant yet
    signedIn = true;
    // Signing in alone emits nothing here. The stream looks for a restaurant again after this
    // pause, and that retry brings the first list.
    advance(kClaimNoScopeRetryMs);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(ids(), (QStringList{"b1", "b4"}));
    EXPECT_EQ(lists.back()[0].phone.isEmpty(), false);

    claim("b5", "971500000005", DateTime::now());
    settle();
    EXPECT_EQ(ids(), (QStringList{"b1", "b4", "b5"}));

    // Two days on, the renewal drops the claim that is now five days old.
    advance(2 * kClaimRenewalMs);
    // b4 was three days old at the start, and 3 + 2 = 5 days is past the four-day window. b1 is
    // now three days old and b5 two, so both stay.
    EXPECT_EQ(ids(), (QStringList{"b1", "b5"}));
    subscription.cancel();
    // Cancelling must also drop the stream's own timers, or a renewal could still run after the
    // listener has gone.
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST(LoyaltyClaims, retryPausesGrowThenStayAtThirtySeconds) {
    // The pause doubles from two seconds: 2, 4, 8, 16. A fifth doubling would give 32 seconds, so
    // the cap of 30 takes over and still holds at nine errors.
    const std::pair<int, int64_t> cases[] = {{1, 2000}, {2, 4000}, {3, 8000}, {4, 16000}, {5, 30000}, {9, 30000}};
    for (const auto &[errors, ms] : cases) EXPECT_EQ(claimRetryDelayMs(errors), ms) << errors;
}

TEST(LoyaltyClaims, aClaimFillsOnlyAnEmptyLoyaltyPhoneOfAStoredBill) {
    std::map<QString, std::shared_ptr<Bill>> stored;
    const auto add = [&](const QString &id, std::optional<QString> phone) {
        auto bill = std::make_shared<Bill>();
        bill->id = id;
        bill->loyaltyPhone = std::move(phone);
        stored[id] = bill;
    };
    add("empty", std::nullopt);
    // An optional that holds an empty text, unlike the missing value above. Both count as having
    // no phone.
    add("blank", QString());
    add("same", QStringLiteral("0501234567"));
    add("other", QStringLiteral("0509999999"));
    const std::vector<LoyaltyClaim> claims = {{"empty", "0501234567"}, {"blank", " 050 1234567"},
                                              {"same", "0501234567"},  {"other", "0501234567"},
                                              {"elsewhere", "0501234567"}};
    // The lookup answers null for an id that is not stored, which is how the claim for "elsewhere"
    // drops out. "same" and "other" already have a phone, so neither comes back as changed,
    // whether or not the numbers agree.
    const std::vector<Bill> changed = billsClaimed(claims, [&](const QString &id) {
        const auto found = stored.find(id);
        return found == stored.end() ? nullptr : found->second;
    });
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].id, "empty");
    EXPECT_EQ(changed[0].loyaltyPhone, std::optional<QString>("0501234567"));
    EXPECT_EQ(changed[1].loyaltyPhone, std::optional<QString>(" 050 1234567"));  // as claimed
    EXPECT_FALSE(stored["empty"]->loyaltyPhone);  // the stored instance changes only when saved
}

}  // namespace

#include "features/loyalty/loyalty_customer_repository.h"
#include "support/test_support.h"
#include "tools/customer_site/join_link.h"

namespace {

TEST_F(LoyaltyClaimStreamTest, theCustomerSiteClaimAndMemberReachTheTill) {
    signedIn = true;
    const QString root = *customer_site::restaurantRoot("u1", "");
    testing_support::runTask(customer_site::placeClaim(till.db, root, "bill-7", "050 123 4567"));
    testing_support::runTask(customer_site::placeMember(
        till.db, root, customer_site::JoinMember{"+971 50 123 4567", " Asha ", "1990-07-15", "Marina"}));
    put("restaurants/u1/loyalty_customers/bad", {{"phone", "1"}, {"name", 7}});  // skipped, logged
    put("restaurants/u1/loyalty_customers/none", {{"name", "No phone"}});

    state::Subscription subscription =
        loyaltyClaimStream(cloud::Firestore::instance()).listen([this](const std::vector<LoyaltyClaim> &claims) {
            lists.push_back(claims);
        });
    settle();
    ASSERT_FALSE(lists.empty());
    // The phone arrives exactly as the customer typed it, spaces included.
    EXPECT_EQ(lists.back(), (std::vector<LoyaltyClaim>{{"bill-7", "050 123 4567"}}));

    // The capture has to exist before the members are read, because the skip is logged during that
    // read.
    LogCapture log;
    const std::vector<LoyaltyCustomer> members =
        testing_support::runTask(LoyaltyCustomerRepository(cloud::Firestore::instance()).getAll());
    // Of the three stored members only the one from the customer site is returned: "bad" has a
    // number as its name and "none" has no phone.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].phone, "+971 50 123 4567");
    EXPECT_EQ(members[0].name, "Asha");
    EXPECT_EQ(members[0].birthday(), (Birthday{15, 7}));
    EXPECT_TRUE(log.contains("member bad skipped"));
    EXPECT_THROW(testing_support::runTask(customer_site::placeClaim(till.db, root, "../x", "1")), std::invalid_argument);
}

}  // namespace
