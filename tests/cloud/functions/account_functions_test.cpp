/*
 * Exercises the account functions through the fixture's call() and callError(): claiming staff
 * access, claiming superadmin, checking the void PIN, clearing bills and deleting a restaurant.
 * Tests first put documents where the functions look for them, then call as a particular person
 * and check the answer together with what is left in documents, files or account claims. Callers
 * come either from a phone sign-in, which leaves an account whose claims can be read back, or are
 * written out by hand with just the claims a case needs.
 */
#include "functions_fixture.h"

#include "core/security/pin_hash.h"

using namespace functions_testing;

namespace {

TEST_F(FunctionsWorld, ClaimStaffAccessGivesAPhoneAccountItsStaffClaims) {
    // The mobile is stored without the country code that the sign-in uses, so the match has to
    // work on the local number. The document lies under a business, and the answer must therefore
    // name b1 as well as the restaurant.
    put("restaurants/own1/businesses/b1/staff/staff-5", {{"id", "staff-5"},
                                                         {"name", "Meena"},
                                                         {"mobile", "9876543210"},
                                                         {"role", "cashier"},
                                                         {"allowedScreens", QVariantList{"reports"}}});
    const cloud::Caller phone = phoneCaller("+919876543210", "111111");
    const auto answer = call(phone, "claimStaffAccess");
    EXPECT_EQ(answer.value("isStaff"), QVariant(true));
    EXPECT_EQ(answer.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(answer.value("businessId").toString(), "b1");
    EXPECT_EQ(answer.value("staffId").toString(), "staff-5");
    EXPECT_EQ(answer.value("name").toString(), "Meena");
    EXPECT_EQ(answer.value("role").toString(), "cashier");
    EXPECT_EQ(answer.value("allowedScreens").toStringList(), QStringList{"reports"});
    // The claims are read from the account because the caller value was made before the claim and
    // does not change with it.
    EXPECT_EQ(services.auth().accounts().find(phone.uid)->claims.value("staffId").toString(), "staff-5");

    // The same phone still matches, but isActive is now false. The second claim must both answer
    // no and take away the claims the first one granted.
    put("restaurants/own1/businesses/b1/staff/staff-5", {{"mobile", "9876543210"}, {"isActive", false}});
    EXPECT_EQ(call(phone, "claimStaffAccess").value("isStaff"), QVariant(false));
    EXPECT_FALSE(services.auth().accounts().find(phone.uid)->claims.contains("restaurantUid"))
        << "former staff keep nothing";
    EXPECT_EQ(callError(cloud::Caller{}, "claimStaffAccess"), cloud::ErrorCode::Unauthenticated);
}

TEST_F(FunctionsWorld, ClaimStaffAccessNeverTurnsAnOwnerIntoAnotherRestaurantsStaff) {
    // Restaurant B's owner signs in with his phone and owns his restaurant.
    const cloud::Caller ownerB = phoneCaller("+919876543210", "111111");
    // The owner's uid is the id of his restaurant document, and that is what marks him as an owner
    // here.
    put("restaurants/" + ownerB.uid, {{"restaurantName", "B"}});
    // Restaurant A lists B's owner's mobile as its waiter.
    put("restaurants/ownA/staff/planted", {{"id", "planted"}, {"mobile", "9876543210"}, {"role", "waiter"}});
    EXPECT_EQ(call(ownerB, "claimStaffAccess").value("isStaff"), QVariant(false));
    EXPECT_FALSE(services.auth().accounts().find(ownerB.uid)->claims.contains("restaurantUid"))
        << "B's owner keeps his own claims";
    // Naming the restaurant settles which listing is meant, but it must not get an owner past the
    // ownership check.
    EXPECT_EQ(call(ownerB, "claimStaffAccess", {{"restaurantUid", "ownA"}}).value("isStaff"), QVariant(false));
    // An owner known by the name on his account, before his restaurant's root exists, is kept as well.
    const cloud::Caller ownerD = phoneCaller("+971501234567", "222222");
    // No restaurants document is written for this uid, so the named users document alone has to
    // count as ownership.
    put("users/" + ownerD.uid, {{"name", "Dinesh"}});
    put("restaurants/ownA/staff/planted2", {{"id", "planted2"}, {"mobile", "501234567"}, {"role", "manager"}});
    EXPECT_EQ(call(ownerD, "claimStaffAccess").value("isStaff"), QVariant(false));
    EXPECT_FALSE(services.auth().accounts().find(ownerD.uid)->claims.contains("restaurantUid"));

    // A phone listed by two restaurants is refused until it names the one it joins.
    const cloud::Caller cook = phoneCaller("+919000000001", "333333");
    // One listing sits directly under its restaurant and the other inside a business, so the
    // search has to cover both places to notice the conflict.
    put("restaurants/ownA/staff/s1", {{"id", "s1"}, {"mobile", "9000000001"}, {"role", "kitchen"}});
    put("restaurants/ownC/businesses/b1/staff/s9", {{"id", "s9"}, {"mobile", "9000000001"}, {"role", "cashier"}});
    EXPECT_EQ(callError(cook, "claimStaffAccess"), cloud::ErrorCode::FailedPrecondition);
    // The refused claim must not have picked one of the two restaurants on the way.
    EXPECT_FALSE(services.auth().accounts().find(cook.uid)->claims.contains("restaurantUid"));
    const auto joined = call(cook, "claimStaffAccess", {{"restaurantUid", "ownC"}});
    EXPECT_EQ(joined.value("restaurantUid").toString(), "ownC");
    EXPECT_EQ(joined.value("role").toString(), "cashier");
    EXPECT_EQ(services.auth().accounts().find(cook.uid)->claims.value("restaurantUid").toString(), "ownC");
    // A restaurant that does not list the phone gives a plain no, not an error.
    EXPECT_EQ(call(cook, "claimStaffAccess", {{"restaurantUid", "ownZ"}}).value("isStaff"), QVariant(false));
}

// Both callers sign in the same way and differ in their phone number, which decides the outcome. A
// refusal is an ordinary answer with success false, and it leaves no superadmin claim behind.
TEST_F(FunctionsWorld, SuperadminOnlyForTheMaker) {
    const cloud::Caller maker = phoneCaller("+971501234567", "222222");
    const cloud::Caller other = phoneCaller("+919876543210", "111111");
    EXPECT_EQ(call(other, "claimSuperadmin").value("success"), QVariant(false));
    EXPECT_EQ(call(maker, "claimSuperadmin").value("success"), QVariant(true));
    EXPECT_EQ(services.auth().accounts().find(maker.uid)->claims.value("superadmin"), QVariant(true));
    EXPECT_FALSE(services.auth().accounts().find(other.uid)->claims.contains("superadmin"));
}

TEST_F(FunctionsWorld, VoidPinIsCheckedAgainstTheCallersRestaurant) {
    // The root business keeps its hash in a separate private document, while a further business
    // keeps it on its own document. The check has to read the right place for each caller.
    put("restaurants/own1/private/security", {{"voidPinHash", PinHash::hashLegacy("4321")}});
    put("restaurants/own1/businesses/b1", {{"voidPinHash", PinHash::hashLegacy("1111")}});
    const cloud::Caller staffOfRoot{"s1", {{"restaurantUid", "own1"}, {"staffId", "x"}, {"role", "cashier"}}, false};
    const cloud::Caller staffOfB1{"s2", {{"restaurantUid", "own1"}, {"businessId", "b1"}, {"role", "cashier"}}, false};
    struct Case {
        cloud::Caller caller;
        QString pin;
        bool configured, ok;
    };
    // Staff without a businessId are checked against the root, so 4321 passes and 1111, which
    // belongs to b1, fails although a PIN is configured. Staff of b1 pass with 1111. The owner of
    // own2 has no PIN stored, which gives configured false and ok false.
    const std::vector<Case> cases{{staffOfRoot, "4321", true, true},
                                  {owner("own1"), "4321", true, true},
                                  {staffOfRoot, "1111", true, false},
                                  {staffOfB1, "1111", true, true},
                                  {owner("own2"), "4321", false, false}};
    for (const auto &c : cases) {
        const auto answer = call(c.caller, "verifyVoidPin", {{"pin", c.pin}});
        EXPECT_EQ(answer.value("configured").toBool(), c.configured) << c.caller.uid.toStdString();
        EXPECT_EQ(answer.value("ok").toBool(), c.ok) << c.caller.uid.toStdString() << c.pin.toStdString();
    }
    EXPECT_EQ(callError(cloud::Caller{}, "verifyVoidPin", {{"pin", "4321"}}), cloud::ErrorCode::Unauthenticated);
    // The case table already holds one wrong try by s1, so these four make five, and then even the
    // right PIN is refused. Adding or removing a failing case for that caller changes the count.
    for (int i = 0; i < 4; ++i) call(staffOfRoot, "verifyVoidPin", {{"pin", "0000"}});
    EXPECT_EQ(callError(staffOfRoot, "verifyVoidPin", {{"pin", "4321"}}), cloud::ErrorCode::FailedPrecondition);
    // The lock belongs to the caller and not to the restaurant: the owner uses the same PIN for
    // the same restaurant and still passes.
    EXPECT_TRUE(call(owner("own1"), "verifyVoidPin", {{"pin", "4321"}}).value("ok").toBool())
        << "another caller is not locked";
}

TEST_F(FunctionsWorld, VoidPinOfTheOwnersActiveBusiness) {
    put("restaurants/own1/private/security", {{"voidPinHash", PinHash::hashLegacy("4321")}});
    put("restaurants/own1/businesses/b1", {{"voidPinHash", PinHash::hashLegacy("1111")}});
    put("restaurants/own2/businesses/x9", {{"voidPinHash", PinHash::hashLegacy("9999")}});
    const cloud::Caller staffOfRoot{"s1", {{"restaurantUid", "own1"}, {"staffId", "x"}, {"role", "cashier"}}, false};
    struct Case {
        cloud::Caller caller;
        QVariantMap data;
        bool ok;
    };
    // An owner may choose among his own businesses. An id that is not his, such as x9 of own2 or a
    // path like ../own2, falls back to the root, where 4321 is right. Staff are held to the
    // business in their claims, so the b1 they send is ignored and 1111 fails.
    const std::vector<Case> cases{
        {owner("own1"), {{"pin", "1111"}, {"businessId", "b1"}}, true},   // his own business
        {owner("own1"), {{"pin", "4321"}, {"businessId", "b1"}}, false},  // not the root's PIN there
        {owner("own1"), {{"pin", "4321"}, {"businessId", ""}}, true},     // "" is the root business
        {owner("own1"), {{"pin", "4321"}, {"businessId", "x9"}}, true},   // not his: the sign-in's scope
        {owner("own1"), {{"pin", "4321"}, {"businessId", "../own2"}}, true},
        {staffOfRoot, {{"pin", "4321"}, {"businessId", "b1"}}, true},  // staff keep their business
        {staffOfRoot, {{"pin", "1111"}, {"businessId", "b1"}}, false},
    };
    for (const auto &c : cases) {
        const auto answer = call(c.caller, "verifyVoidPin", c.data);
        // Holds for each case because every scope that can be reached here, root or b1, has a
        // hash. A false would mean the lookup went somewhere else.
        EXPECT_TRUE(answer.value("configured").toBool());
        EXPECT_EQ(answer.value("ok").toBool(), c.ok)
            << c.caller.uid.toStdString() << " " << c.data.value("businessId").toString().toStdString() << " "
            << c.data.value("pin").toString().toStdString();
    }
}

TEST_F(FunctionsWorld, ClearMyBillsIsTheOwnersAndCountsWhatWentAway) {
    // Creates b0, b1 and b2 under the root business; the bill in b9 is there to show that clearing
    // one business leaves another alone.
    for (int i = 0; i < 3; ++i) put(QString("restaurants/own1/bills/b%1").arg(i), {{"total", i}});
    put("restaurants/own1/businesses/b9/bills/x", {{"total", 1}});
    const cloud::Caller manager{"m1", {{"restaurantUid", "own1"}, {"staffId", "x"}, {"role", "manager"}}, false};
    // A null businessId means the root business. The manager belongs to this restaurant, yet the
    // role is not enough.
    EXPECT_EQ(callError(manager, "clearMyBills", {{"businessId", QVariant()}}), cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(call(owner("own1"), "clearMyBills", {{"businessId", QVariant()}}).value("removed").toInt(), 3);
    EXPECT_TRUE(stored("restaurants/own1/businesses/b9/bills/x"));
    EXPECT_EQ(call(owner("own1"), "clearMyBills", {{"businessId", "b9"}}).value("removed").toInt(), 1);
    // With no businessId at all the root is meant again, and as it was emptied above the count is
    // 0 and not an error.
    EXPECT_EQ(call(owner("own1"), "clearMyBills", {}).value("removed").toInt(), 0);
    // Unlike the PIN check, a malformed id is refused here and does not fall back to the root,
    // whose bills would otherwise be deleted.
    EXPECT_EQ(callError(owner("own1"), "clearMyBills", {{"businessId", "../own2"}}), cloud::ErrorCode::InvalidArgument);
}

TEST_F(FunctionsWorld, DeleteMyRestaurantRemovesDataFilesAndLogin) {
    // A real phone sign-in is needed because the test ends by checking that the account itself is
    // gone.
    const cloud::Caller me = phoneCaller("+919876543210", "111111");
    const QString root = "restaurants/" + me.uid;
    put(root, {{"restaurantName", "Mine"}});
    put(root + "/bills/b1", {{"total", 1}});
    put(root + "/businesses/b2", {{"restaurantName", "Two"}});
    put(root + "/businesses/b2/menu_items/m1", {{"name", "Tea"}});
    put("users/" + me.uid, {{"name", "Me"}});
    put("restaurants/someoneElse/bills/b1", {{"total", 1}});
    // The eight bytes of the PNG signature and one more. The hex escape ends before the P, which
    // is not a hex digit.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "x";
    services.files().put(me, root + "/branding/logo.png", "image/png", png);

    // Staff carry the owner's uid as their restaurantUid, so matching that claim must not be
    // enough to delete. This runs first, while there is still something to lose.
    EXPECT_EQ(callError(cloud::Caller{"s", {{"restaurantUid", me.uid}, {"staffId", "x"}}, false}, "deleteMyRestaurant"),
              cloud::ErrorCode::PermissionDenied);
    const auto answer = call(me, "deleteMyRestaurant", {{"deleteLogin", true}});
    EXPECT_EQ(answer.value("success"), QVariant(true));
    EXPECT_FALSE(answer.contains("loginError"));
    // Nested documents are listed one by one because removing a parent document does not by itself
    // remove what lies beneath it in a Firestore-style tree.
    for (const QString &gone :
         {root, root + "/bills/b1", root + "/businesses/b2", root + "/businesses/b2/menu_items/m1", "users/" + me.uid})
        EXPECT_FALSE(stored(gone)) << gone.toStdString();
    EXPECT_TRUE(stored("restaurants/someoneElse/bills/b1"));
    // The caller value outlives the deletion, so it can still be used to ask for the file, which
    // must now fail.
    EXPECT_THROW(services.files().describe(me, root + "/branding/logo.png"), cloud::Error);
    EXPECT_FALSE(services.auth().accounts().find(me.uid));
}

}  // namespace
