/*
 * Posts driver presence reports to the HTTP endpoint with different identity tokens and bodies,
 * then looks at the record kept for the rider. The helper mints a token from a uid and its claims,
 * so a case is simply a body paired with a caller. Accepted reports must change the record, and
 * refused ones must leave none behind.
 */
#include "functions_fixture.h"

#include "cloud/functions/driver_presence.h"

using namespace functions_testing;

namespace {

class DriverPresenceTest : public FunctionsWorld {
protected:
    // Posts the raw body with the identity token of `uid` carrying `claims` (none: no token).
    cloud::web::Response report(const QByteArray &body, std::optional<std::pair<QString, QVariantMap>> who) {
        // The request is built by hand because the body must be able to hold text that is not
        // JSON, which a helper taking a JSON object could not send.
        cloud::web::Request request;
        request.path = QStringLiteral("/functions/setDriverPresence");
        request.headers.insert("content-type", "application/json");
        if (who) {
            const QString token = services.auth().tokens().mintIdToken(who->first, who->second);
            request.headers.insert("authorization", "Bearer " + token.toLatin1());
        }
        request.body = body;
        return testing_support::runTask(services.handle(request));
    }
    std::optional<QVariantMap> presence(const QString &staffId) {
        return stored(cloud::functions::DriverPresence::recordPath(QStringLiteral("own1"), staffId));
    }

    const QByteArray online = R"({"restaurantId":"own1","staffId":"rider-7","name":"Ravi","fcmToken":"t1","online":true})";
    const std::pair<QString, QVariantMap> rider{QStringLiteral("acct-7"),
                                                {{"restaurantUid", "own1"}, {"staffId", "rider-7"}, {"role", "delivery"}}};
};

TEST_F(DriverPresenceTest, TheRiderReportsOwnPresenceAndTheServerKeepsIt) {
    const auto answer = report(online, rider);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const auto kept = presence(QStringLiteral("rider-7"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->value("online"), QVariant(true));
    EXPECT_EQ(kept->value("fcmToken"), QVariant("t1"));
    // Going offline needs no fcmToken: the body leaves it out and is still accepted.
    EXPECT_EQ(report(R"({"restaurantId":"own1","staffId":"rider-7","name":"Ravi","online":false})", rider).status, 200);
    EXPECT_EQ(presence(QStringLiteral("rider-7"))->value("online"), QVariant(false));
    // The owner's token has no claims at all. It is accepted because its uid equals the
    // restaurantId in the body.
    EXPECT_EQ(report(online, std::make_pair(QStringLiteral("own1"), QVariantMap())).status, 200) << "the owner may report";
}

TEST_F(DriverPresenceTest, OthersAndBadBodiesAreRefusedAndNothingIsStored) {
    struct Case {
        const char *what;
        QByteArray body;
        std::optional<std::pair<QString, QVariantMap>> who;
        int status;
    };
    // Each of these two callers differs from the accepted rider in one claim that must match the
    // body: the staff id here, the restaurant in the next one.
    const std::pair<QString, QVariantMap> otherRider{
        QStringLiteral("acct-8"), {{"restaurantUid", "own1"}, {"staffId", "rider-8"}, {"role", "delivery"}}};
    const std::pair<QString, QVariantMap> otherRestaurant{
        QStringLiteral("acct-9"), {{"restaurantUid", "own2"}, {"staffId", "rider-7"}, {"role", "delivery"}}};
    // The rows answering 400 use the rider's valid token, so the body alone is the reason for the
    // refusal.
    const Case cases[] = {
        {"no token", online, std::nullopt, 401},
        {"another rider", online, otherRider, 403},
        {"another restaurant's rider", online, otherRestaurant, 403},
        {"not JSON", "online", rider, 400},
        {"online not a boolean", R"({"restaurantId":"own1","staffId":"rider-7","name":"Ravi","online":"yes"})", rider, 400},
        {"no staff id", R"({"restaurantId":"own1","name":"Ravi","online":true})", rider, 400},
        {"a path in the id", R"({"restaurantId":"own1","staffId":"a/b","name":"Ravi","online":true})", rider, 400},
    };
    for (const Case &c : cases) EXPECT_EQ(report(c.body, c.who).status, c.status) << c.what;
    // Checked after the whole table, so a single row that stored something would show here.
    EXPECT_FALSE(presence(QStringLiteral("rider-7")).has_value());
}

}  // namespace
