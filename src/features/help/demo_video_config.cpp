/*
 * Keeps the demo video map for the run and this device's seen flags. On construction the notifier
 * starts a task that first publishes the cached map, then fetches the cloud's, publishes that and
 * writes it back to the cache. Because such a task can outlast the notifier, it holds a shared
 * alive flag and checks it after waiting, before it touches the notifier again. Failures to read,
 * fetch or store are logged and leave the last good map in place.
 */
#include "features/help/demo_video_config.h"

#include "features/help/help_log.h"

#include "core/database/database_service.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

#include <stdexcept>

namespace features::help {

namespace {

const QString kCacheBox = QStringLiteral("demo_videos_cache");
const QString kCacheKey = QStringLiteral("json");
const QString kDocument = QStringLiteral("app_config/demo_videos");
const QString kSeenBox = QStringLiteral("onboarding");
constexpr int64_t kReadWaitMs = 8'000;

QString seenKey(const QString &screenKey) {
    return QStringLiteral("demo_seen_") + screenKey;
}

// The box is opened with the others at start-up; one that is not open is not opened here
// (a load still running when the store closes would outlive it).
QCoro::Task<QString> readCacheBox() {
    if (!DatabaseService::store().isOpen(kCacheBox)) co_return QString();
    auto opening = DatabaseService::store().openUntypedBox(kCacheBox);
    box::UntypedBox *box = co_await opening;
    const box::Value value = box->get(kCacheKey);
    // An absent entry becomes the empty text, which init takes as "nothing cached".
    co_return value.isAbsent() ? QString() : value.toText("demo videos");
}

QCoro::Task<void> writeCacheBox(QString json) {
    // Throws where the read gives an empty text, so that fetchInto logs that the map was not
    // cached.
    if (!DatabaseService::store().isOpen(kCacheBox)) throw std::runtime_error("the demo video cache is not open");
    auto opening = DatabaseService::store().openUntypedBox(kCacheBox);
    box::UntypedBox *box = co_await opening;
    auto storing = box->put(kCacheKey, box::Value(std::move(json)));
    co_await storing;
}

QCoro::Task<DemoVideoMap> fetchDocument() {
    firebase::CloudStore *store = FirebaseService::store();
    if (!store) throw std::runtime_error("the cloud was not started");
    auto reading = async::withTimeout(store->get(kDocument), kReadWaitMs);
    const std::optional<firebase::DocSnapshot> doc = co_await reading;
    // No value here means the wait of 8000 ms ran out. Throwing keeps that apart from a document
    // that does not exist, which is a valid answer: it gives an empty map that replaces the old
    // one.
    if (!doc) throw std::runtime_error("app_config/demo_videos gave no answer in time");
    co_return doc->exists ? demoVideosFromDocument(doc->data) : DemoVideoMap{};
}

}  // namespace

DemoVideoSource liveDemoVideoSource() {
    return {fetchDocument, readCacheBox, writeCacheBox};
}

DemoVideoConfig::DemoVideoConfig(DemoVideoSource source) : StateNotifier(DemoVideoMap{}), source_(std::move(source)) {
    // The task gets its own share of the alive flag, so the flag can still be read after this
    // object is gone.
    async::fireAndForget(init(this, alive_), QStringLiteral("Help"));
}

DemoVideoConfig::~DemoVideoConfig() {
    *alive_ = false;
}

QCoro::Task<> DemoVideoConfig::init(DemoVideoConfig *self, std::shared_ptr<bool> alive) {
    try {
        auto reading = self->source_.readCache();
        const QString json = co_await reading;
        // The flag is checked first because the object may have been destroyed during the read. A
        // cache that does not decode throws into the catch below, and the cloud fetch still goes
        // on.
        if (*alive && !json.isEmpty()) self->setState(decodeDemoVideos(json));
    } catch (...) {
        helpLog(QStringLiteral("cached demo videos ignored: %1").arg(utils::currentCause()));
    }
    // Checked again because the catch path also arrives here, and fetchInto reads from self at
    // once.
    if (!*alive) co_return;
    auto fetching = fetchInto(self, alive);
    co_await fetching;
}

QCoro::Task<> DemoVideoConfig::refresh() {
    auto fetching = fetchInto(this, alive_);
    co_await fetching;
}

QCoro::Task<> DemoVideoConfig::fetchInto(DemoVideoConfig *self, std::shared_ptr<bool> alive) {
    // The copy lives in the coroutine's own frame, so writeCache can still be called if the
    // notifier is destroyed during the fetch or the write.
    DemoVideoSource source = self->source_;
    DemoVideoMap fetched;
    try {
        auto fetching = source.fetch();
        fetched = co_await fetching;
    } catch (...) {
        helpLog(QStringLiteral("demo videos not refreshed: %1").arg(utils::currentCause()));
        // Leaves before setState and writeCache, so a failed fetch changes neither the shown map
        // nor the cache.
        co_return;
    }
    if (!*alive) co_return;
    // The text is made before the map is moved into the state; after the move it could no longer
    // be relied on. From setState on, self is not used again, so the write needs no further check
    // of the flag.
    const QString json = demoVideosJson(fetched);
    self->setState(std::move(fetched));
    try {
        auto writing = source.writeCache(json);
        co_await writing;
    } catch (...) {
        helpLog(QStringLiteral("demo videos not cached: %1").arg(utils::currentCause()));
    }
}

const state::StateNotifierProvider<DemoVideoConfig> demoVideoConfigProvider(
    QStringLiteral("demoVideoConfig"),
    [](state::Ref &) { return std::make_unique<DemoVideoConfig>(liveDemoVideoSource()); });

QCoro::Task<bool> DemoSeen::isSeen(QString screenKey) {
    try {
        auto opening = DatabaseService::store().openUntypedBox(kSeenBox);
        box::UntypedBox *box = co_await opening;
        const box::Value value = box->get(seenKey(screenKey));
        co_return !value.isAbsent() && value.toFlag("demo seen");
    } catch (...) {
        // An unreadable flag counts as not seen.
        co_return false;
    }
}

QCoro::Task<> DemoSeen::markSeen(QString screenKey) {
    try {
        auto opening = DatabaseService::store().openUntypedBox(kSeenBox);
        box::UntypedBox *box = co_await opening;
        auto storing = box->put(seenKey(screenKey), box::Value(true));
        co_await storing;
    } catch (...) {
        helpLog(QStringLiteral("could not mark %1 seen: %2").arg(screenKey, utils::currentCause()));
    }
}

}  // namespace features::help
