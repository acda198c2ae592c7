#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_entry_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class RowCheckBox;

namespace features::purchases {

class EntryRowCard;

// "Purchase Entry" (or "Edit PI-…"): supplier, invoice number and date, cash or credit, the tax
// mode, the lines, the totals box, remarks and the save. A save hands the bill to the purchase
// saver; on success the page closes and a snack bar names the bill. A save that failed after the
// bill was stored keeps that bill: pressing save again finishes what is left of it.
class PurchaseEntryScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PurchaseEntryScreen(state::ProviderContainer &container,
                                 std::optional<PurchaseBill> existing = std::nullopt, QWidget *parent = nullptr);

    const EntryForm &form() const { return form_; }
    bool isSaving() const { return saving_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh() override;
    void showForm();
    void showTotals();
    void addRowCard(const EntryRow &row);
    void removeRow(EntryRowCard *card);
    void rowsChanged();
    void pickItem(EntryRowCard *card);
    void pickSupplier();
    void pickDate();
    void addCategory(EntryRowCard *card);
    void setPaymentType(const QString &type);
    void save();

    std::optional<PurchaseBill> existing_;
    EntryForm form_;
    std::shared_ptr<PurchaseSaveProgress> progress_;
    bool saving_ = false;
    double gstPercentage_ = 5;
    std::optional<QString> tillNow_;

    QPushButton *supplier_;
    AppTextField *invoiceNo_;
    QPushButton *date_;
    QPushButton *credit_;
    QPushButton *cash_;
    RowCheckBox *paidFromTill_;
    QLabel *taxType_;
    QPushButton *inclusive_;
    QPushButton *exclusive_;
    QWidget *creditDaysBox_;
    QComboBox *creditDays_;
    QVBoxLayout *rowsColumn_;
    std::vector<EntryRowCard *> rows_;
    PriceText *subtotal_;
    AppTextField *billDiscount_;
    PriceText *afterDiscount_;
    QLabel *taxLabel_;
    PriceText *tax_;
    QLabel *taxSplit_;
    PriceText *grand_;
    QPlainTextEdit *remarks_;
    AppButton *save_;
    std::vector<QBoxLayout *> pairs_;
};

// Pushes the entry screen as a page: a new bill, or `existing` to edit.
void openPurchaseEntry(state::ProviderContainer &container, std::optional<PurchaseBill> existing = std::nullopt);

}  // namespace features::purchases
