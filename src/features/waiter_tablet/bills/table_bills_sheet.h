/*
 * Declares the sheet that holds a table's selected seat, its busy flags and the widgets that show
 * them. Other code opens it with open(), may choose a seat, and can read back the selection and
 * the last message; the actions themselves are private and start from the sheet's buttons.
 */
#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QHash>

#include <optional>

namespace features::waiter_tablet {

class MessageLine;

class BillReceiptCard;

// One table's running bills seat by seat: print, pay at counter, move or merge a seat, merge
// other tables in. The seats follow the live list.
class TableBillsSheet : public DialogRoute {
    Q_OBJECT
public:
    TableBillsSheet(state::ProviderContainer &container, int64_t table);
    static TableBillsSheet *open(QWidget *from, state::ProviderContainer &container, int64_t table);
    // Has no value while the table has no orders.
    std::optional<int64_t> selectedSeat() const { return selected_; }
    const QString &message() const { return message_; }
    void selectSeat(int64_t seat);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kSideBySideWidth = 440;
    void refresh();
    void setMessage(const QString &message);
    void refreshButtons(bool hasOrders);
    void print();
    void payAtCounter();
    void moveSeat();
    void mergeSeat();
    void mergeTables();

    // Also the handlers' way to the container, which the sheet does not store itself.
    state::ProviderWatcher *watcher_;
    int64_t table_;
    std::optional<int64_t> selected_;
    // At most one of the two flags is up, as print and pay both return early while either is set.
    bool printing_ = false;
    bool closing_ = false;
    QString message_;
    // The seat behind each chip, by chip index; changed only together with the chips.
    std::vector<int64_t> seatList_;
    QLabel *occupied_;
    QStackedWidget *body_;
    ChipRow *seats_;
    BillReceiptCard *card_;
    MessageLine *messageLine_;
    QBoxLayout *billActions_;
    AppButton *print_;
    AppButton *pay_;
    AppButton *move_;
    AppButton *mergeSeat_;
    AppButton *mergeTables_;
};

}  // namespace features::waiter_tablet
