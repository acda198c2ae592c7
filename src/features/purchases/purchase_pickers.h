#pragma once

// The entry screen's small dialogs: the item picker, the supplier picker with its new-supplier
// dialog, and the new-category dialog. Each works on a snapshot taken when it opens.

#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_rates.h"
#include "models/inventory.h"
#include "models/party.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class RegionConfig;

namespace features::purchases {

class PickerSheet;

// A stock item, or the new-item entry with the search text (trimmed, maybe empty).
using ItemPick = std::variant<InventoryItem, QString>;
struct NewSupplierWanted {};
using SupplierPick = std::variant<Party, NewSupplierWanted>;

// "Stock: 12.0 kg · last ₹40/kg".
QString itemPickDetail(const InventoryItem &item, const PurchaseItemRates &rates, const RegionConfig &region);
// "New item: \"Onion\"" or "New item (type name in the row)".
QString newItemTitle(const QString &query);

// A picker sheet rises to seven tenths of the window's height.
SheetOptions pickerOptions();

PickerSheet *itemPickerSheet(const std::vector<std::shared_ptr<InventoryItem>> &items, const PurchaseItemRates &rates,
                             const RegionConfig &region);
PickerSheet *supplierPickerSheet(const std::vector<std::shared_ptr<Party>> &parties, const RegionConfig &region);

QCoro::Task<std::optional<ItemPick>> pickItem(QWidget *from, std::vector<std::shared_ptr<InventoryItem>> items,
                                              PurchaseItemRates rates, const RegionConfig *region);
QCoro::Task<std::optional<SupplierPick>> pickSupplier(QWidget *from, std::vector<std::shared_ptr<Party>> parties,
                                                      const RegionConfig *region);

// "New supplier": name and phone; closes with {"name", "phone"} on "ADD".
class NewSupplierDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit NewSupplierDialog(QWidget *parent = nullptr);

private:
    AppTextField *name_;
    AppTextField *phone_;
};

// "New category": closes with the typed text on "Add" or the done key.
class NewCategoryDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit NewCategoryDialog(QWidget *parent = nullptr);

private:
    AppTextField *name_;
};

// The new supplier as the dialog made it, or none (cancelled, dismissed or a blank name).
QCoro::Task<std::optional<Party>> askNewSupplier(QWidget *from);
// The typed category, trimmed, or none.
QCoro::Task<std::optional<QString>> askNewCategory(QWidget *from);

}  // namespace features::purchases
