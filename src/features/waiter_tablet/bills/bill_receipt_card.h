#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QFrame>

#include <array>
#include <optional>
#include <tuple>
#include <vector>

class RegionConfig;

namespace features::waiter_tablet {

struct BillReceiptLine;

// A paper-like pre-bill of one seat: header, preview number, the merged lines, taxes, zone
// charge, round-off, total, the UPI QR where it applies. Follows the settings and the zones.
class BillReceiptCard : public QFrame {
    Q_OBJECT
public:
    BillReceiptCard(int64_t table, int64_t seat, std::vector<WaiterOrder> orders, state::ProviderContainer &container,
                    QWidget *parent = nullptr);
    void setOrders(int64_t table, int64_t seat, std::vector<WaiterOrder> orders);

    // A row of a left and a right text, both kept for updates.
    struct TextPair {
        QLabel *left;
        QLabel *right;
    };

private:
    void refresh();
    void showLines(const std::vector<BillReceiptLine> &lines, const RegionConfig &money);

    int64_t table_;
    int64_t seat_;
    std::vector<WaiterOrder> orders_;
    state::ProviderWatcher *watcher_;
    QVBoxLayout *body_;
    QLabel *name_;
    QLabel *address_;
    QLabel *phone_;
    std::array<TextPair, 3> heads_{};  // bill number and date, table and seat, waiter and order
    QGridLayout *lines_;
    std::vector<std::array<QLabel *, 4>> lineCells_;  // item, quantity, price, total per line
    TextPair subtotal_{};
    TextPair cgst_{};  // or the one tax row where the tax is not split
    TextPair sgst_{};
    TextPair zoneCharge_{};
    TextPair roundOff_{};
    TextPair total_{};
    QWidget *upiRule_;
    QVBoxLayout *upiHost_;
    QWidget *upiCode_ = nullptr;
    std::optional<std::tuple<QString, QString, double, QString>> shownCode_;  // payee, name, amount, bill number
};

}  // namespace features::waiter_tablet
