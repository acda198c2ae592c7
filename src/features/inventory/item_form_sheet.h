#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/inventory/item_form_model.h"
#include "features/settings/watched_widget.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::inventory {

// "Add item" / "Edit item": category chips (custom ones removable by a long press, "New" adds
// one), the category's common items, name, quantity and unit, rate and low alert, note; "Save
// item" and, for an item, delete.
class ItemFormSheet : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit ItemFormSheet(std::optional<InventoryItem> item, state::ProviderContainer &container,
                           QWidget *parent = nullptr);
    ~ItemFormSheet() override;
    void save();
    void chooseCategory(const QString &category);
    void addCategory();
    void removeCategory(const QString &category);
    void deleteItem();
    ItemFields fields() const;

private:
    using ShownCategory = std::pair<QString, bool>;  // a category, with whether the owner added it

    void refresh() override;
    void showCategories();
    void showCommonItems();
    Chip *categoryChip(const ShownCategory &shown);
    Chip *commonChip(const QString &name);
    void setBusy(bool busy);

    std::optional<InventoryItem> item_;
    QString category_;
    QString unit_;
    QWidget *categoryHost_;
    // A chip per category; "New" stands after them.
    std::unique_ptr<widgets::KeyedRows<QString, ShownCategory, FlowLayout>> categories_;
    QLabel *commonLabel_;
    QWidget *commonHost_;
    std::unique_ptr<widgets::KeyedRows<QString, QString, FlowLayout>> common_;
    AppTextField *name_;
    AppTextField *quantity_;
    QComboBox *unitBox_;
    AppTextField *rate_;
    AppTextField *lowAlert_;
    AppTextField *note_;
    QLabel *rateLabel_;
    AppButton *saveButton_;
    bool busy_ = false;
};

}  // namespace features::inventory
