#pragma once

// The menu every screen prices, orders, cooks and reports from, and the menu screen's choice
// of category and search text.

#include "core/database/repositories/category_repository.h"
#include "core/state/business_scoped.h"
#include "core/database/repositories/menu_item_repository.h"
#include "core/firebase/cloud_list.h"
#include "core/state/providers.h"
#include "core/utils/result.h"
#include "features/auth/auth_session.h"
#include "features/menu/menu_filter.h"
#include "features/menu/menu_notifiers.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace features::menu {

inline const auto menuItemRepositoryProvider =
    state::Provider<MenuItemRepository>(QStringLiteral("menuItemRepository"), [](state::Ref &) { return MenuItemRepository(); });
inline const auto categoryRepositoryProvider =
    state::Provider<CategoryRepository>(QStringLiteral("categoryRepository"), [](state::Ref &) { return CategoryRepository(); });

// The active items by sortOrder (unavailable and out-of-stock ones included).
inline const auto menuItemsProvider =
    state::StateNotifierProvider<MenuItemsNotifier>(QStringLiteral("menuItems"), [](state::Ref &ref) {
        return std::make_unique<MenuItemsNotifier>(ref.watch(menuItemRepositoryProvider));
    });
ZERBANO_RELOADED_FROM_BOX(menuItemsProvider, state::ReloadSlot::menuItems);
// The active categories by sortOrder.
inline const auto categoriesProvider =
    state::StateNotifierProvider<CategoriesNotifier>(QStringLiteral("categories"), [](state::Ref &ref) {
        return std::make_unique<CategoriesNotifier>(ref.watch(categoryRepositoryProvider));
    });
ZERBANO_RELOADED_FROM_BOX(categoriesProvider, state::ReloadSlot::categories);

// The menu screen's category (none: all) and search text; they outlive the screen.
inline const auto selectedCategoryProvider = state::StateProvider<std::optional<QString>>(
    QStringLiteral("selectedCategory"), [](state::Ref &) { return std::optional<QString>(); });
inline const auto menuSearchQueryProvider =
    state::StateProvider<QString>(QStringLiteral("menuSearchQuery"), [](state::Ref &) { return QString(); });

inline const auto filteredMenuItemsProvider =
    state::Provider<MenuItems>(QStringLiteral("filteredMenuItems"), [](state::Ref &ref) {
        return filterMenuItems(ref.watch(menuItemsProvider), ref.watch(menuSearchQueryProvider),
                               ref.watch(selectedCategoryProvider));
    });

// The menu screen's pull-down: the full sync from the cloud, or why it did not finish (tests set
// their own).
using MenuCloudPull = std::function<QCoro::Task<utils::Result<>>()>;
extern const state::Provider<MenuCloudPull> menuCloudPullProvider;

// The item form's photo upload: the download address of the stored picture, or the failure.
using MenuPhotoUpload = std::function<QCoro::Task<utils::Result<QString>>(QString itemId, QString localPath)>;
extern const state::Provider<MenuPhotoUpload> menuPhotoUploadProvider;

// The session the cloud streams follow (the signed-in state; tests set their own).
extern const state::Provider<std::optional<AuthSession>> menuCloudSessionProvider;

// Each snapshot of the cloud's menu under the signed-in scope; a new session value opens a new
// stream (the old listener ends first).
extern const state::StreamProvider<CloudList<MenuItem>> menuItemsStreamProvider;
extern const state::StreamProvider<CloudList<Category>> categoriesStreamProvider;

}  // namespace features::menu
