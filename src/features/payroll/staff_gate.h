#pragma once

#include "core/state/async_value.h"
#include "models/staff.h"

#include <QStackedWidget>

#include <optional>
#include <vector>

namespace features::payroll {

// What a payroll tab shows before its staff: a spinner while the list loads, "Could not load
// staff" on an error, the empty note without active members; otherwise the tab's own body.
// Object names: "<name>.loading", ".error", ".empty".
class StaffGate : public QStackedWidget {
    Q_OBJECT
public:
    StaffGate(const QString &name, QWidget *body, QWidget *parent = nullptr);
    // The active members when the body is shown, none otherwise.
    std::optional<std::vector<StaffMember>> show(const state::AsyncValue<std::vector<StaffMember>> &staff);

private:
    QWidget *loading_;
    QWidget *error_;
    QWidget *empty_;
    QWidget *body_;
};

}  // namespace features::payroll
