/*
 * Exercises the staffLogin function over entries put straight into the store. Sign-in finds a
 * person by mobile, so one number can match entries in several restaurants; wrong PINs are counted
 * for each entry, beside a separate limit on the caller's address. The tests vary the address, the
 * restaurant and the order of right and wrong PINs to tell these limits apart. Locks are made to
 * end by advancing the fixture's clock.
 */
#include "functions_fixture.h"

#include "core/security/pin_hash.h"

#include <QJsonArray>
#include <QPasswordDigestor>

using namespace functions_testing;

namespace {

// Builds the salted form of a stored PIN hash: "p2", the iteration count, the salt in hex and the
// key in hex, joined by dollar signs. The count written in the text must equal the 1000 passed to
// PBKDF2, or the right PIN would not verify. The key is in upper-case hex while the salt stays
// lower-case, so the sign-in has to accept a key written that way.
QString saltedHash(const QString &pin) {
    const QByteArray salt = QByteArray::fromHex("a1b2c3d4e5f60718");
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, 1000, 32);
    return QStringLiteral("p2$1000$%1$%2")
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex().toUpper()));
}

class StaffLoginTest : public FunctionsWorld {
protected:
    // The id field is the last part of the path, so "restaurants/own1/staff/staff-1" stores
    // "staff-1". The restaurant and the business are not written as fields; the login has to
    // answer them from where the entry lies.
    void staff(const QString &path, const QString &mobile, const QString &pinHash, const QString &role,
               bool active = true, const QString &name = "Ravi") {
        put(path, {{"id", path.section('/', -1)},
                   {"name", name},
                   {"mobile", mobile},
                   {"pinHash", pinHash},
                   {"role", role},
                   {"isActive", active},
                   {"assignedZoneIds", QVariantList{"z1"}},
                   {"kitchenScope", "parcel"},
                   {"allowedScreens", QVariantList{"menu"}}});
    }
    // An empty role leaves the field out of the body, which asks for no particular role. The
    // address matters because attempts are counted by it as well as by entry.
    cloud::web::Response login(const QString &mobile, const QString &pin, const QString &role = {},
                               const QString &from = "10.0.0.1") {
        QJsonObject body{{"mobile", mobile}, {"pin", pin}};
        if (!role.isEmpty()) body.insert("role", role);
        return post("/functions/staffLogin", body, from);
    }
    // Reads the parsed body without checking it, so call it only for answers known to be JSON.
    static QString message(const cloud::web::Response &r) { return r.jsonBody()->value("message").toString(); }
};

