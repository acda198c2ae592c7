#pragma once

#include <QWidget>

#include <cstdint>

class AppButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::waiter_tablet {

// HISTORY: the seat's open orders as merged items and a timeline, or as live stage cards,
// with the running totals, ADD MORE and VIEW BILL.
class OrderHistoryTab : public QWidget {
    Q_OBJECT
public:
    OrderHistoryTab(state::ProviderContainer &container, int64_t table, int64_t seat, QWidget *parent = nullptr);
    bool showsLive() const { return showLive_; }
    void setShowLive(bool live);

signals:
    void closeRequested();
    void addMoreRequested();

private:
    void refresh();
    void viewBill();

    int64_t table_;
    int64_t seat_;
    bool showLive_ = false;
    state::ProviderWatcher *watcher_;
    QLabel *orders_;
    QLabel *items_;
    QLabel *total_;
    QPushButton *historyToggle_;
    QPushButton *liveToggle_;
    QVBoxLayout *content_;
    QVBoxLayout *totals_;
    AppButton *viewBill_;
};

}  // namespace features::waiter_tablet
