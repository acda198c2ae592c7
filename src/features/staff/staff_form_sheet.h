#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/staff/staff_form_model.h"

#include <QWidget>

#include <optional>

class RegionConfig;

namespace features::staff {

// The staff form in a sheet: "staffForm.name", ".mobile", ".pin", ".role.<n>", the role's
// sections (".screen.<key>", ".designation", ".zone.<id>", ".scope.<n>"), ".salary",
// ".salaryType.<n>", ".active", ".save" and, when editing, ".delete".
class StaffFormSheet : public QWidget {
    Q_OBJECT
public:
    explicit StaffFormSheet(std::optional<StaffMember> existing, state::ProviderContainer &container,
                            QWidget *parent = nullptr);
    // Opens the form over the window of `from`.
    static void open(QWidget *from, state::ProviderContainer &container, std::optional<StaffMember> existing);

private:
    // The form's sections, top to bottom.
    void addIdentity(QVBoxLayout *column, const RegionConfig &region);
    void addRoles(QVBoxLayout *column);
    void addScreenAccess(QVBoxLayout *column);
    void addDesignation(QVBoxLayout *column);
    void addZonesAndScope(QVBoxLayout *column);
    void addSalary(QVBoxLayout *column, const RegionConfig &region);
    void addActions(QVBoxLayout *column);
    // The zone chips follow the live zone list (it may arrive after the form opened).
    void showZones();
    void roleChanged();
    void save();
    void remove();
    void setSaving(bool saving);
    void closeSheet();

    state::ProviderWatcher *watcher_;
    std::optional<StaffMember> existing_;
    StaffFormValues form_;
    QLabel *title_;
    QLabel *mobileCaption_;
    AppTextField *name_;
    AppTextField *mobile_;
    AppTextField *pin_;
    QWidget *pinBox_;
    QLabel *shiftNote_;
    QWidget *screensBox_;
    QLabel *screensText_;
    QLabel *takingsWarning_;
    QWidget *designationBox_;
    AppTextField *designation_;
    QWidget *zonesBox_;
    QWidget *zonesContent_;
    QLabel *zoneTip_ = nullptr;
    std::optional<std::vector<Zone>> shownZones_;
    QWidget *scopeBox_;
    AppTextField *salary_;
    AppButton *save_;
    AppButton *delete_ = nullptr;
    bool saving_ = false;
};

}  // namespace features::staff
