#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/current_order.h"

#include <QWidget>

#include <memory>
#include <vector>

class Stepper;

namespace features::cashier {

struct SplitProgress;

// Bills the cart as equal shares (one bill) or one bill per group of units, then clears it.
class SplitBillSheet : public QWidget {
    Q_OBJECT
public:
    SplitBillSheet(state::ProviderContainer &container, double total, QWidget *parent = nullptr);
    // Opens the sheet over the window of `from` with the panel's TOTAL.
    static void show(QWidget *from, state::ProviderContainer &container, double total);

    void setMode(int mode);
    void setPeople(int people);
    void setGroups(int groups);
    void moveUnit(int index);
    void finalize();
    const std::vector<int> &assignment() const { return assign_; }
    bool isBusy() const { return busy_; }

private:
    void refresh();
    void setBusy(bool busy);

    state::ProviderContainer *container_;
    double total_;
    std::vector<BillItem> units_;
    std::vector<int> assign_;
    int mode_ = 0;
    int people_ = 2;
    int groups_ = 2;
    bool busy_ = false;
    std::shared_ptr<SplitProgress> progress_;

    SegmentedSwitch *modeSwitch_;
    QStackedWidget *bodies_;
    Stepper *peopleStepper_;
    Stepper *groupsStepper_;
    QVBoxLayout *shares_;
    QVBoxLayout *unitRows_;
    QVBoxLayout *chips_;
    std::vector<QLabel *> shareLabels_;  // each person's share
    std::vector<BillItem> shownUnits_;
    std::vector<QLabel *> unitBadges_;   // each unit's group number
    std::vector<QLabel *> groupChips_;   // each group's total
    AppButton *action_;
};

}  // namespace features::cashier
