#pragma once

#include "core/state/state_fwd.h"

#include <QFrame>

namespace features::waiter {

// The strip under the orders and tables headers while the active order list has lost its
// connection; "RETRY" restarts the list at once. Hidden while there is no error.
class LiveOrdersErrorBanner : public QFrame {
    Q_OBJECT
public:
    explicit LiveOrdersErrorBanner(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();
    state::ProviderWatcher *watcher_ = nullptr;
};

}  // namespace features::waiter
