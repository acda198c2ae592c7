#pragma once

#include "core/database/repositories/cloud_mirrored_box.h"
#include "models/menu.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The one way the menu categories on this device change: the box "categories", each under its
// id, mirrored to the cloud collection of the same name. A write completes with its box write;
// the cloud push is started after it and never waited for. Holds no state.
class CategoryRepository {
public:
    using CategoryPtr = std::shared_ptr<Category>;

    // Every stored category by sortOrder.
    std::vector<CategoryPtr> getAll() const;
    std::vector<CategoryPtr> getActive() const;

    // A new active category after the stored ones (sortOrder = the number stored).
    QCoro::Task<CategoryPtr> add(QString name, QString emoji, std::optional<QString> counter,
                                 QStringList instructions) const;
    QCoro::Task<> update(CategoryPtr category) const;
    // Removes the category and deactivates its items, which stay stored under its id.
    QCoro::Task<> remove(QString categoryId) const;
    QCoro::Task<> reorder(std::vector<CategoryPtr> categories) const;
    QCoro::Task<> replaceFromCloud(std::vector<Category> categories, CloudListSource source) const;
};
