#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/shift_gate_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace features::dayclose {

// Who opens a shift: "Owner / Admin", or an active manager or cashier with their PIN. Tells its
// owner when that changes: signed in or not, or another staff member signed in.
class StaffShiftSignIn : public settings::WatchedWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void()>;
    explicit StaffShiftSignIn(OnChange onChange, state::ProviderContainer &container, QWidget *parent = nullptr);

    bool signedIn() const { return signedIn_; }
    // The staff member signed in; none for the owner.
    const std::optional<StaffSignIn> &staff() const { return staff_; }

private:
    void refresh() override;
    void pickOwner();
    void pickMember(const StaffMember &member);
    void pinChanged(const QString &text);
    void showSelection();
    void setSignIn(bool signedIn, std::optional<StaffSignIn> staff);

    OnChange onChange_;
    bool signedIn_ = false;
    std::optional<StaffSignIn> staff_;
    QString selectedId_;
    std::optional<StaffMember> picked_;
    bool verified_ = false;
    QLabel *title_;
    QWidget *chips_;
    FlowLayout *chipFlow_;
    std::optional<std::vector<StaffMember>> shownCandidates_;
    QLabel *pinLabel_;
    AppTextField *pin_;
    QLabel *verifiedMark_;
    QLabel *noPin_;
};

}  // namespace features::dayclose
