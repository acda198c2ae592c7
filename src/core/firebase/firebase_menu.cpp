/*
 * Writes menu items and categories under the active root, deletes them there and streams them back
 * as live lists. Writes and deletes give no result: without a root they do nothing, and a failure
 * ends in the log. A stream stays tied to the root known when it was asked for, so a change of
 * account or business needs a new stream.
 */
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "models/menu.h"

namespace {

const QString kItems = QStringLiteral("menu_items");
const QString kCategories = QStringLiteral("categories");

}  // namespace

QCoro::Task<> FirebaseService::syncMenuItem(MenuItem item) {
    // Replaces the whole document, so a field that toMap() leaves out disappears from the cloud
    // copy.
    co_await firebase::detail::pushDocument(QStringLiteral("syncMenuItem"), kItems, item.id, item.toMap(), false);
}

QCoro::Task<> FirebaseService::syncCategory(Category category) {
    co_await firebase::detail::pushDocument(QStringLiteral("syncCategory"), kCategories, category.id, category.toMap(),
                                            false);
}

QCoro::Task<> FirebaseService::deleteMenuItem(QString itemId) {
    co_await firebase::detail::removeDocument(QStringLiteral("deleteMenuItem"), kItems, itemId);
}

QCoro::Task<> FirebaseService::deleteCategory(QString categoryId) {
    co_await firebase::detail::removeDocument(QStringLiteral("deleteCategory"), kCategories, categoryId);
}

QCoro::Task<std::optional<QString>> FirebaseService::uploadMenuItemImage(QString itemId, QString localPath) {
    auto uploading = firebase::detail::uploadImage(QStringLiteral("uploadMenuItemImage"), std::move(localPath),
                                                   [itemId](const QString &base, const QString &extension) {
                                                       // The extension is appended as it comes, with
                                                       // nothing else in the name, so a new picture with
                                                       // the same extension goes to the same object name.
                                                       return firebase::detail::documentPath(
                                                           base, QStringLiteral("menu_images"), itemId + extension);
                                                   });
    co_return co_await uploading;
}

MenuItem FirebaseService::menuItemFromDoc(const QVariantMap &data, const QString &documentId) {
    return MenuItem::fromMap(data, documentId);
}

Category FirebaseService::categoryFromDoc(const QVariantMap &data, const QString &documentId) {
    return Category::fromMap(data, documentId);
}

state::Stream<CloudList<MenuItem>> FirebaseService::menuItemsStream() {
    const std::optional<QString> root = restaurantDoc();
    if (!root) return firebase::detail::emptyStream<CloudList<MenuItem>>();
    return firebase::detail::cloudListStream<MenuItem>(
        *root, kItems, [](const firebase::DocSnapshot &doc) { return menuItemFromDoc(doc.data, doc.id); });
}

state::Stream<CloudList<Category>> FirebaseService::categoriesStream() {
    const std::optional<QString> root = restaurantDoc();
    if (!root) return firebase::detail::emptyStream<CloudList<Category>>();
    return firebase::detail::cloudListStream<Category>(
        *root, kCategories, [](const firebase::DocSnapshot &doc) { return categoryFromDoc(doc.data, doc.id); });
}

// One counter serves both kinds of list: the first snapshot gets 1, and a higher number means a
// list that was built later, whichever stream it came from.
uint64_t firebase::nextSnapshotNumber() {
    static uint64_t last = 0;
    return ++last;
}
