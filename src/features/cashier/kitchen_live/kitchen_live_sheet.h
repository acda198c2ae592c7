#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/kitchen_live/kitchen_live_model.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace features::kitchen {
class KitchenColumn;
}

namespace features::cashier {

// The cashier's window on the kitchen: the live board of NEW, COOKING and READY tickets while the
// kitchen display is in use, and the business day's orders and cancellations with EDIT and
// CANCEL. It reads shared providers and writes only through the cancel flow.
class KitchenLiveSheet : public QWidget {
    Q_OBJECT
public:
    explicit KitchenLiveSheet(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~KitchenLiveSheet() override;

    enum class View { live = 0, orders = 1 };
    View chosenView() const { return view_; }
    View shownView() const;
    void setView(View view);
    void setTypeFilter(std::optional<QString> filter);
    int boardComputations() const { return cache_.computed(); }
    int ticks() const { return ticks_; }

    // The cancel flow of one card (also reachable from tests).
    void cancelOrder(const WaiterOrder &order);
    // The one-second tick: on the board, the tickets' elapsed times move on; nothing else.
    void tick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void showBoard(const BoardColumns &columns);
    void showOrders(const Orders &today, const Orders &cancelled);
    QWidget *orderCard(const WaiterOrder &order);
    // A card's header and buttons stand side by side on a tablet-wide sheet, stacked on a phone.
    static void shapeCard(QWidget *card, bool tablet);
    void message(const QString &text);

    state::ProviderWatcher *watcher_;
    BoardCache cache_;
    View view_ = View::live;
    bool gateOn_ = true;
    std::optional<QString> typeFilter_;
    QString query_;
    int ticks_ = 0;
    uint64_t generation_ = 0;  // one per active list delivered
    uint64_t timer_ = 0;

    QLabel *icon_;
    QLabel *title_;
    QLabel *subtitle_;
    QWidget *toggle_;
    QPushButton *tabLive_;
    QPushButton *tabOrders_;
    QStackedWidget *stack_;
    QWidget *board_;
    QLabel *boardEmpty_;
    QHBoxLayout *wideRow_;
    QWidget *wideBoard_;
    QWidget *narrowBoard_;
    QVBoxLayout *narrowList_;
    bool boardWide_ = false;
    features::kitchen::KitchenColumn *columns_[3];
    ChipRow *chips_;
    AppTextField *search_;
    QPushButton *clear_;
    QLabel *ordersEmpty_;
    QWidget *grid_;
    QVBoxLayout *gridColumns_[3];  // two on a phone, three on a tablet
    bool tablet_ = false;
    struct ShownCard {
        QPointer<QWidget> widget;
        WaiterOrder order;
    };
    QHash<QString, ShownCard> cards_;  // the card of each order shown, by order id
};

// Opens the sheet over the window of `from` (92 % of its height); completes when it closes.
QCoro::Task<> showKitchenLiveSheet(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier
