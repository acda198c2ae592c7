#pragma once

// The three read-only tabs of the purchases screen: "MONTHLY", "SUPPLIER DUE" and "ITEM RATES".

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_period.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <memory>

namespace features::purchases {

class KeptList;

// One month's figures with its switcher; no month after the current one.
class MonthlyReportTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit MonthlyReportTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~MonthlyReportTab() override;

private:
    void refresh() override;

    IconButton *previous_;
    IconButton *next_;
    QLabel *title_;
    QStackedLayout *state_;
    QWidget *spinner_;
    QLabel *failed_;
    QWidget *figures_;
    QVBoxLayout *figureRows_;
    QLabel *billCount_;
    PriceText *totalPurchased_;
    QLabel *inputTaxLabel_;
    PriceText *inputTax_;
    PriceText *paidCash_;
    PriceText *onCredit_;
    QLabel *bySupplier_;
    std::unique_ptr<widgets::KeyedRows<QString, SupplierPurchases>> suppliers_;
    QLabel *noPurchases_;
};

// Who the business owes, from the credit book, live.
class SupplierDueTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit SupplierDueTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~SupplierDueTab() override;

private:
    void refresh() override;

    std::unique_ptr<KeptList> list_;
};

// The rate last paid for each stock item.
class ItemRatesTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit ItemRatesTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~ItemRatesTab() override;

private:
    void refresh() override;

    std::unique_ptr<KeptList> list_;
};

}  // namespace features::purchases
