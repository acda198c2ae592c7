#pragma once

// The bill side of the cashier screen: the cart set by set, the totals by the region's tax
// rules, the payment area and the action buttons. Everything it shows is derived again from the
// providers on each redraw (BillPanelModel); every change goes through the cart's notifier. A
// redraw keeps the rows and controls whose content did not change.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/panel/bill_panel_model.h"

#include <QWidget>

#include <vector>

namespace features::cashier {

class LineRowWidget;
class PaymentArea;
struct TotalRowWidgets;

class BillPanel : public QWidget {
    Q_OBJECT
public:
    BillPanel(PanelHost host, state::ProviderContainer &container, QWidget *parent = nullptr);
    ~BillPanel() override;

    const BillPanelView &view() const { return view_; }
    bool isCompact() const { return height() < 760; }
    PaymentArea *paymentArea() const { return payment_; }
    // Redraws now (normally once per event-loop turn after a change).
    void refresh();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderHeader();
    void renderSets();
    void buildSetBar();
    QPushButton *setChip(std::size_t index);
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
    std::vector<QPushButton *> setChips_;  // the parcel set bar's chips, one per set
    bool setsLongPress_ = false;
    QPushButton *setQtyMinus_ = nullptr;
    QLabel *setQty_ = nullptr;
    QPushButton *setQtyPlus_ = nullptr;
    QString voiceShown_;
    bool rowsLocked_ = false;
    bool rowsCompact_ = false;
    std::vector<TotalKind> totalKinds_;
    std::vector<ActionView> actionsShown_;

    QLabel *chip_;
    QWidget *sets_;
    QWidget *voice_;
    QScrollArea *linesScroll_;
    QVBoxLayout *linesLayout_;
    QWidget *emptyBox_;  // the add-to-cart icon over the hint
    QLabel *emptyHint_;
    std::vector<LineRowWidget *> rows_;
    QWidget *totals_;
    QScrollArea *totalsScroll_;  // the payment area
    QVBoxLayout *totalsLayout_;
    std::vector<TotalRowWidgets> totalRows_;
    PaymentArea *payment_;
    QWidget *actions_;
    AppButton *preBill_;
    AppButton *split_;
    AppButton *saveOnly_;
    AppButton *sendKot_;
    AppButton *billButton_;
    AppButton *clear_;
};

}  // namespace features::cashier
