#pragma once

#include "core/utils/date_time.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <optional>

namespace features::dashboard {

// A calendar between two days with one preselected; closes with the picked day (local
// midnight) on "OK", without an answer on "Cancel" or a tap outside.
class DatePickerDialog : public DialogRoute {
    Q_OBJECT
public:
    DatePickerDialog(const DateTime &selected, const DateTime &first, const DateTime &last, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return calendar_; }

private:
    QCalendarWidget *calendar_;
};

QCoro::Task<std::optional<DateTime>> pickDate(QWidget *from, DateTime selected, DateTime first, DateTime last);

}  // namespace features::dashboard
