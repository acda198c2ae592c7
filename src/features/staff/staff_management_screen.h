#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/staff.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace features::staff {

// "Staff Management": every member of the business live ("staffList.card.<id>" opens the form
// for that member), "staffList.add" for a new one; "staffList.empty", "staffList.error" and
// "staffList.loading" for the other states of the list.
class StaffManagementScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit StaffManagementScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~StaffManagementScreen() override;

private:
    using ShownMember = std::pair<StaffMember, std::vector<Zone>>;

    void refresh() override;

    QVBoxLayout *list_;
    QWidget *loading_;
    QWidget *error_;
    QLabel *errorText_ = nullptr;
    QWidget *empty_;
    // A card per member, kept while the member and the zones stay as they were.
    std::unique_ptr<widgets::KeyedRows<QString, ShownMember>> cards_;
};

}  // namespace features::staff
