#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/businesses/business_list_view.h"
#include "features/settings/watched_widget.h"

#include <QCoroTask>
#include <QWidget>

namespace features::businesses {

class BusyOverlay;
struct BusinessRow;

// The sheet that moves this device to another business of the account, or adds one, over the
// current screen. Only its cross (or back, while not busy) closes it.
class BusinessSwitcherSheet : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit BusinessSwitcherSheet(state::ProviderContainer &container, QWidget *parent = nullptr);
    // Opens the sheet over the window of `from`; completes when it closes.
    static QCoro::Task<> show(QWidget *from, state::ProviderContainer &container);
    bool isBusy() const { return busy_; }
    void switchTo(const BusinessRow &row);
    void add();
    void closeSheet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void setBusy(const QString &status);
    void clearBusy();

    QPushButton *close_;
    QPushButton *add_;
    QVBoxLayout *list_;
    ShownBusinessList shown_;
    BusyOverlay *overlay_;
    bool busy_ = false;
};

}  // namespace features::businesses
