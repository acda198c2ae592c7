#pragma once

#include "core/state/state_fwd.h"
#include "core/utils/date_time.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/taking/seat_history_model.h"
#include "models/waiter_order.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::waiter_tablet {

// HISTORY: the seat's open orders as merged items and a timeline, or as live stage cards,
// with the running totals, ADD MORE and VIEW BILL.
class OrderHistoryTab : public QWidget {
    Q_OBJECT
public:
    OrderHistoryTab(state::ProviderContainer &container, int64_t table, int64_t seat, QWidget *parent = nullptr);
    ~OrderHistoryTab() override;
    bool showsLive() const { return showLive_; }
    void setShowLive(bool live);

signals:
    void closeRequested();
    void addMoreRequested();

private:
    // A part of the list (a spinner, the empty note, the items card, an order's tile or live
    // card) with what it shows; it is made again only when that changed.
    struct Part {
        QString kind;
        int index = -1;  // the order's place, for tiles and live cards
        QStringList shows;
        std::optional<WaiterOrder> order;  // a live card's order
        bool operator==(const Part &) const = default;
    };

    void refresh();
    void viewBill();
    QWidget *makePart(const Part &part);
    QString liveFigures(const WaiterOrder &order, const DateTime &now) const;
    static QWidget *totalLine(const QString &label, const QString &amount);

    int64_t table_;
    int64_t seat_;
    bool showLive_ = false;
    state::ProviderWatcher *watcher_;
    QLabel *orders_;
    QLabel *items_;
    QLabel *total_;
    QPushButton *historyToggle_;
    QPushButton *liveToggle_;
    QVBoxLayout *content_;
    QVBoxLayout *totals_;
    std::unique_ptr<widgets::KeyedRows<QString, Part>> contentParts_;
    std::unique_ptr<widgets::KeyedRows<QString, std::pair<QString, QString>>> totalRows_;
    std::vector<MergedItem> merged_;  // the items card's lines, while it is being made
    AppButton *viewBill_;
};

}  // namespace features::waiter_tablet
