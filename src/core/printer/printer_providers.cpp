#include "core/printer/printer_providers.h"
#include "core/state/business_scoped.h"

#include "core/device/counter_identity.h"
#include "core/device/device_info_service.h"
#include "core/utils/async.h"

#include <QGuiApplication>

const state::Provider<PrinterLinks> printerLinksProvider(QStringLiteral("printerLinks"),
                                                         [](state::Ref &) { return PrinterLinks::platformDefault(); });

const state::Provider<PrinterServiceNotifier::JoinLinkFor> billJoinLinkProvider(
    QStringLiteral("billJoinLink"), [](state::Ref &) { return PrinterServiceNotifier::JoinLinkFor(); });

const state::StateNotifierProvider<PrinterServiceNotifier> printerServiceProvider(
    QStringLiteral("printerService"), [](state::Ref &ref) {
        return std::make_unique<PrinterServiceNotifier>(ref.read(printerLinksProvider), true,
                                                        ref.read(billJoinLinkProvider));
    });
// Its reconnect reads the saved printers, but the connections are this device's: a sign-in or a
// business switch must not drop a printer in the middle of a ticket.
ZERBANO_KEPT_ACROSS_BUSINESSES(printerServiceProvider);

const state::Provider<void> printerAutoConnectProvider(QStringLiteral("printerAutoConnect"), [](state::Ref &ref) {
    auto &notifier = ref.notifier(printerServiceProvider);
    async::fireAndForget(DeviceInfoService::warmUp(), QStringLiteral("Printer"));
    async::fireAndForget(CounterIdentity::warmUp(), QStringLiteral("Printer"));
    // The resume observer: back in the foreground, retry the saved printers when none is up.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        std::weak_ptr<PrinterServiceNotifier> weak =
            std::static_pointer_cast<PrinterServiceNotifier>(notifier.shared_from_this());
        auto connection = QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                                           [weak](Qt::ApplicationState s) {
                                               if (s != Qt::ApplicationActive) return;
                                               if (auto n = weak.lock()) {
                                                   async::fireAndForget(n->reconnectIfIdle(), QStringLiteral("Printer"));
                                               }
                                           });
        ref.onDispose([connection] { QObject::disconnect(connection); });
    }
});
