// Every sign-in path end to end on the embedded cloud: the device's own session, gateway and
// local store, the cloud's real functions.
#include "sign_in_world.h"

#include "features/auth/auth_client_account.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff.h"
#include "features/auth/desktop_sign_in.h"
#include "features/auth/firestore_documents.h"
#include "features/auth/local_session_device.h"
#include "features/auth/owner_landing.h"
#include "features/auth/splash_routing.h"
#include "features/auth/staff_pin_sign_in.h"

#include "core/database/database_service.h"
#include "core/firebase/services/client_services.h"
#include "core/region/region_config.h"

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;
using testing_support::runTask;

class SignInPaths : public SignInWorld {
protected:
    // Declared before container and flows, so it is built before them and destroyed after them.
    testing_support::BoxDevice boxDevice;  // the gateway reads the device's own session box

    // The process-wide client and services are pointed at the tablet before the container is made,
    // because the session loads as soon as the container's notifier is read. The owner's
    // restaurant exists in the cloud by then as well, though nobody is signed in on the tablet.
    SignInPaths() {
        cloud::Firestore::setInstance(tablet.db);
        firebase::connectCloudServices(tablet.functions, tablet.auth, tablet.files);
        put("restaurants/own1", {{"restaurantName", "Cafe Aroma"}, {"country", "AE"}});
        newContainer();
    }
    // This body runs before the base class destroys the tablet, so the process-wide instance stops
    // naming the tablet's client while that client still exists.
    ~SignInPaths() override { cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended")); }

    // The application's container after a (re)start of the device.
    void newContainer() {
        // Destroyed explicitly first: assigning the new container directly would build it while
        // the old one was still alive, and two sets of providers would work on one device.
        container.reset();
        // Only the cloud clients are overridden, with the tablet's own. The other providers are
        // the real ones, so what survives a restart is what the device stored and the tablet's
        // signed-in account.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            cloudAuthProvider.overrideWith([this](state::Ref &) { return tablet.auth; }),
            cloudFunctionsProvider.overrideWith([this](state::Ref &) { return tablet.functions; })});
        flows = container->read(signInServicesProvider);
        container->read(authProvider);
        const auto loaded = container->notifier(authProvider).loadedSignal();
        // Gives up after 50 rounds without failing, so a load that never completes shows only in
        // the assertions of the test that follows.
        for (int i = 0; i < 50 && !loaded->isCompleted(); ++i) drainEvents();
    }
    std::function<bool()> shown = [] { return true; };
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<SignInServices> flows;
};

TEST_F(SignInPaths, ANewOwnerSignsInWithThePhoneCodeAndARestartOpensTheDashboard) {
    AuthNotifier &auth = container->notifier(authProvider);
    runTask(auth.sendOtp("9876543210", false));  // India is the first region; a test number
    drainEvents();
    ASSERT_TRUE(runTask(auth.verifyOtp("111111")));
    // A verified account that is new lands on the name step. The session is checked only after
    // completeNewOwner has been given the name.
    const auto landing = runTask(owner_landing::afterVerified(*container, flows, "9876543210", shown));
    EXPECT_EQ(landing.kind, owner_landing::Landing::Kind::nameStep);
    const auto named = runTask(owner_landing::completeNewOwner(*container, "Asha", "9876543210", shown));
    EXPECT_EQ(named.route, "/onboarding");
    const QString uid = tablet.auth->currentUser()->uid;
    EXPECT_EQ(container->read(authProvider)->uid, uid);

    // The restart drops what was held in memory. The session found afterwards was therefore read
    // back from the device.
    newContainer();
    ASSERT_TRUE(container->read(authProvider));
    const auto route = runTask(splash::startRouting(*container, flows, shown, "/login"));
    // The first sign-in led to /onboarding and the test completes no onboarding page in between,
    // yet the restarted app goes straight to the dashboard.
    EXPECT_EQ(route.value_or(""), "/dashboard");
}

TEST_F(SignInPaths, ADesktopPairsWithACodeFromTheOwnersPhone) {
    auto phone = device("phone");
    // The phone signs in with a token minted by the embedded cloud, which skips the one-time code.
    // It has to be signed in as own1 because the pairing code is issued for the caller's account.
    runTask(phone.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
    drainEvents();
    const QVariantMap answer = runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}}));
    const QString code = answer.value("code").toString();
    ASSERT_TRUE(code.startsWith("WIN-"));

    // The code is issued in upper case, starting with WIN-, and entered here in lower case, so
    // pairing must not depend on the case typed.
    const SignInOutcome outcome = runTask(desktop_sign_in::pair(*container, flows, code.toLower(), shown));
    EXPECT_EQ(outcome.route.value_or(outcome.message.value_or("")), "/dashboard");
    const auto session = container->read(authProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->uid, "own1");
    // A paired desktop has no person's name to show, so the session carries the restaurant's name
    // from the cloud document, and the country comes from there too.
    EXPECT_EQ(session->name, "Cafe Aroma");
    EXPECT_EQ(session->country, "AE");
    EXPECT_EQ(tablet.auth->currentUser()->uid, "own1");
    EXPECT_TRUE(DatabaseService::hasSettings());  // restored

    // The code is spent.
    EXPECT_EQ(runTask(desktop_sign_in::pair(*container, flows, code, shown)).message.value_or(""),
              "This code is not valid. Generate a new one on your phone.");
}

