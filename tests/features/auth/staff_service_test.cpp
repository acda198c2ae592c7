/*
 * Exercises staff sign-in by mobile and PIN, and the saving, deleting and streaming of staff
 * records. scanForSignIn is fed document lists directly, findByMobileAndPin reads them from the
 * signed-in owner's root, and loginCrossTablet asks the staffLogin function and ends with the
 * device itself signed in. All three answer with a StaffLoginResult, in which a set staff means
 * success and message otherwise holds the text to show. The fixture tests seed documents first and
 * then judge the effect by stored documents, captured log lines and the auth client's current
 * user.
 */
#include "sign_in_world.h"

#include "features/auth/staff_cross_tablet.h"
#include "features/auth/staff_service.h"

#include "cloud/engine/engine.h"
#include "core/utils/log.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// Passing std::nullopt for active leaves isActive out altogether, which the lookup has to tell
// apart from false. An empty pin is stored as an empty pinHash, not as the hash of an empty text.
QVariantMap doc(const QString &name, const QString &mobile, const QString &pin, const QString &role,
                std::optional<bool> active = true) {
    QVariantMap d{{"name", name},
                  {"mobile", mobile},
                  {"pinHash", pin.isEmpty() ? QString() : PinHash::hashLegacy(pin)},
                  {"role", role}};
    if (active) d.insert("isActive", *active);
    return d;
}

// The cases fix an order of answers. An active member with the right PIN and role signs in
// wherever it stands in the list. Failing that, an inactive member of the asked role is named,
// then a member whose PIN fits but whose role belongs to another tab. A known mobile without a
// fitting PIN is a wrong PIN, and only a mobile found nowhere counts as not registered.
TEST(StaffScan, AnswersByTheRulesOfTheLookup) {
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QVariantMap>> docs;
        QString mobile;
        StaffRole role;
        QString expectedMessage;  // empty: signs in
        QString expectedStaff;
    };
    const Case cases[] = {
        {"stored mobile with blanks around matches",
         {{"a", doc("Ravi", " 501234567 ", "1234", "waiter")}},
         "501234567",
         StaffRole::waiter,
         "",
         "Ravi"},
        {"country code in front does not match",
         {{"a", doc("Ravi", "971501234567", "1234", "waiter")}},
         "501234567",
         StaffRole::waiter,
         "Mobile not registered. Check the number or ask admin to add this staff.",
         ""},
        {"empty pin hash is a wrong PIN",
         {{"a", doc("Ravi", "501234567", "", "waiter")}},
         "501234567",
         StaffRole::waiter,
         "Wrong PIN for this mobile.",
         ""},
        {"inactive member",
         {{"a", doc("Old", "501234567", "1234", "waiter", false)}},
         "501234567",
         StaffRole::waiter,
         "Old is inactive. Ask admin to activate.",
         ""},
        {"an active twin later in the scan signs in",
         {{"a", doc("Old", "501234567", "1234", "waiter", false)}, {"b", doc("Back", "501234567", "1234", "waiter")}},
         "501234567",
         StaffRole::waiter,
         "",
         "Back"},
        {"missing isActive counts as active",
         {{"a", doc("Ravi", "501234567", "1234", "waiter", std::nullopt)}},
         "501234567",
         StaffRole::waiter,
         "",
         "Ravi"},
        {"kitchen PIN on the waiter tab names the kitchen tab",
         {{"a", doc("Asha", "501234567", "1234", "kitchen")}},
         "501234567",
         StaffRole::waiter,
         "Asha is registered as Kitchen — open the Kitchen tab.",
         ""},
        {"inactive wins over another role",
         {{"a", doc("Asha", "501234567", "1234", "kitchen")}, {"b", doc("Old", "501234567", "1234", "waiter", false)}},
         "501234567",
         StaffRole::waiter,
         "Old is inactive. Ask admin to activate.",
         ""},
        {"the last of several other roles names the tab",
         {{"a", doc("Asha", "501234567", "1234", "kitchen")}, {"b", doc("Ben", "501234567", "1234", "delivery")}},
         "501234567",
         StaffRole::waiter,
         "Ben is registered as Delivery Boy — open the Delivery Boy tab.",
         ""},
        {"wrong PIN",
         {{"a", doc("Ravi", "501234567", "9999", "waiter")}},
         "501234567",
         StaffRole::waiter,
         "Wrong PIN for this mobile.",
         ""},
        {"an unknown role word is a waiter",
         {{"a", doc("Ravi", "501234567", "1234", "chef")}},
         "501234567",
         StaffRole::waiter,
         "",
         "Ravi"},
    };
    for (const Case &c : cases) {
        // Mobile, PIN and asked role are the same in every case, so the stored documents alone
        // decide the outcome.
        const StaffLoginResult r = StaffService::scanForSignIn(c.docs, c.mobile, "1234", c.role);
        if (c.expectedMessage.isEmpty()) {
            // ASSERT ends the whole test here, because the next line dereferences r.staff.
            ASSERT_TRUE(r.staff) << c.name;
            EXPECT_EQ(r.staff->name, c.expectedStaff) << c.name;
            EXPECT_FALSE(r.message) << c.name;
            // A roster scan leaves restaurantUid unset, while the server sign-in tested further
            // down fills it in.
            EXPECT_FALSE(r.restaurantUid) << c.name;
        } else {
            EXPECT_FALSE(r.staff) << c.name;
            EXPECT_EQ(r.message.value_or(""), c.expectedMessage) << c.name;
        }
    }
}

