/*
 * Checks what the session notifier leaves behind after each kind of login, a change of business
 * and a logout. Each action is run to its end and then compared in three places: the state in
 * memory, the device's session box and the merges sent to the fake cloud. Reading the box back
 * through session_box and comparing it with the state shows that a restart would find the same
 * session. Many tests first plant keys of an earlier staff session, so that a login which merely
 * adds its own keys would fail.
 */
#include "session_fakes.h"

#include "features/auth/auth_notifier.h"
#include "features/auth/session_box.h"

#include "core/utils/clock.h"
#include "core/utils/result.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// A device with no stored session, signed out, and the notifier over it.
class SignIn : public ::testing::Test {
protected:
    box::Value stored(const char *key) const { return device->box->get(QString::fromLatin1(key)); }
    bool has(const char *key) const { return device->box->containsKey(QString::fromLatin1(key)); }
    // Keys that an earlier staff session would have left in the box. A later login has to remove
    // them, or the new user would inherit that staff member's id and screen limits.
    void putStaffLeftovers() {
        runTask(device->box->put(QStringLiteral("staffId"), "staff-1"));
        runTask(device->box->put(QStringLiteral("allowedScreens"), QStringList{"menu"}));
    }

    // Given in microseconds. The session box keeps the login time in milliseconds, so
    // 1'700'000'000'000'000 here is stored as 1'700'000'000'000.
    ScopedManualClock clock{1'700'000'000'000'000};
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    QString loginCountry = QStringLiteral("AE");
    // Declared last because it is built from cloud and device. The country is passed as a
    // function, so the notifier asks for it when needed and not once at construction.
    std::shared_ptr<AuthNotifier> auth =
        std::make_shared<AuthNotifier>(SessionServices{cloud, cloud, device}, [this] { return loginCountry; });
};

// Neither a verified uid nor a current cloud account is set, so login has no account to work with.
// It must refuse, sign the cloud out and leave no partial session in the box.
TEST_F(SignIn, LoginWithoutAVerifiedAccountSignsOutAndChangesNothing) {
    const utils::Result<> result = runTask(auth->login(QStringLiteral("Asha"), QStringLiteral("98")));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message(), QStringLiteral("Verification did not complete. Please try the OTP again."));
    EXPECT_EQ(cloud->signOuts, 1);
    EXPECT_FALSE(auth->state());
    EXPECT_TRUE(device->box->isEmpty());
}

