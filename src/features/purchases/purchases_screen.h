#pragma once

#include <QWidget>

class AppButton;
class QStackedWidget;
class QTabBar;

namespace features::purchases {

// "Purchases" at "/purchases": the tabs "PURCHASES", "MONTHLY", "SUPPLIER DUE" and "ITEM RATES"
// (each kept while the others show) and "NEW PURCHASE" floating over every tab.
class PurchasesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchasesScreen(QWidget *parent = nullptr);
    QTabBar *tabs() const { return tabs_; }

private:
    QTabBar *tabs_;
    QStackedWidget *pages_;
    AppButton *newPurchase_;
};

// Makes "/purchases" show this screen.
void registerPurchasesPages();

}  // namespace features::purchases
