#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/app_card.h"
#include "core/widgets/widgets_fwd.h"

namespace features::expenses {

// The day the expense screens show, on a rounded bar: a chevron a calendar day back, the day's label (a tap opens
// the date picker) and a chevron a day forward, off on today.
class ExpenseDateBar : public AppCard {
    Q_OBJECT
public:
    explicit ExpenseDateBar(state::ProviderContainer &container, QWidget *parent = nullptr);
    void step(int days);
    void pick();

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    IconButton *back_;
    QLabel *label_;
    IconButton *forward_;
};

}  // namespace features::expenses