TEST(StaffSave, ErrorTableByCode) {
    EXPECT_EQ(StaffService::saveErrorMessage("permission-denied", "x"),
              "Permission denied. Sign in as admin and try again.");
    EXPECT_EQ(StaffService::saveErrorMessage("unavailable", "x"),
              "Server unavailable. Check your internet and try again.");
    EXPECT_EQ(StaffService::saveErrorMessage("deadline-exceeded", "x"),
              "Server unavailable. Check your internet and try again.");
    // A code without a wording of its own falls back to showing the code and the passed message.
    // The codes above ignore the message, which is why "x" never turns up in their texts.
    EXPECT_EQ(StaffService::saveErrorMessage("aborted", "busy"), "Save failed (aborted): busy");
}

class StaffServiceTest : public SignInWorld {};

// Two early refusals are told apart: without an owner the lookup stops for want of a roster to
// read, and with an owner but no staff it says so instead of calling the mobile unregistered.
TEST_F(StaffServiceTest, LookupWithoutAnOwnerOrStaffSaysSo) {
    LogCapture log;
    StaffLoginResult r = runTask(StaffService::findByMobileAndPin("501234567", "1234", StaffRole::waiter));
    EXPECT_EQ(r.message.value_or(""), "Admin not signed in on this tablet. Switch to Admin tab and sign in once.");
    EXPECT_TRUE(log.contains("[StaffService] no admin auth — cannot look up staff"));

    ownerSignedIn("own1");
    r = runTask(StaffService::findByMobileAndPin("501234567", "1234", StaffRole::deliveryBoy));
    EXPECT_EQ(r.message.value_or(""), "No staff added yet. Ask admin to add this staff first.");
    // The log writes the role as deliveryBoy, whereas staff documents carry the word "delivery".
    EXPECT_TRUE(log.contains("[StaffService] lookup mobile=501234567 role=deliveryBoy"));
    EXPECT_TRUE(log.contains("[StaffService] scanning 0 staff docs"));
}

TEST_F(StaffServiceTest, LookupReadsTheRosterOfTheActiveRoot) {
    ownerSignedIn("own1");
    addStaff("restaurants/own1", "staff-1", "Ravi", "501234567", "1234", "waiter");
    // This member has the same PIN and role as Ravi, so only the root that is read can keep
    // 509999999 out of the lookup.
    addStaff("restaurants/own2", "staff-9", "Other", "509999999", "1234", "waiter");
    LogCapture log;
    const StaffLoginResult r = runTask(StaffService::findByMobileAndPin("501234567", "1234", StaffRole::waiter));
    ASSERT_TRUE(r.staff);
    EXPECT_EQ(r.staff->id, "staff-1");
    EXPECT_TRUE(log.contains("[StaffService] matched Ravi (staff-1)"));
    EXPECT_EQ(runTask(StaffService::findByMobileAndPin("509999999", "1234", StaffRole::waiter)).message.value_or(""),
              "Mobile not registered. Check the number or ask admin to add this staff.");
}

TEST_F(StaffServiceTest, SaveDeleteAndOnlineFlag) {
    // An empty result from saveWithError means the save worked; a value is the message for the
    // user. Without an owner it answers before anything is stored.
    EXPECT_EQ(runTask(StaffService::saveWithError(StaffMember{"staff-1"})).value_or(""),
              "Admin not signed in on this tablet. Sign in once before adding staff.");
    ownerSignedIn("own1");
    StaffMember m;
    m.id = "staff-1";
    m.name = "Ravi";
    m.mobile = "501234567";
    m.role = StaffRole::cashier;
    LogCapture log;
    EXPECT_FALSE(runTask(StaffService::saveWithError(m)));
    EXPECT_TRUE(log.contains("[StaffService] save id=staff-1 name=Ravi mobile=501234567 role=cashier"));
    EXPECT_TRUE(log.contains("[StaffService] save SUCCESS for staff-1"));
    runTask(StaffService::setDriverOnline("staff-1", true));
    EXPECT_EQ(stored("restaurants/own1/staff/staff-1")->value("isOnline"), QVariant(true));
    // The name survives, so setDriverOnline changes its one field within the existing document
    // instead of replacing it.
    EXPECT_EQ(stored("restaurants/own1/staff/staff-1")->value("name"), QVariant("Ravi"));
    // A save replaces the whole document: the online flag of the earlier write is gone.
    EXPECT_FALSE(runTask(StaffService::saveWithError(m)));
    EXPECT_FALSE(stored("restaurants/own1/staff/staff-1")->contains("isOnline"));
    // The sense is the reverse of saveWithError: here true means success.
    EXPECT_TRUE(runTask(StaffService::deleteStaff("staff-1")));
    EXPECT_FALSE(stored("restaurants/own1/staff/staff-1"));

    // A refused write answers by its code.
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            // Reads stay allowed and every other access is refused, so the failures below come
            // from the writes themselves.
            if (r.access != cloud::engine::Access::Get && r.access != cloud::engine::Access::List)
                return cloud::Error(cloud::ErrorCode::PermissionDenied, "refused");
            return std::nullopt;
        });
    EXPECT_EQ(runTask(StaffService::saveWithError(m)).value_or(""),
              "Permission denied. Sign in as admin and try again.");
    // The code and the cloud's own text "refused" go to the log, while the user sees only the
    // wording chosen for the code.
    EXPECT_TRUE(log.contains("[StaffService] save FAILED [permission-denied]: refused"));
    // The caller learns no more than false; the reason for a failed delete is found in the log
    // alone.
    EXPECT_FALSE(runTask(StaffService::deleteStaff("staff-1")));
    EXPECT_TRUE(log.contains("[StaffService] delete FAILED for staff-1: "));
}