TEST_F(SignIn, LoginOpensTheDevicesLastBusinessOnlyWhenItStillExists) {
    struct Case {
        const char *name;
        QVariantMap user;  // empty: no "users" document
        QStringList businesses;
        QString expected;
    };
    // The entry for device-1 trims to biz-gone, which has no document. The expected result is
    // empty even though the account's biz-live exists: an entry that names a lost business does
    // not fall back. The entry of device-2 must not be used for this device.
    const QVariantMap both{{"activeBusinessByDevice", QVariantMap{{"device-1", " biz-gone "}, {"device-2", "b2"}}},
                           {"activeBusinessId", "biz-live"}};
    // Only a blank device entry falls back to the account's activeBusinessId: two spaces trim to
    // nothing, so biz-live is opened. An id with slashes is refused, since placed in a document
    // path it would name a different document.
    const Case cases[] = {
        {"device entry exists", {{"activeBusinessByDevice", QVariantMap{{"device-1", " biz-a "}}}}, {"biz-a"}, "biz-a"},
        {"device entry gone, account entry exists", both, {"biz-live"}, ""},
        {"blank device entry falls back",
         {{"activeBusinessByDevice", QVariantMap{{"device-1", "  "}}}, {"activeBusinessId", "biz-live"}},
         {"biz-live"},
         "biz-live"},
        {"no users document", {}, {"biz-live"}, ""},
        {"id that is not one path segment", {{"activeBusinessId", "x/../../other"}}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake cloud is shared by all cases, so a business left from the previous one could
        // make a lost id look alive.
        cloud->documents.clear();
        if (!c.user.isEmpty()) cloud->documents.insert(QStringLiteral("users/owner-1"), c.user);
        for (const QString &b : c.businesses)
            cloud->documents.insert(QStringLiteral("restaurants/owner-1/businesses/") + b, {});
        // Here the account comes from the uid set on the notifier. The owner login test below
        // takes the other way and sets the cloud's current account instead.
        auth->setVerifiedUid(QStringLiteral("owner-1"));
        ASSERT_TRUE(runTask(auth->login(QStringLiteral("Asha"), QStringLiteral("98"))).ok());
        EXPECT_EQ(auth->state()->activeBusinessId, c.expected);
        // The box must agree with the state also when no business is opened, where it holds an
        // empty string.
        EXPECT_EQ(stored("activeBusinessId"), box::Value(c.expected));
    }
}

TEST_F(SignIn, OwnerLoginStoresTheSessionDropsStaffKeysAndTouchesTheCloudDocuments) {
    putStaffLeftovers();
    cloud->current = QStringLiteral("owner-1");
    ASSERT_TRUE(runTask(auth->login(QStringLiteral("Asha"), QStringLiteral("9876543210"))).ok());
    AuthSession expected;
    expected.phone = QStringLiteral("9876543210");
    expected.name = QStringLiteral("Asha");
    expected.uid = QStringLiteral("owner-1");
    // The manual clock stands still, so the time read here equals the one taken during the login
    // and whole sessions can be compared.
    expected.loginTime = DateTime::now();
    expected.country = QStringLiteral("AE");
    EXPECT_EQ(auth->state(), expected);
    EXPECT_EQ(session_box::read(*device->box), expected);
    EXPECT_EQ(stored("loginTime"), box::Value(int64_t(1'700'000'000'000)));
    EXPECT_FALSE(has("staffId"));
    EXPECT_FALSE(has("allowedScreens"));
    EXPECT_EQ(device->seeded, QStringList{"AE"});
    // The account document is merged first and the restaurant second. The same name and phone go
    // under different field names in each, and the times are passed as keys for the server to fill
    // in, apart from the device's own values.
    ASSERT_EQ(cloud->merges.size(), 2u);
    EXPECT_EQ(cloud->merges[0].path, QStringLiteral("users/owner-1"));
    EXPECT_EQ(cloud->merges[0].fields,
              (QVariantMap{{"name", "Asha"}, {"phoneNumber", "9876543210"}, {"country", "AE"}}));
    EXPECT_EQ(cloud->merges[0].serverTimeKeys, QStringList{"lastLoginAt"});
    EXPECT_EQ(cloud->merges[1].path, QStringLiteral("restaurants/owner-1"));
    EXPECT_EQ(cloud->merges[1].fields,
              (QVariantMap{{"ownerName", "Asha"}, {"ownerPhone", "9876543210"}, {"country", "AE"}}));
    EXPECT_EQ(cloud->merges[1].serverTimeKeys, QStringList{"lastSeenAt"});
}

TEST_F(SignIn, StaffLoginKeepsTheListOfScreensOnlyWhenThereIsOne) {
    struct Case {
        std::optional<QStringList> screens;
        bool keyStored;
    };
    // No list and an empty list are different: the first removes the key, the second stores an
    // empty list. Reading the box back must keep that difference.
    for (const Case &c : {Case{std::nullopt, false}, Case{QStringList{}, true}, Case{QStringList{"menu"}, true}}) {
        SCOPED_TRACE(c.keyStored);
        // Planted anew for each case, so the case without a list has a stored "menu" to remove and
        // does not pass merely because the key was never there.
        putStaffLeftovers();
        runTask(auth->loginAsStaff(c.screens, QStringLiteral(" biz-2 "), QStringLiteral("owner-1"),
                                   QStringLiteral("cashier"), QStringLiteral("staff-7"), QStringLiteral("Ravi"),
                                   QStringLiteral("91")));
        EXPECT_EQ(auth->state()->activeBusinessId, QStringLiteral("biz-2"));
        EXPECT_EQ(auth->state()->allowedScreens, c.screens);
        EXPECT_EQ(has("allowedScreens"), c.keyStored);
        EXPECT_EQ(session_box::read(*device->box), auth->state());
    }
    // Staff logins leave the owner's cloud documents alone; this covers all three logins of the
    // loop.
    EXPECT_TRUE(cloud->merges.empty());
}

TEST_F(SignIn, PairedDesktopIsAnOwnerWithoutPhoneAndIndiaByDefault) {
    putStaffLeftovers();
    // The blank country becomes IN although the fixture's login country is AE, so pairing does not
    // take over the country chosen on the login form. The business id is trimmed on the way in.
    runTask(auth->loginAsWindowsAdmin(QStringLiteral(" biz-1 "), QStringLiteral("  "), QStringLiteral("Cafe Zerbano"),
                                      QStringLiteral("owner-1")));
    EXPECT_EQ(auth->state()->phone, QString());
    EXPECT_EQ(auth->state()->country, QStringLiteral("IN"));
    EXPECT_EQ(auth->state()->role, QStringLiteral("admin"));
    EXPECT_EQ(stored("phone"), box::Value(QString()));
    EXPECT_EQ(stored("country"), box::Value("IN"));
    EXPECT_FALSE(has("staffId"));
    EXPECT_FALSE(has("allowedScreens"));
    EXPECT_EQ(session_box::read(*device->box), auth->state());
}

TEST_F(SignIn, BusinessSwitchStoresTheBusinessAndMergesItForThisDevice) {
    // While signed out the choice is kept on the device, trimmed, but it creates no session.
    runTask(auth->setActiveBusiness(QStringLiteral(" biz-9 ")));
    EXPECT_EQ(stored("activeBusinessId"), box::Value("biz-9"));
    EXPECT_FALSE(auth->state());
    EXPECT_TRUE(cloud->merges.empty());  // signed out: no cloud document

    // This login sends no merge of its own, so the single merge counted below belongs to the
    // switch. The account in its path can only come from the session, as no verified uid is set
    // here.
    runTask(auth->loginAsWindowsAdmin({}, {}, QStringLiteral("Cafe"), QStringLiteral("owner-1")));
    runTask(auth->setActiveBusiness(QStringLiteral("biz-3")));
    EXPECT_EQ(auth->state()->activeBusinessId, QStringLiteral("biz-3"));
    EXPECT_EQ(stored("activeBusinessId"), box::Value("biz-3"));
    ASSERT_EQ(cloud->merges.size(), 1u);
    EXPECT_EQ(cloud->merges[0].path, QStringLiteral("users/owner-1"));
    // The business is written twice: for the account as a whole, and under this device's id, which
    // a later login on this device prefers.
    EXPECT_EQ(cloud->merges[0].fields, (QVariantMap{{"activeBusinessId", "biz-3"},
                                                    {"activeBusinessByDevice", QVariantMap{{"device-1", "biz-3"}}}}));
}

TEST_F(SignIn, LogoutEmptiesTheBoxRiderFlagIncludedAndTheLocalData) {
    runTask(auth->loginAsStaff(std::nullopt, {}, QStringLiteral("owner-1"), QStringLiteral("delivery"),
                               QStringLiteral("staff-2"), QStringLiteral("Raju"), QStringLiteral("90")));
    // The flag is put straight into the box and is not part of the session, so logout must empty
    // the box and not just remove the session's own keys.
    runTask(device->box->put(QStringLiteral("driverOnline"), true));
    // Set so that the check after logout proves the uid was dropped; otherwise it would be empty
    // anyway.
    auth->setVerifiedUid(QStringLiteral("owner-1"));
    runTask(auth->logout());
    EXPECT_FALSE(auth->state());
    EXPECT_FALSE(auth->verifiedUid());
    EXPECT_TRUE(device->box->isEmpty());
    EXPECT_EQ(cloud->signOuts, 1);
    EXPECT_EQ(device->dataClears, 1);
}

}  // namespace
