// Two zerbano-cloud processes on one PostgreSQL database: a device on each, and what one
// writes reaches the listener of the other.
#include "server_process.h"

#include "cloud/auth/identity_tokens.h"
#include "core/security/pin_hash.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

#ifdef ZERBANO_CLOUD_EXECUTABLE

const QByteArray kSecret = kProcessSecret;

// Two server processes on a schema of their own.
struct ServerPair {
    PostgresSchema schema;
    QString url = *postgresUrl() + (postgresUrl()->contains('?') ? "&" : "?") + "schema=" + schema.address().schema;
    ServerProcess first{url}, second{url};

    bool up() const { return first.port() > 0 && second.port() > 0; }
    std::string output() { return (first.output() + second.output()).toStdString(); }
};

TEST(TwoServers, WhatOneServerStoresReachesTheDevicesOfTheOther) {
    REQUIRE_POSTGRES();
    ServerPair servers;
    ASSERT_TRUE(servers.up()) << servers.output();
    ServerProcess &first = servers.first, &second = servers.second;

    const auth::IdentityTokens tokens(kSecret);
    NetDevice till = deviceOn(first.port(), tokens.mintIdToken("r1", {}));
    NetDevice kitchen = deviceOn(second.port(), tokens.mintIdToken("r1", {}));
    QueryEvents onKitchen, onTill;
    auto kitchenReg = kitchen.db.collection("restaurants/r1/bills").listen(onKitchen.onNext(), onKitchen.onError());
    auto tillReg = till.db.collection("restaurants/r1/bills").listen(onTill.onNext(), onTill.onError());
    ASSERT_TRUE(waitUntil([&] {
        return !onKitchen.snapshots.empty() && !onKitchen.snapshots.back().metadata().fromCache &&
               !onTill.snapshots.empty() && !onTill.snapshots.back().metadata().fromCache;
    }));

    await(till.db.doc("restaurants/r1/bills/B-42")
              .set({{"billNumber", "B-42"}, {"total", 120.5}, {"items", QVariantList{}}}));
    EXPECT_TRUE(waitUntil([&] { return onKitchen.lastIds().contains("B-42"); }))
        << "the bill written through the first server reaches the device on the second";
    await(kitchen.db.doc("restaurants/r1/bills/B-43")
              .set({{"billNumber", "B-43"}, {"total", 80.0}, {"items", QVariantList{}}}));
    EXPECT_TRUE(waitUntil([&] { return onTill.lastIds().contains("B-43"); })) << "and the other way round";
    EXPECT_EQ(onKitchen.lastIds(), (QStringList{"B-42", "B-43"}));
}

