// The staff roster on the embedded cloud: a waiter the owner adds on one device signs in on a
// tablet with its PIN, and its token cannot rewrite a staff document.
#include "features/auth/sign_in_world.h"

#include "cloud/engine/access_rules.h"
#include "core/firebase/services/client_services.h"
#include "core/region/region_config.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff.h"
#include "features/auth/staff_pin_sign_in.h"
#include "features/auth/staff_service.h"
#include "features/staff/staff_form_model.h"
#include "support/signed_in_gateway.h"

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;
using testing_support::runTask;
using namespace features::staff;

// Two devices work against one engine here: the inherited tablet acts for the owner and
// waiterTablet for the waiter. The Firestore instance, the connected cloud services and the
// FirebaseService store are set through static calls, so one device is current at a time and
// startWaiterTablet() moves all of them over together.
class StaffOnTheCloud : public SignInWorld {
protected:
    testing_support::BoxDevice boxDevice;  // the gateway reads the device's own session box

    StaffOnTheCloud() : waiterTablet(device(QStringLiteral("waiter-tablet"))) {
        engine->setAccessRule(cloud::engine::restaurantAccessRule());
        put("restaurants/own1", {{"restaurantName", "Cafe Aroma"}, {"country", "AE"}});
        // The owner's device first.
        cloud::Firestore::setInstance(tablet.db);
        firebase::connectCloudServices(tablet.functions, tablet.auth, tablet.files);
        ownerSignedIn("own1");
    }
    // The container goes first, because its overrides read waiterTablet through this fixture.
    // Draining then lets queued work finish while the gateway and the device still exist. The
    // static store and instance are replaced last, before the members they point at are destroyed.
    ~StaffOnTheCloud() override {
        container.reset();
        for (int i = 0; i < 20; ++i) drainEvents();
        FirebaseService::setStore(nullptr);
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
    }

    // The waiter's tablet starts: its own cloud client, gateway and sign-in services, no session.
    void startWaiterTablet() {
        FirebaseService::resetForTests();
        // The owner's session is dropped here, so the waiter's sign-in cannot pass on what the
        // owner left behind.
        session.clear();
        auto auth = waiterTablet.auth;
        tabletGateway = testing_support::signedInGateway(waiterTablet.db, auth);
        // The store is handed over as a raw pointer while tabletGateway keeps ownership, so the
        // gateway has to live until the destructor sets the store back to null.
        FirebaseService::setStore(tabletGateway.get());
        cloud::Firestore::setInstance(waiterTablet.db);
        firebase::connectCloudServices(waiterTablet.functions, waiterTablet.auth, waiterTablet.files);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            cloudAuthProvider.overrideWith([this](state::Ref &) { return waiterTablet.auth; }),
            cloudFunctionsProvider.overrideWith([this](state::Ref &) { return waiterTablet.functions; })});
        container->notifier(loginCountryProvider).setState(&RegionConfig::uae());
    }

    device_testing::Device waiterTablet;
    std::unique_ptr<firebase::ClientCloudStore> tabletGateway;
    std::unique_ptr<state::ProviderContainer> container;
};

// The owner's save, the waiter's sign-in and the refused writes run in one test because each needs
// the one before: the PIN must be stored before it can be matched, and the refusals must come from
// the waiter's own session.
TEST_F(StaffOnTheCloud, AWaiterAddedByTheOwnerSignsInOnATabletAndCannotRewriteItsDocument) {
    StaffFormValues form;
    form.name = QStringLiteral("Wasim");
    form.mobile = QStringLiteral("502222222");
    form.pin = QStringLiteral("4321");
    form.role = StaffRole::waiter;
    // The mobile has nine digits because the form is checked against the UAE's rule; a ten-digit
    // number would stop the test here.
    ASSERT_FALSE(staffFormError(form, false, RegionConfig::uae()));
    const StaffMember waiter = staffRecord(form, std::nullopt, DateTime::now().millisecondsSinceEpoch());
    ASSERT_EQ(runTask(StaffService::saveWithError(waiter)), std::nullopt);
    const QString path = QStringLiteral("restaurants/own1/staff/") + waiter.id;
    ASSERT_TRUE(stored(path));
    EXPECT_EQ(stored(path)->value("role").toString(), "waiter");
    EXPECT_NE(stored(path)->value("pinHash").toString(), "4321");

    startWaiterTablet();
    const auto flows = container->read(signInServicesProvider);
    const SignInOutcome outcome = runTask(staff_pin_sign_in::signIn(
        *container, flows, tablet_sign_in::LoginRole::waiter, "502222222", "4321", [] { return true; }));
    // A failed sign-in has no route, so the chain falls back to its message and the mismatch
    // prints the reason.
    EXPECT_EQ(outcome.route.value_or(outcome.message.value_or("")), "/waiter/tables");
    ASSERT_TRUE(container->read(currentWaiterProvider));
    EXPECT_EQ(container->read(currentWaiterProvider)->id, waiter.id);
    for (int i = 0; i < 20; ++i) drainEvents();  // the background restore ends

    // With the waiter's own token: no promotion, no new PIN, no new member.
    StaffMember promoted = waiter;
    // The copy differs from the saved record in its role alone.
    promoted.role = StaffRole::manager;
    EXPECT_EQ(runTask(StaffService::saveWithError(promoted)).value_or(""),
              "Permission denied. Sign in as admin and try again.");
    StaffMember other = waiter;
    other.id = QStringLiteral("staff-other");
    EXPECT_EQ(runTask(StaffService::saveWithError(other)).value_or(""),
              "Permission denied. Sign in as admin and try again.");
    EXPECT_FALSE(runTask(StaffService::deleteStaff(waiter.id)));
    // The document is read back because a refusal message alone does not prove that nothing was
    // written.
    EXPECT_EQ(stored(path)->value("role").toString(), "waiter");
    EXPECT_FALSE(stored("restaurants/own1/staff/staff-other"));
    // Its own presence flag is the one field it may change.
    runTask(StaffService::setDriverOnline(waiter.id, true));
    // The result of the call above is not checked, so this read is what shows that the write
    // arrived.
    EXPECT_EQ(stored(path)->value("isOnline"), QVariant(true));
}

}  // namespace
