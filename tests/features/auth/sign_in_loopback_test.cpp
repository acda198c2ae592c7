// The desktop and tablet sign-ins against zerbano-cloud's own server on loopback.
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/engine/access_rules.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/app/register_services.h"
#include "cloud/server/server_fixture.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/security/pin_hash.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff.h"
#include "features/auth/desktop_sign_in.h"
#include "features/auth/staff_pin_sign_in.h"
#include "loopback_world.h"
#include "support/local_boxes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

using SignInLoopback = LoopbackWorld;

// One owner's restaurant is used from four further devices in turn. The steps build on each other:
// the phone writes the restaurant and staff and asks for the pairing code, and the later devices
// sign in against those documents.
TEST_F(SignInLoopback, DesktopPairingCashierAndTabletWaiter) {
    // The owner's phone: signed in by its code, the restaurant and its staff written.
    Device phone = device("phone");
    const QString owner = phone.signInByPhone("+919876543210", "111111").uid;
    runTask(phone.db.doc("restaurants/" + owner).set({{"restaurantName", "Spice Hut"}, {"country", "IN"}}));
    // The tuples hold the document id, the role and the mobile. Two mobiles have nine digits and
    // the third has ten, which the third desktop below depends on. All three share the PIN 1234,
    // so the mobile is what tells them apart.
    for (const auto &[id, role, mobile] :
         {std::tuple{"staff-c", "cashier", "501111111"}, std::tuple{"staff-w", "waiter", "502222222"},
          std::tuple{"staff-i", "cashier", "9800000012"}})
        runTask(phone.db.doc(QStringLiteral("restaurants/%1/staff/%2").arg(owner, id))
                    .set({{"id", id},
                          {"name", "Sam"},
                          {"mobile", mobile},
                          {"role", role},
                          {"isActive", true},
                          {"pinHash", PinHash::hashLegacy("1234")}}));
    // The empty businessId asks for a code for the restaurant itself and not for one of its
    // further businesses.
    const QString code = runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}}, 25'000))
                             .value("code")
                             .toString();

    // A desktop pairs and reaches the dashboard with the restaurant restored.
    Device desktop = device("desktop");
    becomeThisDevice(desktop);
    container->read(authProvider);
    // Pairing starts only after the notifier reports that it has loaded, so the load cannot run
    // into the session that pairing stores.
    const auto loaded = container->notifier(authProvider).loadedSignal();
    EXPECT_TRUE(waitUntil([&] { return loaded->isCompleted(); }));
    const SignInOutcome paired = runTask(desktop_sign_in::pair(*container, flows, code, shown));
    // Falling back from the route to the message makes a refusal print its own text when the
    // comparison fails, instead of an empty string. The later sign-ins are checked the same way.
    EXPECT_EQ(paired.route.value_or(paired.message.value_or("")), "/dashboard");
    EXPECT_EQ(container->read(authProvider)->uid, owner);
    // The desktop wrote no settings itself in this test, so finding them in its local store shows
    // that the restore brought them from the server.
    EXPECT_TRUE(DatabaseService::hasSettings());

    // A cashier's PIN on another desktop.
    Device till = device("till");
    becomeThisDevice(till);
    // This device was never paired and the call names no owner: the restaurant has to be found
    // from the mobile and the PIN alone.
    const SignInOutcome cashier = runTask(desktop_sign_in::staffLogin(*container, flows, "501111111", "1234", shown));
    EXPECT_EQ(cashier.route.value_or(cashier.message.value_or("")), "/cashier");

    // An Indian cashier's ten-digit mobile on a third desktop.
    Device indianTill = device("indian-till");
    becomeThisDevice(indianTill);
    const SignInOutcome indian =
        runTask(desktop_sign_in::staffLogin(*container, flows, "9800000012", "1234", shown));
    EXPECT_EQ(indian.route.value_or(indian.message.value_or("")), "/cashier");
    EXPECT_EQ(container->read(authProvider)->role, "cashier");

    // A waiter on a tablet.
    Device tablet = device("tablet");
    becomeThisDevice(tablet);
    const SignInOutcome waiter = runTask(
        staff_pin_sign_in::signIn(*container, flows, tablet_sign_in::LoginRole::waiter, "502222222", "1234", shown));
    EXPECT_EQ(waiter.route.value_or(waiter.message.value_or("")), "/waiter/tables");
    // The waiter is compared by staff document id, which shows that the sign-in resolved the right
    // one of three staff who share a name and a PIN.
    EXPECT_EQ(container->read(currentWaiterProvider)->id, "staff-w");
    // The condition never holds, so this runs its full 200 and the result is ignored on purpose.
    // It gives work started by the sign-in time to finish before the client is replaced.
    waitUntil([] { return false; }, 200);  // the background restore
    // The instance is shared by the whole process, so it is replaced here to keep code that runs
    // later from reaching this test's client.
    cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
}

}  // namespace