TEST_F(StaffLoginTest, RightPinSignsInWithStaffClaimsInBothHashForms) {
    staff("restaurants/own1/staff/staff-1", "501234567", PinHash::hashLegacy("1234"), "cashier");
    // This entry lies under a business, so its answer carries "b7"; the one directly under a
    // restaurant answers an empty businessId.
    staff("restaurants/own2/businesses/b7/staff/staff-2", "501111111", saltedHash("9876"), "manager");

    const auto first = login("501234567", "1234");
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const auto body = *first.jsonBody();
    EXPECT_EQ(body.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(body.value("businessId").toString(), "");
    EXPECT_EQ(body.value("staffId").toString(), "staff-1");
    EXPECT_EQ(body.value("role").toString(), "cashier");
    EXPECT_EQ(body.value("assignedZoneIds").toArray(), QJsonArray{"z1"});
    EXPECT_EQ(body.value("allowedScreens").toArray(), QJsonArray{"menu"});
    // The claims inside the token are checked apart from the body, because other functions judge a
    // staff caller by those claims.
    const cloud::Caller caller = customCaller(body.value("token").toString());
    EXPECT_EQ(caller.claims.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(caller.claims.value("staffId").toString(), "staff-1");
    EXPECT_EQ(caller.claims.value("role").toString(), "cashier");

    const auto second = login("501111111", "9876", "manager");
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(second.jsonBody()->value("businessId").toString(), "b7");
}

TEST_F(StaffLoginTest, RefusalsSayWhy) {
    // No PIN hash is set here, and even so the answer is the one for a wrong PIN, not a hint that
    // the number is known.
    staff("restaurants/own1/staff/a", "502222222", "", "waiter");
    staff("restaurants/own1/staff/b", "503333333", PinHash::hashLegacy("1111"), "kitchen", true, "Asha");
    staff("restaurants/own1/staff/c", "504444444", PinHash::hashLegacy("2222"), "waiter", false, "Old");
    // The next two entries share a mobile and a PIN. The inactive one must not refuse the sign-in
    // while an active one matches, so "Back" is the name answered.
    staff("restaurants/own1/staff/d", "505555555", PinHash::hashLegacy("3333"), "waiter", false, "Gone");
    staff("restaurants/own1/staff/e", "505555555", PinHash::hashLegacy("3333"), "waiter", true, "Back");
    struct Case {
        QString mobile, pin, role;
        int status;
        QString message;
    };
    const std::vector<Case> cases{
        // An unknown number answers as a wrong PIN does: the endpoint tells nobody who is staff.
        {"509999999", "1234", "", 401, "Wrong PIN for this mobile."},
        {"502222222", "1234", "", 401, "Wrong PIN for this mobile."},
        {"503333333", "1111", "waiter", 403, "Asha is registered as Kitchen — open the Kitchen tab."},
        {"504444444", "2222", "", 403, "Old is inactive. Ask admin to activate."},
        {"505555555", "3333", "waiter", 200, ""},
    };
    // Both 403 cases send the right PIN, so the messages that name the person go to someone who
    // knows it.
    for (const auto &c : cases) {
        const auto r = login(c.mobile, c.pin, c.role);
        EXPECT_EQ(r.status, c.status) << c.mobile.toStdString();
        if (c.status != 200) {
            EXPECT_EQ(message(r), c.message);
        } else {
            EXPECT_EQ(r.jsonBody()->value("name").toString(), "Back");
        }
    }
}

// After five wrong PINs the sixth try answers 429, even though it carries the known number's right
// PIN. If the unknown number went on answering 401, the difference would show which numbers belong
// to staff.
TEST_F(StaffLoginTest, AnUnknownNumberLocksAsAKnownOneDoes) {
    staff("restaurants/own1/staff/a", "501234567", PinHash::hashLegacy("1234"), "waiter");
    for (const QString mobile : {QStringLiteral("501234567"), QStringLiteral("509999999")}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(login(mobile, "0000", {}, QString("10.0.2.%1").arg(i)).status, 401) << mobile.toStdString();
        const auto locked = login(mobile, "1234", {}, "10.0.3.1");
        EXPECT_EQ(locked.status, 429) << mobile.toStdString();
        EXPECT_EQ(message(locked), "Too many wrong PINs. Try again in 15 minutes.");
    }
}

TEST_F(StaffLoginTest, RepeatedWrongPinsLockTheMobile) {
    staff("restaurants/own1/staff/a", "501234567", PinHash::hashLegacy("1234"), "waiter");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("501234567", "0000", {}, QString("10.0.1.%1").arg(i)).status, 401);
    const auto locked = login("501234567", "1234");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(message(locked), "Too many wrong PINs. Try again in 15 minutes.");
    // This is 900,000 ms, the same 15 minutes the message names. The lock is already over at that
    // moment, with no other reset.
    clock->advance(15 * 60 * 1000);
    EXPECT_EQ(login("501234567", "1234").status, 200);
}

TEST_F(StaffLoginTest, AShadowEntryInAnotherRestaurantNeverClearsTheWrongPinCount) {
    // Restaurant A's cashier; the attacker lists the same mobile in his own restaurant with a PIN he knows.
    staff("restaurants/ownA/staff/real", "501234567", PinHash::hashLegacy("4821"), "cashier");
    staff("restaurants/ownB/staff/shadow", "501234567", PinHash::hashLegacy("9999"), "cashier", true, "Shadow");
    int wrong = 0;
    // The rounds guess 0000 and 0001, then 0002 and 0003, then 0004, each followed by a success
    // through the shadow entry. Such a success may clear the count of ownB's entry only; with one
    // count for the whole mobile, ownA's entry would never reach five.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2 && wrong < 5; ++i, ++wrong)
            EXPECT_EQ(login("501234567", QString("000%1").arg(wrong)).status, 401);
        const auto viaShadow = login("501234567", "9999");
        ASSERT_EQ(viaShadow.status, 200);
        EXPECT_EQ(viaShadow.jsonBody()->value("restaurantUid").toString(), "ownB");
    }
    // Every guess counted against A's entry, the shadow's successes in between or not: it is locked,
    // and its right PIN no longer signs in to A.
    const auto right = login("501234567", "4821");
    // The status is 401 and not 429 because one entry for this mobile is still open: 4821 is
    // compared with the shadow's PIN and fails.
    EXPECT_EQ(right.status, 401) << "only the shadow entry was tried";
    // A restart of the server (a new set of services on the same store) keeps the lock.
    cloud::functions::CloudServices restarted(*engine, QByteArray(40, 'k'), settings(dir), std::make_shared<device_testing::NoSms>());
    // Sent to the restarted services directly, as login() offers no choice of services. A lock
    // held only in memory would let this right PIN in.
    auto request = cloud::web::Request::postJson("/functions/staffLogin", {{"mobile", "501234567"}, {"pin", "4821"}});
    request.remoteAddress = "10.9.9.9";
    EXPECT_EQ(testing_support::runTask(restarted.handle(request)).status, 401);
    clock->advance(15 * 60 * 1000);
    const auto later = login("501234567", "4821");
    ASSERT_EQ(later.status, 200);
    EXPECT_EQ(later.jsonBody()->value("restaurantUid").toString(), "ownA");
}

