#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::waiter {
class WaiterOrderService;
}

namespace features::kitchen {

class ElapsedPill;

// One kitchen order as the cooks see it: banners, header with the elapsed-time pill, meta line,
// progress, the lines, notes and the action that moves the order on. The kitchen display and
// the cashier's kitchen live sheet build it from the order alone; `setOrder` redraws it when the
// order changed and `tick` refreshes only the pill, so a once-a-second clock keeps taps alive.
class KitchenOrderTicket : public QFrame {
    Q_OBJECT
public:
    explicit KitchenOrderTicket(const WaiterOrder &order, state::ProviderContainer &container,
                                QWidget *parent = nullptr);
    ~KitchenOrderTicket() override;
    const WaiterOrder &order() const { return order_; }
    void setOrder(const WaiterOrder &order);
    void tick();

private:
    // One part of the ticket (a banner, the header, a line, ...) with what it shows; a part is
    // drawn again only when what it shows changed.
    struct Part {
        QString kind;
        int index = -1;  // a line's place in the order
        QStringList shows;
        std::optional<WaiterOrderItem> item;  // a line's item
        bool operator==(const Part &) const = default;
    };

    std::vector<std::pair<QString, Part>> parts() const;
    void redraw();
    QWidget *make(const Part &part);
    void refreshPrintButton();
    void refreshPill();
    void print();
    // The order service of the ticket's container; a tap's write runs on after the ticket is gone.
    waiter::WaiterOrderService orderService() const;
    QWidget *deliveryBox();
    QWidget *header();
    QWidget *progressRow();
    QWidget *voicePlayer();
    QWidget *lineRow(int index);
    QWidget *actionRow();

    WaiterOrder order_;
    state::ProviderWatcher *watcher_;
    QVBoxLayout *body_;
    std::unique_ptr<widgets::KeyedRows<QString, Part>> parts_;
    QPointer<ElapsedPill> pill_;
    QPointer<QToolButton> printButton_;
    QPointer<Spinner> printSpinner_;
    bool pulseOn_ = false;
};

}  // namespace features::kitchen
