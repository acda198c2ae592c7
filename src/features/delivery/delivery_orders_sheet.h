#pragma once

// The counter's desk for the business day's delivery and pickup orders, opened from the top
// bar's "Delivery · n" pill: "By delivery boy" (one row per handler with the cash still to
// verify, and each handler's detail) and "All orders" (five filters and a search). Every order
// shows as an order row; rows are kept per order and updated in place.

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/orders_sheet_model.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

namespace features::delivery {

class OrderColumns;
class OrderRow;

// A handler's row on "By delivery boy": the handler's day in the restaurant's money.
struct HandlerLine {
    DeliveryBoyToday row;
    QString country;
    bool operator==(const HandlerLine &) const = default;
};

class DeliveryOrdersSheet : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryOrdersSheet(state::ProviderContainer &container);
    ~DeliveryOrdersSheet() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void showHandlers(const std::vector<DeliveryBoyToday> &rows);
    QPushButton *makeHandlerRow(const QString &key);
    void fillHandlerRow(QPushButton *button, const HandlerLine &line);
    void showDetail(const DeliveryBoyToday &row);
    void showOrders(const Orders &today);
    // Places one row per order in `into`, reusing this sheet's rows.
    void placeRows(OrderColumns *into, const Orders &orders);
    // On a till's width the header, the switch, the search and the chips share one line.
    void arrange(int width);
    void verify(const DeliveryBoyToday &row);
    void tick();

    int view_ = 0;
    std::optional<QString> opened_;
    OrderFilter filter_ = OrderFilter::all;
    QStackedWidget *pages_;
    SegmentedSwitch *toggle_;
    QVBoxLayout *handlers_;
    using HandlerRows = widgets::KeyedRows<QString, HandlerLine>;
    std::unique_ptr<HandlerRows> handlerRows_;  // by handler key
    QLabel *noHandlers_ = nullptr;
    QLabel *detailName_;
    QLabel *detailCount_;
    QLabel *cash_;
    QLabel *card_;
    QLabel *total_;
    AppButton *verify_;
    OrderColumns *detailRows_;
    QLineEdit *search_;
    ChipRow *chips_;
    OrderColumns *orderRows_;
    QHBoxLayout *titleRow_;
    QVBoxLayout *mainColumn_;
    QVBoxLayout *allColumn_;
    QWidget *allHead_;
    bool wide_ = false;
    QLabel *empty_;
    QHash<QString, OrderRow *> rows_;
    uint64_t timer_ = 0;
    state::ProviderWatcher *watcher_;
};

// Opens the sheet over `from`; completes when it closes.
QCoro::Task<> showDeliveryOrdersSheet(QWidget *from, state::ProviderContainer &container);

}  // namespace features::delivery