TEST_F(StaffServiceTest, LiveRosterIsOrderedByNameAndSkipsAMalformedDocument) {
    ownerSignedIn("own1");
    // Zara has the lower id and is added first, so Amir in front can only come from ordering by
    // name.
    addStaff("restaurants/own1", "s1", "Zara", "501", "1234", "waiter");
    addStaff("restaurants/own1", "s2", "Amir", "502", "1234", "kitchen");
    // The zone list is a text instead of a list, which makes this one document unreadable. The
    // stream drops it, logs its id and still delivers the other two members.
    put("restaurants/own1/staff/bad", {{"name", "Bad"}, {"assignedZoneIds", "not a list"}});
    LogCapture log;
    std::vector<std::vector<StaffMember>> lists;
    auto sub = StaffService::streamAll().listen([&](const std::vector<StaffMember> &l) { lists.push_back(l); });
    testing_support::drainEvents();
    ASSERT_FALSE(lists.empty());
    // The size has to hold before the two index checks, hence ASSERT. Only the last list counts,
    // as the listener may have received others before it.
    ASSERT_EQ(lists.back().size(), 2u);
    EXPECT_EQ(lists.back()[0].name, "Amir");
    EXPECT_EQ(lists.back()[1].name, "Zara");
    EXPECT_TRUE(log.contains("[StaffService] streamAll: skipping malformed staff bad: "));
}

// The server sign-in through the embedded cloud's "staffLogin".
class CrossTabletTest : public SignInWorld {
protected:
    // Each call builds a new StaffServiceCrossTablet, so the wrong-PIN and attempt counts that
    // later tests rely on cannot be members of that object. Leaving role out asks without naming
    // one.
    StaffLoginResult login(const QString &mobile, const QString &pin, std::optional<StaffRole> role = std::nullopt) {
        return runTask(StaffServiceCrossTablet(tablet.functions, tablet.auth).loginCrossTablet(mobile, pin, role));
    }
};

TEST_F(CrossTabletTest, SignsTheDeviceInAsTheMember) {
    // The member sits under a business of the owner. The login passes only mobile, PIN and role,
    // so own1 and b7 in the result must come from where the server found the record.
    addStaff("restaurants/own1/businesses/b7", "staff-1", "Ravi", "501234567", "1234", "kitchen");
    const StaffLoginResult r = login("501234567", "1234", StaffRole::kitchen);
    ASSERT_TRUE(r.staff) << r.message.value_or("").toStdString();
    EXPECT_EQ(r.staff->id, "staff-1");
    EXPECT_EQ(r.staff->role, StaffRole::kitchen);
    EXPECT_EQ(r.staff->pinHash, PinHash::hashLegacy("1234"));
    EXPECT_EQ(r.restaurantUid.value_or(""), "own1");
    // The "?" keeps a missing business id apart from an empty one when the check fails.
    EXPECT_EQ(r.businessId.value_or("?"), "b7");
    ASSERT_TRUE(tablet.auth->currentUser());
    const QVariantMap claims = runTask(tablet.auth->getIdTokenClaims());
    // The staff id is also in the token claims, so the device's identity is tied to the member and
    // not just to the returned result.
    EXPECT_EQ(claims.value("staffId").toString(), "staff-1");
}

TEST_F(CrossTabletTest, RefusalsOfTheServerShowUnchanged) {
    addStaff("restaurants/own1", "staff-1", "Ravi", "501234567", "1234", "waiter");
    // The server tells nobody which numbers are staff: an unknown number reads as a wrong PIN.
    EXPECT_EQ(login("509999999", "1234").message.value_or(""), "Wrong PIN for this mobile.");
    LogCapture log;
    EXPECT_EQ(login("501234567", "0000").message.value_or(""), "Wrong PIN for this mobile.");
    EXPECT_TRUE(log.contains("[StaffService] cross-tablet login HTTP 401: Wrong PIN for this mobile."));
    // A refusal must leave the device signed out.
    EXPECT_FALSE(tablet.auth->currentUser());
}

