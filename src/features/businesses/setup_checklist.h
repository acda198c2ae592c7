#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/businesses/setup_checklist_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <optional>
#include <vector>

class Navigator;

namespace features::businesses {

// The "Get started" card of a new restaurant: five first steps, how many are done, and the way
// to each open one. Hidden once all are done or once dismissed on this device.
class SetupChecklist : public settings::WatchedWidget {
    Q_OBJECT
public:
    SetupChecklist(state::ProviderContainer &container, Navigator *navigator, QWidget *parent = nullptr);

private:
    void refresh() override;

    Navigator *navigator_;
    QVBoxLayout *column_;
    std::optional<std::vector<ChecklistStep>> shownSteps_;
};

}  // namespace features::businesses
