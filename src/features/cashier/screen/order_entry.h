#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::cashier {

class CashierTopBar;
class MenuGridPanel;

// Order entry behind the gates: the top bar over the menu grid and the bill panel side by side
// (768 and wider), or over the grid with the bill bar that opens the panel in a sheet (phone).
class OrderEntry : public QWidget {
    Q_OBJECT
public:
    explicit OrderEntry(state::ProviderContainer &container, QWidget *parent = nullptr);

    bool isWide() const { return wide_; }
    MenuGridPanel *gridPanel() const { return grid_; }
    CashierTopBar *topBar() const { return topBar_; }
    // Opens the bill panel in the phone's 90 % sheet.
    void showBillSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layOut(bool wide);
    void refreshBillBar();

    state::ProviderWatcher *watcher_;
    CashierTopBar *topBar_;
    QWidget *body_ = nullptr;
    MenuGridPanel *grid_ = nullptr;
    QWidget *billBar_ = nullptr;
    bool wide_ = false;
    bool laidOut_ = false;
};

}  // namespace features::cashier
