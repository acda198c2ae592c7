#pragma once

#include <QWidget>

class ChipRow;
class QScrollArea;
class QVBoxLayout;

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::report_screens {

// "Removed & Cancelled": the order-edit log of the shared report period, live, with the counts
// and value of what left a kitchen ticket after it went.
class OrderAuditScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderAuditScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();

    state::ProviderContainer &container_;
    state::ProviderWatcher *watcher_ = nullptr;
    ChipRow *periods_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *body_ = nullptr;
};

}  // namespace features::report_screens
