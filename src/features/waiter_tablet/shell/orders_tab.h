#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/shell/orders_model.h"
#include "features/waiter_tablet/widgets/shell_tab.h"

#include "core/widgets/keyed_rows.h"

#include <QFrame>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace features::waiter_tablet {

// One running order: where it goes, its lines or voice note, its status and the action that
// fits it; CANCEL ORDER while it is neither served nor billed.
class OrderCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> markServed, addItem, send, modify, cancel;
    };
    OrderCard(const ActiveOrder &order, Actions actions, QWidget *parent = nullptr);
    const ActiveOrder &order() const { return order_; }
    void setOrder(const ActiveOrder &order);

private:
    void refresh();

    ActiveOrder order_;
    Actions actions_;
    bool expanded_ = false;
    QLabel *title_;
    QWidget *parcel_;
    QLabel *line_;
    QLabel *statusIcon_;
    QLabel *status_;
    QWidget *voiceOnly_;
    std::unique_ptr<widgets::KeyedRows<int, std::pair<ActiveOrderItem, bool>>> lines_;  // by place, with "ready"
    QPushButton *more_;
    QVBoxLayout *voiceHost_;
    QWidget *voicePlayer_ = nullptr;
    std::optional<std::tuple<QString, std::optional<int64_t>, QString>> shownPlayer_;  // link, length, label
    AppButton *markServed_;
    AppButton *addItem_;
    QWidget *pendingRow_;
    AppButton *cancel_;
    QWidget *billed_;
    QLabel *billedText_ = nullptr;
};

// The Orders tab: every running order of the restaurant, by status chip.
class OrdersTab : public ShellTab {
    Q_OBJECT
public:
    explicit OrdersTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    OrderCard *card(const QString &orderId) const { return cards_.value(orderId, nullptr); }

    void markServed(const QString &orderId);
    void send(const QString &orderId);
    void addItem(const ActiveOrder &order);
    void modify(const QString &orderId);
    void cancel(const ActiveOrder &order);

private:
    void refresh();
    void layoutCards();
    // Writes `status` while the stored order is still in one of `from`.
    void moveStatus(const QString &orderId, OrderStatus status, std::vector<OrderStatus> from);
    void listResized(int width) override;

    state::ProviderWatcher *watcher_;
    ChipRow *chips_;
    QStackedWidget *body_;
    QGridLayout *grid_;
    QHash<QString, OrderCard *> cards_;
    std::vector<QString> order_;
    int columns_ = 0;
};

}  // namespace features::waiter_tablet
