#pragma once

// The bill side of the cashier screen: the cart set by set, the totals by the region's tax
// rules, the payment area and the action buttons. Everything it shows is derived again from the
// providers on each redraw (BillPanelModel); every change goes through the cart's notifier.

#include "features/cashier/counter_entries.h"
#include "features/cashier/panel/bill_panel_model.h"

#include <QWidget>

class AppButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::cashier {

class PaymentArea;

class BillPanel : public QWidget {
    Q_OBJECT
public:
    explicit BillPanel(PanelHost host, QWidget *parent = nullptr);
    BillPanel(PanelHost host, state::ProviderContainer &container, QWidget *parent = nullptr);

    const BillPanelView &view() const { return view_; }
    bool isCompact() const { return height() < 760; }
    PaymentArea *paymentArea() const { return payment_; }
    // Redraws now (normally once per event-loop turn after a change).
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderHeader();
    void renderSets();
    void renderVoice();
    void renderLines();
    void renderTotals();
    void renderButtons();
    void placeTotalsHeight();

    PanelHost host_;
    state::ProviderContainer &container_;
    state::ProviderWatcher *watcher_;
    BillPanelView view_;
    bool compact_ = false;

    QLabel *chip_;
    QWidget *sets_;
    QWidget *voice_;
    QScrollArea *linesScroll_;
    QWidget *lines_ = nullptr;
    QScrollArea *totalsScroll_;
    QWidget *totalsRows_;
    PaymentArea *payment_;
    QWidget *actions_;
    AppButton *preBill_;
    AppButton *split_;
    AppButton *saveOnly_;
    AppButton *sendKot_;
    AppButton *billButton_;
    AppButton *clear_;
};

// The panel for the counter entry `billPanel`.
QWidget *makeBillPanel(QWidget *parent, PanelHost host);

}  // namespace features::cashier
