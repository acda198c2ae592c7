#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/screen/top_bar_model.h"

#include <QWidget>

#include <vector>

namespace features::cashier {

class SegmentPill;
class SquareIconButton;

// The strip over the cashier's menu: title, meal, order type, online orders, the work-queue
// counters, refresh and full screen. It reads everything from providers; only the refresh
// keeps a busy flag.
class CashierTopBar : public QWidget {
    Q_OBJECT
public:
    explicit CashierTopBar(state::ProviderContainer &container, QWidget *parent = nullptr);

    const TopBarView &view() const { return view_; }
    bool refreshing() const { return refreshing_; }
    void tapPill(const TopBarPill &pill);
    void refreshFromCloud();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuild();
    void updateInPlace();
    std::vector<int> shapeOf(const TopBarView &view) const;
    std::vector<TopBarPill> shownPills(const TopBarView &view) const;
    bool hasEntry(PillAction action) const;
    void followCloudMeal(const std::optional<QString> &meal);
    void placeCounters();

    state::ProviderWatcher *watcher_;
    TopBarView view_;
    QWidget *content_ = nullptr;
    SquareIconButton *refresh_ = nullptr;
    SquareIconButton *fullscreen_ = nullptr;
    std::vector<SegmentPill *> pills_;
    // A phone's two rows and the counter groups that move between them.
    QHBoxLayout *titleRow_ = nullptr;
    FlowLayout *wrapRow_ = nullptr;
    std::vector<QWidget *> counters_;
    bool countersUp_ = false;
    std::vector<int> shape_;
    bool refreshing_ = false;
    bool built_ = false;
};

}  // namespace features::cashier
