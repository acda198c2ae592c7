#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/inventory/qty_sheet_model.h"

#include "core/widgets/keyed_rows.h"

#include <QWidget>

#include <memory>

namespace features::inventory {

// "Add stock · <name>" or "Use stock · <name>": the quantity, in add mode the rate paid with
// the new average previewed, and a note. The save button stays busy until the change is stored;
// a failed store frees it and says so.
class QtySheet : public QWidget {
    Q_OBJECT
public:
    QtySheet(InventoryItem item, QtyMode mode, state::ProviderContainer &container, QWidget *parent = nullptr);
    void save();

private:
    void refreshPreview();
    void setBusy(bool busy);

    state::ProviderWatcher *watcher_;
    InventoryItem item_;
    QtyMode mode_;
    AppTextField *quantity_;
    AppTextField *rate_ = nullptr;
    AppTextField *note_;
    QWidget *preview_ = nullptr;
    std::unique_ptr<widgets::KeyedRows<int, PreviewRow>> previewRows_;  // by place in the preview
    AppButton *saveButton_;
    bool busy_ = false;
};

}  // namespace features::inventory
