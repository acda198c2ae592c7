/*
 * Reads one shared document when there is a session and takes the ordering host from it. The
 * provider starts the read without waiting for it, so a slow cloud does not hold up the build of
 * the root view.
 */
#include "app/ordering_host_sync.h"

#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "features/auth/auth_providers.h"
#include "models/ordering_host.h"

namespace {

const QString kDocument = QStringLiteral("app_config/ordering");
constexpr int64_t kReadWaitMs = 8'000;

}  // namespace

std::optional<QString> orderingHostOf(const QVariantMap &document) {
    const QVariant host = document.value(QStringLiteral("host"));
    // No answer and an empty one differ: a missing or non-text value gives none and changes
    // nothing, while a blank text gives an empty host, which is set.
    if (host.typeId() != QMetaType::QString) return std::nullopt;
    return host.toString().trimmed();
}

QCoro::Task<> takeOrderingHost() {
    firebase::CloudStore *store = FirebaseService::store();
    if (!store) co_return;
    auto reading = async::withTimeout(store->get(kDocument), kReadWaitMs);
    // Empty after 8 seconds without an answer; a document that does not exist still arrives, with
    // exists false.
    const std::optional<firebase::DocSnapshot> doc = co_await reading;
    if (!doc) {
        logLine(QStringLiteral("[orderingHost] %1 gave no answer in time; printed links keep %2")
                    .arg(kDocument, ordering_host::host()));
        co_return;
    }
    const std::optional<QString> host = doc->exists ? orderingHostOf(doc->data) : std::nullopt;
    if (!host) co_return;
    ordering_host::setHost(*host);  // an empty host is the built-in one
    logLine(QStringLiteral("[orderingHost] printed links point at %1").arg(ordering_host::host()));
}

const state::Provider<void> orderingHostSyncProvider("orderingHostSync", [](state::Ref &ref) {
    // Watching the session runs this again when it changes.
    if (!ref.watch(authProvider)) return;
    async::fireAndForget(takeOrderingHost(), QStringLiteral("orderingHost"));
});