TEST_F(StaffLoginTest, RightSignInsAtOneRestaurantNeverLockThePersonAtAnother) {
    // One cook works at two restaurants, with a PIN of each.
    staff("restaurants/ownA/staff/cook", "501234567", PinHash::hashLegacy("1111"), "kitchen");
    staff("restaurants/ownB/staff/cook", "501234567", PinHash::hashLegacy("2222"), "kitchen");
    // Eight sign-ins are more than the five misses that lock an entry. Each of them also fails to
    // match ownB's PIN, so if such a miss counted, ownB's entry would be locked before its own PIN
    // is used below.
    for (int i = 0; i < 8; ++i) {
        const auto atA = login("501234567", "1111", {}, QString("10.0.2.%1").arg(i));
        ASSERT_EQ(atA.status, 200);
        EXPECT_EQ(atA.jsonBody()->value("restaurantUid").toString(), "ownA");
    }
    const auto atB = login("501234567", "2222");
    ASSERT_EQ(atB.status, 200) << message(atB).toStdString();
    EXPECT_EQ(atB.jsonBody()->value("restaurantUid").toString(), "ownB");

    // Naming the restaurant tries only its entry: wrong PINs there leave the other untouched.
    for (int i = 0; i < 5; ++i) {
        QJsonObject body{{"mobile", "501234567"}, {"pin", "0000"}, {"restaurantUid", "ownB"}};
        EXPECT_EQ(post("/functions/staffLogin", body, QString("10.0.3.%1").arg(i)).status, 401);
    }
    EXPECT_EQ(login("501234567", "1111").status, 200);
    EXPECT_EQ(login("501234567", "2222").status, 401) << "B's entry is locked, so only A's was tried";
}

// The PIN is right throughout, so a 429 here cannot be the wrong-PIN lock and must come from the
// address count. IPv4 callers are counted by /24 and IPv6 callers by /64, so changing the last
// part of an address gains no new tries.
TEST_F(StaffLoginTest, TheAddressLimitCountsANeighbourhoodAndEverySuccess) {
    staff("restaurants/own1/staff/a", "501234567", PinHash::hashLegacy("1234"), "waiter");
    for (int i = 0; i < cloud::functions::StaffSignIn::kAttemptsPerAddress; ++i)
        ASSERT_EQ(login("501234567", "1234", {}, QString("203.0.113.%1").arg(i % 250)).status, 200) << i;
    // The loop's i % 250 gives 0 to 249, so .251 has not been used before and is refused for its
    // network alone.
    EXPECT_EQ(login("501234567", "1234", {}, "203.0.113.251").status, 429) << "same /24";
    EXPECT_EQ(login("501234567", "1234", {}, "203.0.114.1").status, 200) << "another /24";
    // The suffix is written in hex from 1 upwards, which keeps these addresses inside one /64. Its
    // count starts afresh although the IPv4 network above is used up.
    for (int i = 0; i < cloud::functions::StaffSignIn::kAttemptsPerAddress; ++i)
        ASSERT_EQ(login("501234567", "1234", {}, QString("2001:db8:1:2::%1").arg(i + 1, 0, 16)).status, 200);
    EXPECT_EQ(login("501234567", "1234", {}, "2001:db8:1:2:ffff::9").status, 429) << "same /64";
    EXPECT_EQ(login("501234567", "1234", {}, "2001:db8:1:3::1").status, 200) << "another /64";
}

TEST_F(StaffLoginTest, StoredHashesAboveTheIterationCeilingAreNeverWorkedThrough) {
    // A hash asking for 2^31 - 1 iterations would hold a worker for hours; it is refused as unreadable.
    staff("restaurants/ownB/staff/slow", "501234567", "p2$2147483647$a1b2c3d4$0780047bd658e437", "waiter");
    // Both entries share the mobile. The unreadable hash must count as no match: it may neither
    // end the sign-in with an error nor keep this entry from being tried.
    staff("restaurants/ownA/staff/real", "501234567", saltedHash("4821"), "waiter", true, "Real");
    const auto r = login("501234567", "4821");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.jsonBody()->value("name").toString(), "Real");
}

TEST_F(StaffLoginTest, MalformedRequestsAreRefusedPlainly) {
    auto request = cloud::web::Request::postJson("/functions/staffLogin", {});
    // postJson fills in a JSON body, so the broken text has to replace it afterwards.
    request.body = "not json";
    EXPECT_EQ(testing_support::runTask(services.handle(request)).status, 400);
    // An empty mobile makes the request itself malformed, hence 400 and not the 401 of a wrong
    // PIN.
    EXPECT_EQ(login("", "1234").status, 400);
}

}  // namespace
