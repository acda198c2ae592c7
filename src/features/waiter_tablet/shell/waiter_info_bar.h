#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QFrame>

namespace features::waiter_tablet {

// The bar under the header of each waiter tab: the signed-in waiter's name ("Loading..." while
// there is none) and Logout, which forgets the waiter and goes to the sign-in.
class WaiterInfoBar : public QFrame {
    Q_OBJECT
public:
    explicit WaiterInfoBar(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QLabel *name_;
};

}  // namespace features::waiter_tablet
