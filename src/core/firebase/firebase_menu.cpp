#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "models/menu.h"

#include <QFileInfo>

namespace {

const QString kItems = QStringLiteral("menu_items");
const QString kCategories = QStringLiteral("categories");

}  // namespace

QCoro::Task<> FirebaseService::syncMenuItem(MenuItem item) {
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
    const std::optional<QString> base = storageBase();
    if (!base) co_return std::nullopt;
    if (!QFileInfo(localPath).isFile()) co_return std::nullopt;
    const firebase::detail::ImageKind kind = firebase::detail::imageKindOf(localPath);
    try {
        firebase::detail::storageRefusal().clear();
        firebase::FileStorage *storage = fileStorage();
        if (!storage) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("no file storage"));
        const QString object =
            firebase::detail::documentPath(*base, QStringLiteral("menu_images"), itemId + kind.extension);
        co_return co_await storage->upload(object, localPath, kind.contentType);
    } catch (const std::exception &e) {
        firebase::detail::noteUploadRefusal(std::current_exception());
        firebase::detail::logFailure(QStringLiteral("uploadMenuItemImage"), e);
    } catch (...) {
        firebase::detail::logUnknownFailure(QStringLiteral("uploadMenuItemImage"));
    }
    co_return std::nullopt;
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

uint64_t firebase::nextSnapshotNumber() {
    static uint64_t last = 0;
    return ++last;
}
