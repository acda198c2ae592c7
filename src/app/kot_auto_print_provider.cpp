/*
 * Joins the automatic ticket printer to the live orders, the claim calls, the settings and the
 * printer service. The provider fills an environment of callbacks, builds a KotAutoPrinter from it
 * and feeds it the lists of the active-order stream. The callbacks look up role, device, zone and
 * settings when called, so a change in these needs no new printer. The same order service also
 * backs the process-wide claim writer.
 */
#include "app/kot_auto_print_provider.h"

#include "core/state/business_scoped.h"

#include "app/root/root_values.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/device_info_service.h"
#include "core/printer/kot_auto_print.h"
#include "core/printer/printer_providers.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/auth/auth_providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"

using features::waiter::KotClaim;
using features::waiter::WaiterOrderService;

namespace {

// There is no default case, so a compiler can warn when a claim value is added. The return at the
// end serves assumed and any value outside the list.
KotClaimAnswer answerOf(KotClaim claim) {
    switch (claim) {
    case KotClaim::held:
        return KotClaimAnswer::held;
    case KotClaim::refused:
        return KotClaimAnswer::refused;
    case KotClaim::assumed:
        break;
    }
    return KotClaimAnswer::assumed;
}

// The task is taken by value and so lives in this coroutine's frame until the claim is answered.
// That lets env.claim pass a temporary and return at once.
QCoro::Task<KotClaimAnswer> claimAnswer(QCoro::Task<KotClaim> claiming) {
    co_return answerOf(co_await claiming);
}

// The lambdas hold their own copy of the service, so the writer does not depend on the provider
// build that set it. Claims made through it are not awaited: unlike env.claim, the caller gets no
// answer.
void installClaimWriter(const WaiterOrderService &orders) {
    kot_claims::setWriter({
        [orders](QString id, QString device) {
            async::fireAndForget(orders.claimKotPrinted(id, device), QStringLiteral("KOT"));
        },
        [orders](QString id, QString device) {
            async::fireAndForget(orders.releaseKotClaim(id, device), QStringLiteral("KOT"));
        },
        [] { return DeviceInfoService::cachedDeviceId(); },
    });
}

}  // namespace

const state::Provider<void> kotAutoPrintProvider(QStringLiteral("kotAutoPrint"), [](state::Ref &ref) {
    // Watched rather than read: a new order service runs this whole body again, with a new writer,
    // printer and subscription.
    const WaiterOrderService orders = ref.watch(features::waiter::waiterOrderServiceProvider);
    installClaimWriter(orders);
    // The callbacks run long after this build has returned, so they keep the container and not
    // ref.
    auto container = &ref.container();
    // Read at each list: the root document's device, or the settings' until it has spoken.
    ref.read(features::cashier::kotPrinterDeviceIdProvider);
    KotAutoPrintEnv env;
    env.claim = [orders](QString id, QString device) { return claimAnswer(orders.claimKotPrinted(id, device)); };
    env.release = [orders](QString id, QString device) {
        async::fireAndForget(orders.releaseKotClaim(id, device), QStringLiteral("KOT"));
    };
    env.deviceId = [] { return DeviceInfoService::cachedDeviceId(); };
    env.shopKotDeviceId = [container] { return container->read(features::cashier::kotPrinterDeviceIdProvider); };
    env.role = [container]() -> std::optional<QString> {
        // Read at call time, so the role follows the present session, and there is none while
        // nobody is signed in.
        const auto &session = container->read(authProvider);
        return session ? std::optional<QString>(session->role) : std::nullopt;
    };
    // The zone line as SEND KOT prints it: the floor's zone of the order's table. The floor is
    // listened to from the start, so the first ticket after a start already knows its zone.
    ref.listen(features::waiter::tableNumberToZoneNameProvider,
               state::Listener<QHash<int64_t, QString>>([](const auto *, const auto &) {}));
    env.zoneName = [container](int64_t tableNumber) -> std::optional<QString> {
        const auto &zones = container->read(features::waiter::tableNumberToZoneNameProvider);
        const auto found = zones.constFind(tableNumber);
        if (found == zones.constEnd()) return std::nullopt;
        return *found;
    };
    env.settings = [] { return *SettingsRepository().getSettings(); };
    env.show = [](QString text, bool) {
        // The messenger is looked up for each message, as it is null outside the root view's life;
        // the text is then dropped.
        if (RootMessenger *messenger = rootMessenger()) messenger->showSnackBar(text);
    };
    auto &printerNotifier = ref.notifier(printerServiceProvider);
    // Held weakly so that the ticket printer does not keep the printer service alive. Once that is
    // gone, env.printer answers null.
    std::weak_ptr<PrinterServiceNotifier> printer =
        std::static_pointer_cast<PrinterServiceNotifier>(printerNotifier.shared_from_this());
    env.printer = [printer] { return printer.lock(); };

    auto listener = std::make_shared<KotAutoPrinter>(std::move(env));
    auto ordersSub = std::make_shared<state::Subscription>(orders.streamActive().listen(
        [listener](const std::vector<WaiterOrder> &orders) {
            // An exception from one list is logged and ends here, so it does not reach the stream
            // that delivered the list.
            try {
                listener->onList(orders);
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[KOT] %1").arg(utils::errorText(e)));
            }
        },
        [](std::exception_ptr) {}));
    // The dispose callback owns the subscription for as long as this build lasts. Cancelling it
    // keeps an old printer from handling orders beside its successor.
    ref.onDispose([listener, ordersSub] { ordersSub->cancel(); });
});
ZERBANO_BUSINESS_SCOPED(kotAutoPrintProvider, state::ScopedSlot::kotAutoPrint);
