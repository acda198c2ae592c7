#pragma once

#include "features/cashier/screen/top_bar_model.h"

#include <QWidget>

namespace state {
class ProviderWatcher;
}

namespace features::cashier {

class SquareIconButton;

// The strip over the cashier's menu: title, meal, order type, online orders, the work-queue
// counters, refresh and full screen. It reads everything from providers; only the refresh
// keeps a busy flag.
class CashierTopBar : public QWidget {
    Q_OBJECT
public:
    explicit CashierTopBar(QWidget *parent = nullptr);

    const TopBarView &view() const { return view_; }
    bool refreshing() const { return refreshing_; }
    void tapPill(const TopBarPill &pill);
    void refreshFromCloud();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuild();
    bool hasEntry(PillAction action) const;
    void followCloudMeal(const std::optional<QString> &meal);

    state::ProviderWatcher *watcher_;
    TopBarView view_;
    QWidget *content_ = nullptr;
    SquareIconButton *refresh_ = nullptr;
    bool refreshing_ = false;
    bool built_ = false;
};

}  // namespace features::cashier
