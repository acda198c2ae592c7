#pragma once

#include "features/settings/business_hours_model.h"

#include <QWidget>

class AppButton;
class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::settings {

// "Business Hours": open or closed and the opening and closing time of each day of the week,
// stored by "Save" ("businessHours.save"). Each day row: "businessHours.<n>.open" (switch),
// "businessHours.<n>.from", "businessHours.<n>.to" (time chips), n from 0 for Monday.
class BusinessHoursScreen : public QWidget {
    Q_OBJECT
public:
    explicit BusinessHoursScreen(QWidget *parent = nullptr);
    const BusinessWeek &week() const { return week_; }

private:
    void rebuildDays();
    void pick(int day, bool opening);
    void save();

    state::ProviderWatcher *watcher_;
    BusinessWeek week_;
    QVBoxLayout *days_;
    AppButton *save_;
    bool saving_ = false;
};

}  // namespace features::settings
