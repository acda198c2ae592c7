#include "core/sync/settings_follow.h"

#include "core/database/database_service.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/pull/root_settings.h"
#include "core/sync/live_collection_mirror.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <exception>
#include <memory>
#include <utility>

namespace livesync {

namespace {

using firebase::DocSnapshot;
using firebase::pull::SecurityRead;

const QString kTag = QStringLiteral("SettingsSync");

void log(const QString &text) {
    logLine(QStringLiteral("[%1] %2").arg(kTag, text));
}

// One live document of the follow: its subscription, its retry after an error.
struct Watched {
    QString path;
    state::Subscription subscription;
    Clock::TimerId retryTimer = 0;
    int errorsInRow = 0;
};

// One follow, alive for one build of its owner. Listeners and timers hold it weakly.
class Follow : public std::enable_shared_from_this<Follow> {
public:
    Follow(state::Ref owner, std::function<void()> onApplied)
        : owner_(std::move(owner)), onApplied_(std::move(onApplied)) {}

    void waitForScope() {
        root_.retryTimer = Clock::instance().schedule(kSettingsNoScopeRetryMs, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self || self->disposed_ || !self->owner_.mounted()) return;
            self->root_.retryTimer = 0;
            try {
                self->owner_.invalidateSelf();
            } catch (const std::exception &e) {
                log(QStringLiteral("could not start again: ") + QString::fromUtf8(e.what()));
            }
        });
    }

    void start(const QString &root, firebase::CloudStore *store, bool readsSecurity) {
        store_ = store;
        rootPath_ = root;
        root_.path = root;
        subscribe(root_);
        if (!readsSecurity) return;
        security_.path = root + QStringLiteral("/private/security");
        subscribe(security_);
    }

    void dispose() {
        disposed_ = true;
        for (Watched *w : {&root_, &security_}) {
            if (w->retryTimer) Clock::instance().cancel(std::exchange(w->retryTimer, 0));
            w->subscription.cancel();
        }
    }

private:
    void subscribe(Watched &w) {
        w.retryTimer = 0;
        if (disposed_) return;
        const bool isRoot = &w == &root_;
        if (!store_) {
            onError(w, std::make_exception_ptr(std::runtime_error("the cloud was not started")));
            return;
        }
        std::weak_ptr<Follow> weak = weak_from_this();
        try {
            w.subscription = store_->listenDocument(
                w.path,
                [weak, isRoot](const DocSnapshot &doc) {
                    if (auto self = weak.lock()) self->onSnapshot(isRoot, doc);
                },
                [weak, isRoot](std::exception_ptr error) {
                    if (auto self = weak.lock()) self->onError(isRoot ? self->root_ : self->security_, error);
                });
        } catch (...) {
            onError(w, std::current_exception());
        }
    }

    void onError(Watched &w, std::exception_ptr error) {
        if (disposed_) return;
        ++w.errorsInRow;
        const int64_t delay = resubscribeDelayMs(w.errorsInRow);
        log(QStringLiteral("stream error: ") + describeError(error));
        if (w.retryTimer) Clock::instance().cancel(w.retryTimer);
        const bool isRoot = &w == &root_;
        w.retryTimer = Clock::instance().schedule(delay, [weak = weak_from_this(), isRoot] {
            if (auto self = weak.lock()) self->subscribe(isRoot ? self->root_ : self->security_);
        });
    }

    // Runs inside the store's listener callback: nothing may escape it.
    void onSnapshot(bool isRoot, const DocSnapshot &doc) {
        if (disposed_) return;
        (isRoot ? root_ : security_).errorsInRow = 0;
        // This device's own change is already stored; the cache only repeats what was stored.
        if (doc.hasPendingWrites || doc.fromCache) return;
        try {
            if (isRoot) {
                rootData_ = doc.exists ? doc.data : QVariantMap();
                rootSeen_ = true;
            } else {
                securityRead_.outcome = doc.exists ? SecurityRead::Outcome::Found : SecurityRead::Outcome::Missing;
                securityRead_.data = doc.data;
            }
            // A security change comes before its root write: only the hash is taken from it, so
            // a root the server has not yet updated never undoes this device's newer values.
            apply(isRoot);
        } catch (const std::exception &e) {
            log(QStringLiteral("snapshot dropped: ") + QString::fromUtf8(e.what()));
        }
    }

    void apply(bool wholeRecord) {
        if (!rootSeen_ || FirebaseService::isRestoring()) return;
        const QVariant name = rootData_.value(QStringLiteral("restaurantName"));
        if (!name.isValid() || name.isNull()) return;

        box::TypedBox<RestaurantSettings> &box = DatabaseService::settingsBox();
        const QString key = QString::fromLatin1(DatabaseService::kSettingsKey);
        const std::shared_ptr<RestaurantSettings> stored = box.get(key);
        RestaurantSettings built;
        if (wholeRecord || !stored) {
            built = firebase::pull::settingsFromCloud(rootData_, rootPath_, securityRead_, stored.get());
        } else {
            built = stored->copyWith();
            built.voidPinHash = firebase::pull::voidPinHashFrom(rootData_, rootPath_, securityRead_, stored.get());
        }
        if (stored) {
            built.boxLink = stored->boxLink;
            if (built == *stored) return;
            built.boxLink = {};
        }
        // An earlier save of this device confirmed while a later one is still on its way.
        if (wholeRecord && FirebaseService::isOwnSettingsPushUnderWay(built)) return;
        // Read and replaced without a wait in between, so no bill number issued meanwhile is lost.
        async::fireAndForget(box.put(key, std::move(built)), kTag);
        log(QStringLiteral("applied the settings of another device"));
        onApplied_();
    }

    state::Ref owner_;
    std::function<void()> onApplied_;
    firebase::CloudStore *store_ = nullptr;
    QString rootPath_;
    Watched root_;
    Watched security_;
    QVariantMap rootData_;
    bool rootSeen_ = false;
    // Not read (or not readable by this role): the device's own hash stays.
    SecurityRead securityRead_{SecurityRead::Outcome::Failed, {}};
    bool disposed_ = false;
};

}  // namespace

void followCloudSettings(state::Ref &owner, bool readsSecurity, std::function<void()> onApplied) {
    auto follow = std::make_shared<Follow>(owner, std::move(onApplied));
    owner.onDispose([follow] { follow->dispose(); });
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) {
        follow->waitForScope();
        return;
    }
    follow->start(*root, FirebaseService::store(), readsSecurity);
}

}  // namespace livesync
