#pragma once

#include "features/inventory/item_form_model.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class AppButton;
class AppTextField;
class Chip;
class FlowLayout;
class QComboBox;
class QLabel;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::inventory {

// "Add item" / "Edit item": category chips (custom ones removable by a long press, "New" adds
// one), the category's common items, name, quantity and unit, rate and low alert, note; "Save
// item" and, for an item, delete.
class ItemFormSheet : public QWidget {
    Q_OBJECT
public:
    explicit ItemFormSheet(std::optional<InventoryItem> item, state::ProviderContainer &container,
                           QWidget *parent = nullptr);
    void save();
    void chooseCategory(const QString &category);
    void addCategory();
    void removeCategory(const QString &category);
    void deleteItem();
    ItemFields fields() const;

private:
    void refresh();
    void rebuildCategories();
    void rebuildCommonItems();
    void setBusy(bool busy);

    state::ProviderWatcher *watcher_;
    std::optional<InventoryItem> item_;
    QString category_;
    QString unit_;
    QWidget *categoryHost_;
    FlowLayout *categories_;
    QLabel *commonLabel_;
    QWidget *commonHost_;
    FlowLayout *common_;
    std::vector<std::pair<QString, bool>> shownCategories_;  // each with whether the owner added it
    std::vector<std::pair<QString, Chip *>> categoryChips_;
    QStringList shownCommon_;
    std::vector<std::pair<QString, Chip *>> commonChips_;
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
