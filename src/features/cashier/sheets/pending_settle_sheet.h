#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"

#include <QWidget>

namespace features::cashier {

// Takes the payment of a pay-later bill in place: the method (and a split's cash part), then
// MARK PAID. Closes on success and when the bill turns out to be settled already.
class PendingSettleSheet : public QWidget {
    Q_OBJECT
public:
    PendingSettleSheet(state::ProviderContainer &container, Bill bill, QWidget *parent = nullptr);
    // Opens the sheet over the window of `from` (over the pending bills sheet too).
    static void show(QWidget *from, state::ProviderContainer &container, const Bill &bill);

    const QString &method() const { return method_; }
    void chooseMethod(const QString &method);
    void settle();
    bool isBusy() const { return busy_; }

private:
    void refresh();
    void setBusy(bool busy);

    state::ProviderContainer *container_;
    state::ProviderWatcher *watcher_;
    Bill bill_;
    QString method_ = QStringLiteral("Cash");
    QStringList methods_;
    bool busy_ = false;
    ChipRow *chips_;
    AppTextField *cash_;
    QLabel *cardGets_;
    AppButton *markPaid_;
};

}  // namespace features::cashier
