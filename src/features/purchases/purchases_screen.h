#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QPointF>
#include <QWidget>

#include <optional>

namespace features::purchases {

// "Purchases" at "/purchases": the tabs "PURCHASES", "MONTHLY", "SUPPLIER DUE" and "ITEM RATES"
// (each kept while the others show) and "NEW PURCHASE" floating over every tab.
class PurchasesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchasesScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    QTabBar *tabs() const { return tabs_; }

protected:
    // Watches presses and releases over the pages, whichever child gets them, for a swipe.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitTabs();

    QTabBar *tabs_;
    std::optional<QPointF> pressedAt_;
    QStackedWidget *pages_;
    AppButton *newPurchase_;
};

// Makes "/purchases" show this screen.
void registerPurchasesPages();

}  // namespace features::purchases
