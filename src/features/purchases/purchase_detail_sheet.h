#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_list_model.h"

#include <QWidget>

namespace features::purchases {

// A bill's detail sheet: its lines with category and no-tax badges, the amounts, the credit due
// date, remarks and edit date, and "EDIT PURCHASE", which opens the entry screen on the bill.
class PurchaseDetailSheet : public QWidget {
    Q_OBJECT
public:
    PurchaseDetailSheet(const PurchaseBill &bill, const StockCategories &stock, const QString &taxWord,
                        state::ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // GRAND TOTAL beside its amount, or above it when a phone has no room for both.
    QBoxLayout *grandTotal_ = nullptr;
};

// Opens the sheet of `bill` over the window of `from`, at most 80 % of its height.
void openPurchaseDetail(QWidget *from, state::ProviderContainer &container, const PurchaseBill &bill,
                        const StockCategories &stock, const QString &taxWord);

}  // namespace features::purchases
