#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::report_screens {

// The owner's chips that scope today's or yesterday's reports to one cash shift, or to the bills
// rung without one, with the scope's notice below; of no size when it does not apply.
class ShiftBar : public QWidget {
    Q_OBJECT
public:
    explicit ShiftBar(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QWidget *strip_;
    QHBoxLayout *chips_;
    QLabel *notice_;
};

}  // namespace features::report_screens
