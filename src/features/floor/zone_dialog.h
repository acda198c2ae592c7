#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <functional>
#include <optional>
#include <vector>

namespace features::floor {

// "Add Zone" / "Edit Zone": name, charge and its mode (percentage or flat), Delete when editing.
// It saves and deletes through the zone service of `container` and closes with true once one went
// through. Controls: "zoneDialog.name", ".charge", ".mode", ".save", ".cancel", ".delete".
class ZoneDialog : public DialogRoute {
    Q_OBJECT
public:
    struct Context {
        int64_t zonesCount = 0;  // of the list the dialog was opened with
        std::optional<Zone> existing;
        QString currencySymbol;
        // The tables list now, none while it is loading or failed.
        std::function<std::optional<std::vector<RestaurantTable>>()> tablesNow;
        // After a new zone was saved.
        std::function<void(const Zone &)> afterCreate;
        // After the zone was deleted.
        std::function<void(const QString &zoneId)> afterDelete;
    };

    ZoneDialog(state::ProviderContainer &container, Context context, QWidget *parent = nullptr);

private:
    void updateMode();
    void save();
    void remove();
    void setBusy(bool busy);

    state::ProviderContainer *container_;
    Context context_;
    AppTextField *name_;
    AppTextField *charge_;
    SegmentedSwitch *mode_;
    QLabel *help_;
    AppButton *save_;
    AppButton *delete_ = nullptr;
    bool busy_ = false;
};

}  // namespace features::floor
