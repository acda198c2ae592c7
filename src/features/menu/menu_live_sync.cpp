/*
 * Carries the cloud's item and category lists into the local repositories and then reloads the
 * notifiers that hold them. Two stream providers deliver the lists, and follow passes each one to
 * the applier of its kind, which was given the steps for storing and reloading. Both appliers live
 * in one memory object per container, shared by all listening screens. The full cloud pull and the
 * photo upload are offered beside this as functions read from providers.
 */
#include "features/menu/menu_live_sync.h"
#include "core/state/business_scoped.h"

#include "core/firebase/firebase_service.h"
#include "features/auth/auth_providers.h"
#include "features/menu/cloud_list_applier.h"
#include "features/menu/menu_providers.h"

namespace features::menu {

namespace {

// A sync that did not finish (the sync logs why) is the failure.
QCoro::Task<utils::Result<>> pullFromCloud() {
    auto syncing = FirebaseService::syncFromCloud();
    if (co_await std::move(syncing)) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("Could not refresh the menu"),
                             QStringLiteral("the cloud sync did not finish")};
}

// The strings are taken by value so that the coroutine owns them while it is suspended; the
// caller's may be gone by then.
QCoro::Task<utils::Result<QString>> uploadPhoto(QString itemId, QString localPath) {
    auto uploading = FirebaseService::uploadMenuItemImage(std::move(itemId), std::move(localPath));
    const std::optional<QString> link = co_await std::move(uploading);
    if (link) co_return *link;
    co_return utils::Failure{QStringLiteral("Could not upload the photo"), QStringLiteral("no download address")};
}

}  // namespace

// Reading the provider only hands out the function; each call of that function starts a pull of
// its own.
const state::Provider<MenuCloudPull> menuCloudPullProvider(QStringLiteral("menuCloudPull"),
                                                           [](state::Ref &) -> MenuCloudPull {
                                                               return &pullFromCloud;
                                                           });

const state::Provider<MenuPhotoUpload> menuPhotoUploadProvider(QStringLiteral("menuPhotoUpload"),
                                                               [](state::Ref &) -> MenuPhotoUpload {
                                                                   return &uploadPhoto;
                                                               });

const state::Provider<std::optional<AuthSession>> menuCloudSessionProvider(
    QStringLiteral("menuCloudSession"), [](state::Ref &ref) { return ref.watch(authProvider); });

const state::StreamProvider<CloudList<MenuItem>> menuItemsStreamProvider(QStringLiteral("menuItemsStream"),
                                                                        [](state::Ref &ref) {
                                                                            // The session's value is not used; watching it
                                                                            // rebuilds this provider when the session changes,
                                                                            // so the stream is opened again for the new one.
                                                                            ref.watch(menuCloudSessionProvider);
                                                                            return FirebaseService::menuItemsStream();
                                                                        });
ZERBANO_BUSINESS_SCOPED(menuItemsStreamProvider, state::ScopedSlot::menuLiveSync);

const state::StreamProvider<CloudList<Category>> categoriesStreamProvider(QStringLiteral("categoriesStream"),
                                                                         [](state::Ref &ref) {
                                                                             ref.watch(menuCloudSessionProvider);
                                                                             return FirebaseService::categoriesStream();
                                                                         });
ZERBANO_BUSINESS_SCOPED(categoriesStreamProvider, state::ScopedSlot::menuLiveSync);

namespace {

// The live-sync memory of the whole application (one per state container).
struct LiveSyncMemory {
    // Shared ownership, because the callback of each listener holds its applier too.
    std::shared_ptr<CloudListApplier<MenuItem>> items;
    std::shared_ptr<CloudListApplier<Category>> categories;
};

const auto liveSyncMemoryProvider =
    state::Provider<std::shared_ptr<LiveSyncMemory>>(QStringLiteral("menuLiveSyncMemory"), [](state::Ref &ref) {
        // The steps below run long after this builder has returned, so they capture the
        // container's address and not the builder's `ref`. The container must therefore outlive
        // any apply that is still running.
        state::ProviderContainer *container = &ref.container();
        auto memory = std::make_shared<LiveSyncMemory>();
        // The steps are, in order: store the list, reload the notifier from the store, name the
        // current restaurant document, and the log name. The document is a function so that it is
        // looked up at the time of asking, not fixed when the applier is made.
        memory->items = std::make_shared<CloudListApplier<MenuItem>>(CloudListApplier<MenuItem>::Steps{
            [container](std::vector<MenuItem> items, CloudListSource source) {
                return container->read(menuItemRepositoryProvider).replaceFromCloud(std::move(items), source);
            },
            [container] { container->notifier(menuItemsProvider).reload(); },
            [] { return FirebaseService::restaurantDoc(); }, QStringLiteral("MenuLiveSync")});
        memory->categories = std::make_shared<CloudListApplier<Category>>(CloudListApplier<Category>::Steps{
            [container](std::vector<Category> categories, CloudListSource source) {
                return container->read(categoryRepositoryProvider).replaceFromCloud(std::move(categories), source);
            },
            [container] { container->notifier(categoriesProvider).reload(); },
            [] { return FirebaseService::restaurantDoc(); }, QStringLiteral("MenuLiveSync")});
        // Stops both appliers explicitly, since a listener that still holds one would otherwise
        // keep it working after the container's memory is gone.
        ref.onDispose([memory] {
            memory->items->stop();
            memory->categories->stop();
        });
        return memory;
    });

template <typename T>
state::ProviderSubscription follow(state::ProviderContainer &container,
                                   const state::StreamProvider<CloudList<T>> &stream,
                                   std::shared_ptr<CloudListApplier<T>> applier) {
    // States without a value, such as a first load or a plain error, are passed over and leave the
    // store as it is. The final `true` delivers the current state at once instead of waiting for
    // the next change.
    return container.listen(
        stream,
        state::Listener<state::AsyncValue<CloudList<T>>>(
            [applier](const state::AsyncValue<CloudList<T>> *, const state::AsyncValue<CloudList<T>> &next) {
                if (const CloudList<T> *list = next.valueOrNull()) applier->offer(*list);
            }),
        true);
}

}  // namespace

// Each call makes new listeners but reads the same memory, so a list that reaches two screens goes
// to one applier, which can recognise it the second time.
MenuLiveSyncListeners listenMenuLiveSync(state::ProviderContainer &container) {
    const std::shared_ptr<LiveSyncMemory> memory = container.read(liveSyncMemoryProvider);
    MenuLiveSyncListeners listeners;
    listeners.items = follow(container, menuItemsStreamProvider, memory->items);
    listeners.categories = follow(container, categoriesStreamProvider, memory->categories);
    return listeners;
}

// Running listeners are kept; only the appliers' record is dropped. If nothing has listened yet,
// the read creates the memory first and there is nothing to forget.
void forgetMenuLiveSyncMemory(state::ProviderContainer &container) {
    const std::shared_ptr<LiveSyncMemory> memory = container.read(liveSyncMemoryProvider);
    memory->items->forget();
    memory->categories->forget();
}

}  // namespace features::menu
