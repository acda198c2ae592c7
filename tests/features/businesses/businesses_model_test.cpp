// What the businesses screens compute, without widgets.
#include "features/businesses/business_list_model.h"
#include "features/businesses/onboarding_model.h"
#include "features/businesses/pairing_code.h"
#include "features/businesses/setup_checklist_model.h"

#include "cloud/value/error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace features::businesses;
using testing_support::runTask;

// Ids are compared after trimming, so " b1 " marks Airport. The empty id marks the root, and an id
// that is not in the list marks no row at all.
TEST(BusinessRows, MarkTheSessionsBusinessActiveAndTheRootWhenItHasNone) {
    const std::vector<BusinessInfo> list{{"", "Spice Route"}, {"b1", "Airport"}, {"b2", "Beach"}};
    // Returns the names of all rows marked active, so a second active row would fail the
    // comparison too.
    auto active = [&](const QString &id) {
        QStringList names;
        for (const BusinessRow &row : businessRows(list, id))
            if (row.active) names << row.business.name;
        return names;
    };
    EXPECT_EQ(active(""), QStringList{"Spice Route"});
    EXPECT_EQ(active("b2"), QStringList{"Beach"});
    EXPECT_EQ(active(" b1 "), QStringList{"Airport"});
    EXPECT_EQ(active("gone"), QStringList{});
    // An entry without a name gets a fallback, so its row is never blank.
    EXPECT_EQ(businessInfoOf(BusinessEntry{"b3", "", false}).name, "Restaurant");

    AuthSession session;
    session.activeBusinessId = "b1";
    EXPECT_EQ(activeBusinessIdOf(session), "b1");
    // No session reads as the root business, the same empty id a root session carries.
    EXPECT_EQ(activeBusinessIdOf(std::nullopt), "");
}

TEST(OnboardingModel, FollowsTheNameTheMenuAndTheSession) {
    EXPECT_FALSE(onboarding::canContinue("   ", false));
    // A true second argument blocks even a valid name.
    EXPECT_FALSE(onboarding::canContinue("Velka", true));
    EXPECT_TRUE(onboarding::canContinue(" Velka ", false));
    // Zero is the number added, not the size of the menu: nothing was loaded because items were
    // already there.
    EXPECT_EQ(onboarding::menuReadyText(0), "Your menu already has items.");
    EXPECT_EQ(onboarding::menuReadyText(8), "8 items added across 3 categories.");
    EXPECT_EQ(onboarding::menuButtonLabel(true), "Continue");
    EXPECT_EQ(onboarding::menuButtonLabel(false), "I'll add my own");
    EXPECT_EQ(onboarding::countryToStore(std::nullopt), "IN");
    AuthSession uae;
    uae.country = "AE";
    EXPECT_EQ(onboarding::countryToStore(uae), "AE");
    // An empty country falls back to IN just as a missing session does.
    uae.country = "";
    EXPECT_EQ(onboarding::countryToStore(uae), "IN");
}

// Starts from facts that fulfil one step only, then from facts that fulfil all five, because the
// card has two separate reasons to hide.
TEST(SetupChecklistModel, CountsTheFiveStepsAndHidesWhenDoneOrDismissed) {
    ChecklistFacts facts;
    facts.restaurantName = "   ";  // blanks do not name the restaurant
    facts.hasCategories = true;    // categories without items: the second step only
    std::vector<ChecklistStep> steps = checklistSteps(facts);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(doneCount(steps), 1);
    EXPECT_TRUE(steps[1].done);
    EXPECT_EQ(steps[0].route, "/settings");
    EXPECT_EQ(steps[4].route, "/cashier");
    EXPECT_TRUE(checklistShown(false, steps));
    // Dismissing hides the card even with four steps open.
    EXPECT_FALSE(checklistShown(true, steps));

    // Filled in member order: the name, then the four yes-or-no facts.
    facts = {"Velka", true, true, true, true};
    steps = checklistSteps(facts);
    EXPECT_EQ(doneCount(steps), 5);
    // With all five done it hides without having been dismissed.
    EXPECT_FALSE(checklistShown(false, steps));
}

// Runs requestPairingCode against one scripted answer per case. Words sent with a refusal are
// shown as they are, and a refusal without words gets a general text. A time-out, an unavailable
// service and an exception that is no cloud error all give the connection message.
TEST(PairingCode, ShowsTheServersWordsAndCountsATimeOutAsTheConnection) {
    struct Case {
        const char *what;
        // Stands in for the gateway's generatePairingCode.
        std::function<QCoro::Task<QVariantMap>(QString)> answer;
        PairingCodeAnswer expected;
    };
    auto throwing = [](cloud::Error error) {
        return [error](QString) -> QCoro::Task<QVariantMap> {
            // The co_return below is never reached, but it makes the lambda a coroutine, so the
            // error comes out when the task is awaited and not from the call itself.
            throw error;
            co_return QVariantMap{};
        };
    };
    // Differs from the empty root id, so the last check can tell a call with "" from no call at
    // all.
    QString askedFor = "unset";
    const std::vector<Case> cases{
        {"a code",
         [&askedFor](QString id) -> QCoro::Task<QVariantMap> {
             askedFor = id;
             co_return QVariantMap{{"code", "WIN-AB12-CD34"}, {"expiresAt", 1}};
         },
         {"WIN-AB12-CD34", ""}},
        {"no code",
         [](QString) -> QCoro::Task<QVariantMap> {
             co_return QVariantMap{{"ok", true}};
         },
         {"", "Could not generate a code."}},
        {"the function's refusal",
         throwing(cloud::Error(cloud::ErrorCode::PermissionDenied, "Only the owner can pair.")),
         {"", "Only the owner can pair."}},
        {"a refusal without words",
         throwing(cloud::Error(cloud::ErrorCode::FailedPrecondition, "")),
         {"", "Could not generate a code. Try again."}},
        {"no answer in 27 s",
         throwing(cloud::Error(cloud::ErrorCode::DeadlineExceeded, "no answer within 27 seconds")),
         {"", "Could not generate a code. Check your connection."}},
        {"offline",
         throwing(cloud::Error(cloud::ErrorCode::Unavailable, "no server functions")),
         {"", "Could not generate a code. Check your connection."}},
        {"another error",
         [](QString) -> QCoro::Task<QVariantMap> {
             throw std::runtime_error("socket");
             co_return QVariantMap{};
         },
         {"", "Could not generate a code. Check your connection."}},
    };
    for (const Case &c : cases) {
        // A fresh gateway per case with only this one function set, which is all the request is
        // given to work with.
        BusinessGateway gateway;
        gateway.generatePairingCode = c.answer;
        const PairingCodeAnswer answer = runTask(requestPairingCode(gateway, ""));
        // Both fields are compared, so a failure that also returned a code would be caught.
        EXPECT_EQ(answer.code, c.expected.code) << c.what;
        EXPECT_EQ(answer.message, c.expected.message) << c.what;
    }
    EXPECT_EQ(askedFor, "");  // the root business
}

}  // namespace