TEST_F(CrossTabletTest, WrongPinLockoutRefusesEvenTheRightPin) {
    addStaff("restaurants/own1", "staff-1", "Ravi", "501234567", "1234", "waiter");
    // All five wrong tries still read as a plain wrong PIN; the lockout shows on the sixth call,
    // although that one brings the right PIN.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("501234567", "0000").message.value_or(""), "Wrong PIN for this mobile.");
    const StaffLoginResult locked = login("501234567", "1234");
    EXPECT_FALSE(locked.staff);
    EXPECT_TRUE(locked.message.value_or("").startsWith("Too many wrong PINs"))
        << locked.message.value_or("").toStdString();
    EXPECT_FALSE(tablet.auth->currentUser());
}

TEST_F(CrossTabletTest, AttemptsPerAddressAreLimited) {
    addStaff("restaurants/own1", "staff-1", "Ravi", "501234567", "1234", "waiter");
    QString last;
    // Each round uses another number, 510000000, then 510000001 and so on, so no number gathers
    // more than one failure and the lockout per number stays out of play. The bound of 80 ends the
    // loop if the limit does not appear, and the check below then fails.
    for (int i = 0; i < 80 && !last.startsWith("Too many sign-in attempts"); ++i)
        last = login(QStringLiteral("5%1").arg(10'000'000 + i), "1234").message.value_or("");
    EXPECT_EQ(last, "Too many sign-in attempts. Wait a few minutes and try again.");
    // Once the limit is reached, the correct mobile and PIN are turned away as well.
    EXPECT_FALSE(login("501234567", "1234").staff);
}

// A refusal status shows the message of its JSON body, or "Login failed" when there is none to
// read. A 200 lacking staffId is called incomplete, while a 200 that cannot be parsed or whose
// token is refused reads as an unreachable service. In none of the cases may a user remain signed
// in.
TEST_F(CrossTabletTest, AnswersTheServerGetsWrong) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString expected;
    };
    const Case cases[] = {
        {"refusal without JSON", 500, "oops", "Login failed"},
        {"refusal with message", 403, R"({"message":"Closed today"})", "Closed today"},
        {"no staffId", 200, R"({"token":"t","restaurantUid":"own1"})",
         "Login service returned an incomplete response."},
        {"200 that is not JSON", 200, "oops", "Could not reach login service. Check internet and try again."},
        {"a token the cloud refuses", 200, R"({"token":"forged","restaurantUid":"own1","staffId":"s"})",
         "Could not reach login service. Check internet and try again."},
    };
    for (const Case &c : cases) {
        auto handler = services.handler();
        auto web = std::make_shared<cloud::InProcessWebLink>(
            [c, handler](cloud::web::Request request) -> QCoro::Task<cloud::web::Response> {
                // Only staffLogin is answered from the table. Other requests go on to the embedded
                // cloud, so it is the cloud that turns the forged token down.
                if (request.path.endsWith("staffLogin")) {
                    cloud::web::Response r;
                    r.status = c.status;
                    r.body = c.body;
                    co_return r;
                }
                co_return co_await handler(std::move(request));
            });
        // The client gets the replaced link and a file of its own, such as odd-500.json for the
        // first case, which leaves the fixture's tablet.auth out of the test.
        auto auth = cloud::AuthClient::create(web, dir.filePath(QString("odd-%1.json").arg(c.status)));
        auto functions = std::make_shared<cloud::FunctionsClient>(tablet.link, web);
        const StaffLoginResult r = runTask(StaffServiceCrossTablet(functions, auth).loginCrossTablet("5", "1234"));
        EXPECT_FALSE(r.staff) << c.name;
        EXPECT_EQ(r.message.value_or(""), c.expected) << c.name;
        EXPECT_FALSE(auth->currentUser()) << c.name;
    }
}

TEST_F(CrossTabletTest, NoAnswerWithinFifteenSeconds) {
    // With the link offline there is no status or body to interpret, and the user gets the same
    // wording as for an unreadable 200 answer.
    tablet.web->setOnline(false);
    EXPECT_EQ(login("501234567", "1234").message.value_or(""),
              "Could not reach login service. Check internet and try again.");
}

}  // namespace
