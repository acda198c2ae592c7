/*
 * Takes a desktop pairing code through its life: an owner has it generated by a function call, and
 * an HTTP post without sign-in exchanges it for a token. The tests follow a code through use,
 * reuse, expiry and refusal, reading the HTTP status at each stop. They move the fixture's clock
 * by hand and choose the sender's address, since expiry and the attempt limit depend on these.
 */
#include "functions_fixture.h"

#include <QRegularExpression>

using namespace functions_testing;

namespace {

class PairingTest : public FunctionsWorld {
protected:
    cloud::web::Response pair(const QString &code) { return post("/functions/pairWindowsDevice", {{"code", code}}); }
};

TEST_F(PairingTest, ACodeSignsTheDesktopInAsTheOwnerOnce) {
    put("restaurants/own1", {{"restaurantName", "Spice Hut"}, {"country", "AE"}});
    const QString code =
        call(owner("own1"), "generateWindowsPairingCode", {{"businessId", ""}}).value("code").toString();
    EXPECT_TRUE(QRegularExpression("^WIN-[A-Z2-9]{4}-[A-Z2-9]{4}$").match(code).hasMatch()) << code.toStdString();

    // Spaces around the code and lower case must not matter, as a person types it in.
    const auto paired = pair("  " + code.toLower() + " ");
    ASSERT_EQ(paired.status, 200) << paired.body.toStdString();
    const auto body = *paired.jsonBody();
    EXPECT_EQ(body.value("success"), QJsonValue(true));
    EXPECT_EQ(body.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(body.value("businessId").toString(), "");
    EXPECT_EQ(body.value("name").toString(), "Spice Hut");
    EXPECT_EQ(body.value("country").toString(), "AE");
    EXPECT_EQ(customCaller(body.value("token").toString()).uid, "own1");

    // The first pairing spent the code, so it is now unknown (404) rather than expired.
    const auto again = pair(code);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.jsonBody()->value("success"), QJsonValue(false));
}

TEST_F(PairingTest, ABusinessCodeOpensThatBusinessAndExpiresAfterTenMinutes) {
    put("restaurants/own1/businesses/b2", {{"restaurantName", "Second"}});
    EXPECT_EQ(callError(owner("own1"), "generateWindowsPairingCode", {{"businessId", "nope"}}),
              cloud::ErrorCode::NotFound);
    const QString code =
        call(owner("own1"), "generateWindowsPairingCode", {{"businessId", "b2"}}).value("code").toString();
    const auto paired = pair(code);
    ASSERT_EQ(paired.status, 200);
    EXPECT_EQ(paired.jsonBody()->value("businessId").toString(), "b2");
    EXPECT_EQ(paired.jsonBody()->value("name").toString(), "Second");
    EXPECT_FALSE(paired.jsonBody()->contains("country")) << "nothing stored, nothing sent";

    const QString late = call(owner("own1"), "generateWindowsPairingCode", {}).value("code").toString();
    // Exactly ten minutes, 600,000 ms, already counts as too late.
    clock->advance(10 * 60 * 1000);
    const auto expired = pair(late);
    EXPECT_EQ(expired.status, 410);
    // The 410 is given once; after it the code is gone and answers 404.
    EXPECT_EQ(pair(late).status, 404);
}

TEST_F(PairingTest, OnlyOwnersMakeCodesAndGuessingIsLimited) {
    EXPECT_EQ(callError(cloud::Caller{}, "generateWindowsPairingCode"), cloud::ErrorCode::Unauthenticated);
    const cloud::Caller staff{"s1", {{"restaurantUid", "own1"}, {"staffId", "staff-1"}, {"role", "manager"}}, false};
    EXPECT_EQ(callError(staff, "generateWindowsPairingCode"), cloud::ErrorCode::PermissionDenied);

    // These guesses contain 0 and 1, which the pattern of real codes leaves out, so none can hit
    // by chance.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pair(QString("WIN-AAAA-%1").arg(1000 + i)).status, 404);
    const QString code = call(owner("own1"), "generateWindowsPairingCode", {}).value("code").toString();
    EXPECT_EQ(pair(code).status, 429) << "the address has used its attempts";
    EXPECT_EQ(post("/functions/pairWindowsDevice", {{"code", code}}, "10.0.0.2").status, 429) << "a neighbour in the /24";
    // Another /24 has its own attempts, and the refusals above did not use up the code.
    EXPECT_EQ(post("/functions/pairWindowsDevice", {{"code", code}}, "10.0.1.2").status, 200);
}

}  // namespace
