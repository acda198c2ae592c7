#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::dayclose {

// What the cashier screen stands behind: the counter pick while it is required, the start of a
// shift while the counter has none, a spinner until the shift is known, else `cashier` itself
// (also when the shift could not be read at all).
class CashierGates : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit CashierGates(QWidget *cashier, state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;

    QStackedLayout *stack_;
    QWidget *cashier_;
    QWidget *waiting_;
    QWidget *gate_ = nullptr;
    int shown_ = -1;
};

}  // namespace features::dayclose
