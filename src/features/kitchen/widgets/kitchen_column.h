#pragma once

#include "core/state/state_fwd.h"
#include "core/theme/icon.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/kitchen/kitchen_board.h"

#include <QFrame>

#include <memory>
#include <optional>

namespace features::kitchen {

class KitchenOrderTicket;

// One column of the board: its title and count, then a ticket per order. Tickets are kept per
// order id, so a new list moves and updates them instead of building them again. Side by side
// the column scrolls its own tickets; as a section of a narrow screen's one list it grows to
// hold them all, and the page scrolls.
class KitchenColumn : public QFrame {
    Q_OBJECT
public:
    KitchenColumn(const QString &name, const QString &title, std::optional<Icon::Name> icon, const QColor &accent,
                  state::ProviderContainer &container, QWidget *parent = nullptr);
    ~KitchenColumn() override;
    void setOrders(const Orders &orders);
    void tick();
    void setHighlighted(bool highlighted);
    // A section of one scrolling list (narrow screens) or a column with its own scroll (wide).
    void setSection(bool section);
    bool section() const { return section_; }
    // "No orders" under the header of an empty column (the kitchen display's columns).
    void setEmptyNote(bool shown);
    int ticketCount() const { return tickets_->size(); }

private:
    void restyle();

    QColor accent_;
    bool highlighted_ = false;
    bool section_ = false;
    bool emptyNote_ = true;
    QVBoxLayout *column_;
    QLabel *count_;
    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *list_;
    QWidget *empty_;
    std::unique_ptr<widgets::KeyedRows<QString, WaiterOrder>> tickets_;
};

}  // namespace features::kitchen
