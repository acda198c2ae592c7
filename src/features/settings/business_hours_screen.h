#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/business_hours_model.h"

#include <QWidget>

#include <vector>

namespace features::settings {

// "Business Hours": open or closed and the opening and closing time of each day of the week,
// stored by "Save" ("businessHours.save"). Each day row: "businessHours.<n>.open" (switch),
// "businessHours.<n>.from", "businessHours.<n>.to" (time chips), n from 0 for Monday.
class BusinessHoursScreen : public QWidget {
    Q_OBJECT
public:
    explicit BusinessHoursScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    const BusinessWeek &week() const { return week_; }

private:
    // A row per week day, made once; showDays() sets them from the week being edited.
    void buildDays();
    void showDays();
    void pick(int day, bool opening);
    void save();
    // Days the person has not changed take the stored week as it changes.
    void followStored();

    state::ProviderWatcher *watcher_;
    BusinessWeek week_;
    BusinessWeek stored_;  // the stored week the days were last given
    QVBoxLayout *days_;
    struct DayRow {
        QLabel *closed;
        QPushButton *from;
        QLabel *dash;
        QPushButton *to;
        QAbstractButton *open;
    };
    std::vector<DayRow> rows_;
    AppButton *save_;
    bool saving_ = false;
};

}  // namespace features::settings
