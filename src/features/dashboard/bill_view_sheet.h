#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QWidget>

namespace features::dashboard {

// One stored bill as its receipt tells it, read-only, with "Print bill" to print it again as a
// reprint (not for a voided bill). It does not follow later changes of the stored bill.
class BillViewSheet : public QWidget {
    Q_OBJECT
public:
    BillViewSheet(Bill bill, state::ProviderContainer &container, QWidget *parent = nullptr);
    bool isPrinting() const { return printing_; }

private:
    void print();
    void setPrinting(bool printing);

    Bill bill_;
    state::ProviderWatcher *watcher_;
    AppButton *reprint_ = nullptr;
    Spinner *spinner_ = nullptr;
    bool printing_ = false;
};

// Opens the bill view over the window of `from` (90% of its height); completes when it closes.
QCoro::Task<> showBillViewSheet(QWidget *from, state::ProviderContainer &container, Bill bill);

}  // namespace features::dashboard