// A server reads the other's commits only under restaurants its own listeners follow: one that
// nobody there followed is still told whole, and after, to a device that starts following it.
TEST(TwoServers, ARestaurantNobodyFollowedOnTheSecondServerIsToldWholeOnceADeviceThereFollowsIt) {
    REQUIRE_POSTGRES();
    ServerPair servers;
    ASSERT_TRUE(servers.up()) << servers.output();
    const auth::IdentityTokens tokens(kSecret);
    NetDevice till1 = deviceOn(servers.first.port(), tokens.mintIdToken("r1", {}));
    NetDevice till2 = deviceOn(servers.first.port(), tokens.mintIdToken("r2", {}));
    NetDevice kitchen1 = deviceOn(servers.second.port(), tokens.mintIdToken("r1", {}));
    QueryEvents onKitchen1;
    auto reg1 = kitchen1.db.collection("restaurants/r1/bills").listen(onKitchen1.onNext(), onKitchen1.onError());
    ASSERT_TRUE(waitUntil([&] { return !onKitchen1.snapshots.empty() && !onKitchen1.snapshots.back().metadata().fromCache; }));

    await(till2.db.doc("restaurants/r2/bills/B-1").set({{"billNumber", "B-1"}, {"total", 10.0}, {"items", QVariantList{}}}));
    await(till2.db.doc("restaurants/r2/bills/B-1").update({{"total", 11.0}}));
    await(till1.db.doc("restaurants/r1/bills/A-1").set({{"billNumber", "A-1"}, {"total", 20.0}, {"items", QVariantList{}}}));
    // Heard after the r2 commits before it: the second server has read past them.
    ASSERT_TRUE(waitUntil([&] { return onKitchen1.lastIds().contains("A-1"); }));

    NetDevice kitchen2 = deviceOn(servers.second.port(), tokens.mintIdToken("r2", {}));
    QueryEvents onKitchen2;
    auto reg2 = kitchen2.db.collection("restaurants/r2/bills").listen(onKitchen2.onNext(), onKitchen2.onError());
    ASSERT_TRUE(waitUntil([&] { return !onKitchen2.snapshots.empty() && !onKitchen2.snapshots.back().metadata().fromCache; }));
    ASSERT_EQ(onKitchen2.lastIds(), QStringList{"B-1"});
    EXPECT_EQ(onKitchen2.snapshots.back().docs().front().get("total").toDouble(), 11.0);

    await(till2.db.doc("restaurants/r2/bills/B-2").set({{"billNumber", "B-2"}, {"total", 30.0}, {"items", QVariantList{}}}));
    EXPECT_TRUE(waitUntil([&] { return onKitchen2.lastIds() == QStringList{"B-1", "B-2"}; })) << servers.output();
    EXPECT_EQ(onKitchen1.lastIds(), QStringList{"A-1"}) << "nothing of r2 reached the listener of r1";
}

// Staff PIN sign-ins sent to the servers at once; the status each was answered with.
std::vector<int> staffLogins(const std::vector<std::pair<int, QString>> &portAndPin) {
    QNetworkAccessManager http;
    std::vector<QNetworkReply *> replies;
    for (const auto &[port, pin] : portAndPin) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/functions/staffLogin").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        replies.push_back(
            http.post(request, QJsonDocument(QJsonObject{{"mobile", "501234567"}, {"pin", pin}}).toJson()));
    }
    waitUntil([&] { return std::all_of(replies.begin(), replies.end(), [](auto *r) { return r->isFinished(); }); },
              20000);
    std::vector<int> statuses;
    for (QNetworkReply *r : replies) {
        statuses.push_back(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        r->deleteLater();
    }
    return statuses;
}

TEST(TwoServers, WrongPinsTriedAtOnceThroughBothServersLockTheEntryOnBoth) {
    REQUIRE_POSTGRES();
    ServerPair servers;
    ASSERT_TRUE(servers.up()) << servers.output();
    ServerProcess &first = servers.first, &second = servers.second;
    const auth::IdentityTokens tokens(kSecret);
    NetDevice owner = deviceOn(first.port(), tokens.mintIdToken("own1", {}));
    await(owner.db.doc("restaurants/own1/staff/s1")
              .set({{"id", "s1"},
                    {"name", "Ravi"},
                    {"mobile", "501234567"},
                    {"pinHash", PinHash::hashLegacy("1234")},
                    {"role", "cashier"},
                    {"isActive", true}}));

    // Eight wrong PINs at once, four through each server: the five the lockout allows are
    // weighed (401), the others are refused unweighed (429), whichever server they reached.
    std::vector<std::pair<int, QString>> wrong;
    for (int i = 0; i < 8; ++i)
        wrong.emplace_back(i % 2 ? first.port() : second.port(), QStringLiteral("99%1").arg(i, 2, 10, QChar('0')));
    const std::vector<int> statuses = staffLogins(wrong);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5) << servers.output();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 3);
    // The right PIN is refused on both servers until the lockout ends.
    EXPECT_EQ(staffLogins({{first.port(), "1234"}, {second.port(), "1234"}}), (std::vector<int>{429, 429}));
}

#endif

}  // namespace
