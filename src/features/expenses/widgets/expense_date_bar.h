#pragma once

#include <QFrame>

class QLabel;
class QToolButton;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::expenses {

// The day the expense screens show: a chevron a calendar day back, the day's label (a tap opens
// the date picker) and a chevron a day forward, off on today.
class ExpenseDateBar : public QFrame {
    Q_OBJECT
public:
    explicit ExpenseDateBar(state::ProviderContainer &container, QWidget *parent = nullptr);
    void step(int days);
    void pick();

private:
    void refresh();

    state::ProviderWatcher *watcher_;
    QToolButton *back_;
    QLabel *label_;
    QToolButton *forward_;
};

}  // namespace features::expenses
