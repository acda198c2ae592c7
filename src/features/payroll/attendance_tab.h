#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/staff.h"

#include <QWidget>

#include <vector>

namespace features::payroll {

class StaffGate;

// One day's marks: the date bar, "<n> / <total> present" and a card per active member with
// "Present", "Half" and "Absent". A member without a mark shows "Absent"; nothing is stored
// until a segment is tapped.
class AttendanceTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit AttendanceTab(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    struct Row {
        QString staffId;
        QWidget *card;
        QLabel *name;
        QLabel *role;
        std::vector<QPushButton *> segments;
    };
    void refresh() override;
    void showRows(const std::vector<StaffMember> &active);
    void step(int days);
    void pickDay();
    void mark(const QString &staffId, const QString &status);

    StaffGate *gate_;
    IconButton *prev_;
    IconButton *next_;
    QPushButton *date_;
    QLabel *presentLine_;
    QVBoxLayout *cards_;
    std::vector<Row> rows_;
};

}  // namespace features::payroll