TEST_F(SignInPaths, PairingRefusalsOfTheCloudShowUnchanged) {
    auto phone = device("phone");
    runTask(phone.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
    drainEvents();
    // Returns only the message; an empty string means the pairing was not refused with one.
    auto message = [&](const QString &code) {
        return runTask(desktop_sign_in::pair(*container, flows, code, shown)).message.value_or("");
    };
    EXPECT_EQ(message("WIN-AAAA-BBBB"), "This code is not valid. Generate a new one on your phone.");
    const QString code =
        runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}})).value("code").toString();
    // 10 * 60 * 1000 + 1 is 600,001, one millisecond past ten minutes. The code was never used, so
    // the refusal comes from its age alone.
    clock->advance(10 * 60 * 1000 + 1);
    EXPECT_EQ(message(code), "This code has expired. Generate a new one on your phone.");
    QString last;
    // Repeats a wrong code until the limit answers and stops there, at 30 tries at the latest. The
    // test fixes the message but not the exact number of attempts allowed.
    for (int i = 0; i < 30 && !last.startsWith("Too many"); ++i) last = message("WIN-AAAA-BBBB");
    EXPECT_EQ(last, "Too many attempts. Wait a few minutes and try again.");
    // After all the refusals neither a session nor a cloud account may remain on the device.
    EXPECT_FALSE(container->read(authProvider));
    EXPECT_EQ(tablet.auth->currentUser(), std::nullopt);
}

TEST_F(SignInPaths, TheDesktopLetsCashiersAndManagersInOnly) {
    addStaff("restaurants/own1", "staff-c", "Carol", "501111111", "1234", "cashier");
    addStaff("restaurants/own1", "staff-w", "Wasim", "502222222", "4321", "waiter");
    // Mobile and PIN are both correct, so the refusal is about the role. The two checks after it
    // make sure that a refused login does not leave the tablet signed in to the cloud or holding a
    // session.
    SignInOutcome refused = runTask(desktop_sign_in::staffLogin(*container, flows, "502222222", "4321", shown));
    EXPECT_EQ(refused.message.value_or(""),
              "Only a cashier or manager can sign in here. Waiters and kitchen staff use their own app.");
    EXPECT_FALSE(tablet.auth->currentUser());
    EXPECT_FALSE(container->read(authProvider));

    const SignInOutcome cashier = runTask(desktop_sign_in::staffLogin(*container, flows, "501111111", "1234", shown));
    EXPECT_EQ(cashier.route.value_or(cashier.message.value_or("")), "/cashier");
    EXPECT_EQ(container->read(authProvider)->role, "cashier");
    // The login call passes no country; AE is the country of the restaurant's document.
    EXPECT_EQ(container->read(authProvider)->country, "AE");
}

TEST_F(SignInPaths, ATabletWaiterSignsInThroughTheServer) {
    addStaff("restaurants/own1", "staff-w", "Wasim", "502222222", "4321", "waiter");
    // The country is chosen before signing in because the mobile is a nine-digit number of the
    // Emirates, while the login otherwise starts from India as the first region.
    container->notifier(loginCountryProvider).setState(&RegionConfig::uae());
    const SignInOutcome outcome = runTask(
        staff_pin_sign_in::signIn(*container, flows, tablet_sign_in::LoginRole::waiter, "502222222", "4321", shown));
    EXPECT_EQ(outcome.route.value_or(outcome.message.value_or("")), "/waiter/tables");
    ASSERT_TRUE(container->read(currentWaiterProvider));
    // The session's uid is the owner's, since staff work on the owner's data. Who is actually
    // working is told by the role and the current waiter.
    EXPECT_EQ(container->read(currentWaiterProvider)->id, "staff-w");
    EXPECT_EQ(container->read(authProvider)->role, "waiter");
    EXPECT_EQ(container->read(authProvider)->uid, "own1");
    for (int i = 0; i < 20; ++i) drainEvents();  // the background restore ends
}

}  // namespace
