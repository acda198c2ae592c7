/*
 * Lays out one purchase bill for reading, from top to bottom in a scrolling column, and offers a
 * button to edit it. The constructor builds everything once from the bill it is given, so a later
 * change to the bill does not show in an open sheet. The grand total is the one part that adapts
 * afterwards: resizeEvent() turns its row when the width changes. Editing closes the sheet's route
 * and hands a copy of the bill to the entry screen.
 */
#include "features/purchases/purchase_detail_sheet.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_entry_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::purchases {

namespace {

// The label is item 0 and the amount item 1; resizeEvent() reads the grand total row by these
// positions, so the order must hold.
QHBoxLayout *amountRow(const QString &label, double amount, bool grand = false) {
    auto *row = new QHBoxLayout;
    QLabel *name = styledLabel(label, grand ? AppTypography::headingSmall() : AppTypography::bodyMedium());
    row->addWidget(name, 1);
    auto *value = new PriceText(amount, grand ? AppTypography::priceLarge() : AppTypography::priceSmall());
    if (grand) {
        name->setProperty("tone", QStringLiteral("accent"));
        value->setProperty("tone", QStringLiteral("accent"));
    }
    row->addWidget(value);
    return row;
}

}  // namespace

// The stock categories and the tax word are used only while building. The container is kept by
// reference in the edit action, so it must outlive the sheet.
PurchaseDetailSheet::PurchaseDetailSheet(const PurchaseBill &bill, const StockCategories &stock, const QString &taxWord,
                                         state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent) {
    setObjectName(names::detail);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    // The left and right 20 add up to the 40 that resizeEvent() subtracts; change both together.
    scroll->setPageMargins(QMargins(20, 4, 20, 20));
    QVBoxLayout *column = scroll->column();
    column->setSpacing(8);
    column->addWidget(wrappedLabel(bill.number + QStringLiteral(" · ") + bill.supplierName, AppTypography::headingSmall()));
    if (!bill.supplierInvoiceNo.isEmpty())
        column->addWidget(wrappedLabel(QStringLiteral("Supplier inv: ") + bill.supplierInvoiceNo, AppTypography::bodySmall(),
                                QStringLiteral("secondary")));
    for (const PurchaseItem &line : bill.items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel *name = wrappedLabel(detailLineText(line), AppTypography::bodyMedium());
        row->addWidget(name, 1);
        if (const auto category = badgeCategoryOf(line, stock)) row->addWidget(new Pill(*category, QStringLiteral("muted")));
        // A line with no stored rate gets no badge; only a stored rate of exactly 0 counts as
        // untaxed.
        if (line.taxRate && *line.taxRate == 0) row->addWidget(new Pill(QStringLiteral("No VAT"), QStringLiteral("warning")));
        row->addWidget(new PriceText(line.total, AppTypography::priceSmall()));
        column->addLayout(row);
    }
    column->addWidget(dividerLine());
    column->addLayout(amountRow(QStringLiteral("Sub Total (ex-%1)").arg(taxWord), bill.subtotal));
    // The discount is stored as a positive figure and shown negated, so 20 appears as -20. A zero
    // discount leaves the row out.
    if (bill.billDiscount > 0) column->addLayout(amountRow(QStringLiteral("Discount"), -bill.billDiscount));
    column->addLayout(amountRow(QStringLiteral("%1 (input)").arg(taxWord), bill.vatTotal));
    // Kept in a member because resizeEvent() changes its direction later.
    grandTotal_ = amountRow(QStringLiteral("GRAND TOTAL"), bill.grandTotal, true);
    column->addLayout(grandTotal_);
    if (bill.paymentType == QLatin1String("Credit"))
        column->addWidget(wrappedLabel(QStringLiteral("On credit — due ") + dayMonthYear(bill.dueDate()), AppTypography::bodyMedium(),
                                QStringLiteral("warning")));
    if (!bill.remarks.isEmpty()) column->addWidget(wrappedLabel(bill.remarks, AppTypography::bodyMedium(), QStringLiteral("secondary")));
    if (bill.editedAt)
        column->addWidget(wrappedLabel(QStringLiteral("Edited ") + dayMonthYear(*bill.editedAt), AppTypography::bodySmall(),
                                QStringLiteral("secondary")));
    auto *edit = AppButton::outlined(QStringLiteral("EDIT PURCHASE"));
    edit->setObjectName(names::detailEdit);
    edit->setButtonIcon(Icon::icon(Icon::edit, AppColors::neonGreen(), 20));
    edit->setFillWidth();
    // The bill is captured by value because the reference passed to the constructor may be gone by
    // the time the button is pressed.
    edit->setAction([this, bill, &container] {
        if (Route *route = Route::of(this)) route->close();
        openPurchaseEntry(container, bill);
    });
    column->addSpacing(8);
    column->addWidget(edit);
    column->addStretch(1);
    outer->addWidget(scroll);
}

// Compares the natural widths of the label and the amount with the room inside the margins. In a
// 360 wide sheet the room is 320: a label of 150, spacing of 6 and an amount of 180 need 336, so
// the amount goes below. Size hints are used instead of current sizes, so the result does not
// depend on how the row is turned now.
void PurchaseDetailSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    QLayoutItem *label = grandTotal_->itemAt(0);
    QLayoutItem *amount = grandTotal_->itemAt(1);
    const int room = width() - 40;  // the column's margins
    const bool fits = label->sizeHint().width() + grandTotal_->spacing() + amount->sizeHint().width() <= room;
    grandTotal_->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the amount is held at the right edge, in line with the amounts above it; side by
    // side, the alignment is cleared again.
    grandTotal_->setAlignment(amount->widget(), fits ? Qt::Alignment() : Qt::AlignRight);
}

void openPurchaseDetail(QWidget *from, state::ProviderContainer &container, const PurchaseBill &bill,
                        const StockCategories &stock, const QString &taxWord) {
    SheetOptions options;
    options.heightShare = 0.8;
    openBottomSheet(from, new PurchaseDetailSheet(bill, stock, taxWord, container), options);
}

}  // namespace features::purchases
