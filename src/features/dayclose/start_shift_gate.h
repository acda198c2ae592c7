#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/shift_gate_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <optional>

namespace features::dayclose {

class StaffShiftSignIn;

// Shown in place of the cashier screen while the counter has no open shift: who opens it, the
// opening float and the start button. Navigates nowhere: it goes when the shift shows up.
class StartShiftGate : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit StartShiftGate(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void prefill(std::optional<double> lastClosingFloat);
    void start();
    void showButton();

    bool busy_ = false;
    bool prefilled_ = false;
    std::optional<int64_t> nextNumber_;
    QLabel *heading_;
    QLabel *explainer_;
    StaffShiftSignIn *signIn_;
    AppTextField *float_;
    AppButton *start_;
};

}  // namespace features::dayclose
