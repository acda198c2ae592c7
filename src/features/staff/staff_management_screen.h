#pragma once

#include <QWidget>

class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::staff {

// "Staff Management": every member of the business live ("staffList.card.<id>" opens the form
// for that member), "staffList.add" for a new one; "staffList.empty", "staffList.error" and
// "staffList.loading" for the other states of the list.
class StaffManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffManagementScreen(QWidget *parent = nullptr);

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QVBoxLayout *list_;
};

}  // namespace features::staff
