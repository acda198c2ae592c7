#include "features/settings/ordering_qr_ports.h"

#include "core/router/route_session.h"

#include <QClipboard>
#include <QGuiApplication>

namespace features::settings {

// The signed-in session names the owner (staff sessions too) and the active business, as the
// cloud gateway's scope does.
const state::Provider<std::function<OrderingScope()>> orderingScopeProvider(
    QStringLiteral("orderingScope"), [](state::Ref &ref) {
        const std::optional<AuthSession> session = ref.watch(routeSessionProvider);
        OrderingScope scope;
        if (session) scope = {session->uid, session->activeBusinessId};
        return std::function<OrderingScope()>([scope] { return scope; });
    });

const state::Provider<std::function<void(QString)>> clipboardTextProvider(
    QStringLiteral("clipboardText"), [](state::Ref &) {
        return std::function<void(QString)>([](QString text) { QGuiApplication::clipboard()->setText(text); });
    });

}  // namespace features::settings
