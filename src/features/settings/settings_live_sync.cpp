/*
 * Ties the followed cloud settings to the signed-in session: a session change runs the provider
 * again, without a session nothing is followed, and each stored change ends in a reload of the
 * settings notifier.
 */
#include "features/settings/settings_live_sync.h"

#include "core/state/business_scoped.h"
#include "core/sync/back_office_mirrors.h"
#include "core/sync/settings_follow.h"
#include "features/settings/settings_notifier.h"
#include "models/auth_session.h"

namespace features::settings {

bool readsVoidPin(const std::optional<AuthSession> &session) {
    if (!session) return false;
    const QString &role = session->role;
    return role == QLatin1String("admin") || role == QLatin1String("manager") || role == QLatin1String("cashier");
}

const state::Provider<void> settingsLiveSyncProvider("settingsLiveSync", [](state::Ref &ref) {
    const std::optional<AuthSession> session = ref.watch(livesync::liveSyncSessionProvider);
    if (!session) return;
    livesync::followCloudSettings(ref, readsVoidPin(session), [ref]() mutable {
        // The callback can arrive after the provider was disposed, so it touches the notifier only
        // while still mounted.
        if (ref.mounted()) ref.notifier(settingsProvider).reload();
    });
});
ZERBANO_BUSINESS_SCOPED(settingsLiveSyncProvider);

}  // namespace features::settings
