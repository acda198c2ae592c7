/*
 * Turns the texts of the purchase form into figures, refusals and a draft to save, and turns a
 * stored bill back into form texts. Fields stay as typed strings, and fieldNumber() is the one
 * place that reads them as numbers. Totals, the tax split and the draft all start from validRows()
 * and linesOf(), so a half-filled row is left out of each of them alike. The functions hold no
 * state between calls; the screen passes in the form, the rate and the open till session.
 */
#include "features/purchases/purchase_entry_model.h"

#include "core/region/figure_bounds.h"
#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "features/inventory/inventory_constants.h"

#include <cmath>

namespace features::purchases {

namespace {

// The pointers lead into form.rows, so they hold only while the form is alive and its rows are not
// changed.
std::vector<const EntryRow *> validRows(const EntryForm &form) {
    std::vector<const EntryRow *> rows;
    for (const EntryRow &row : form.rows)
        if (isValidRow(row)) rows.push_back(&row);
    return rows;
}

// Gives one line per row in the same order; draftOf() relies on this when it pairs rows[i] with
// lines[i].
std::vector<PurchaseLineInput> linesOf(const std::vector<const EntryRow *> &rows, double rate) {
    std::vector<PurchaseLineInput> lines;
    for (const EntryRow *row : rows) lines.push_back({rowGross(*row), rowRate(*row, rate)});
    return lines;
}

// NaN and infinity are not whole, so callers go on to format them with decimals.
bool isWhole(double value) { return std::isfinite(value) && value == std::trunc(value); }

}  // namespace

double fieldNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

double settingsRate(double gstPercentage) { return gstPercentage / 100; }

double rowRate(const EntryRow &row, double rate) { return row.noTax ? 0 : rate; }

// A linked row needs no typed name. Quantity and cost must both be above 0, so a row with an empty
// or zero cost is left out of the totals and the draft.
bool isValidRow(const EntryRow &row) {
    return (row.linked || !row.name.trimmed().isEmpty()) && fieldNumber(row.qty) > 0 && fieldNumber(row.unitCost) > 0;
}

double rowGross(const EntryRow &row) {
    return lineAmount(fieldNumber(row.qty), fieldNumber(row.unitCost), fieldNumber(row.discount));
}

PurchaseTotals formTotals(const EntryForm &form, double rate) {
    return purchaseTotals(linesOf(validRows(form), rate), form.pricesIncludeTax, fieldNumber(form.billDiscount));
}

bool hasMixedRates(const EntryForm &form) {
    bool untaxed = false, taxed = false;
    // The conditional picks which of the two flags to set. An untaxed row that is still incomplete
    // does not make the form mixed.
    for (const EntryRow *row : validRows(form)) (row->noTax ? untaxed : taxed) = true;
    return untaxed && taxed;
}

// The rounding to one decimal is for display only; the figures use the unrounded percentage
// through settingsRate().
QString rateText(double gstPercentage) {
    return fmt::fixed(gstPercentage, isWhole(gstPercentage) ? 0 : 1) + QLatin1Char('%');
}

QString taxChipText(const EntryRow &row, double gstPercentage) {
    return row.noTax ? QStringLiteral("No VAT") : QStringLiteral("VAT ") + rateText(gstPercentage);
}

QString taxSplitText(const EntryForm &form, double rate, const RegionConfig &region) {
    const TaxSplit split = taxSplit(linesOf(validRows(form), rate), form.pricesIncludeTax);
    return QStringLiteral("Taxable %1  ·  Zero-rated %2")
        .arg(region.compactMoney(split.taxable), region.compactMoney(split.zeroRated));
}

bool showsTillRow(const EntryForm &form, bool editing, const std::optional<QString> &tillNow) {
    return !editing && form.paymentType == QLatin1String("Cash") && tillNow.has_value();
}

// "pcs" must stay in the list: it is the default of a new row and what shownUnit() falls back to.
const QStringList &unitChoices() {
    static const QStringList units = {
        QStringLiteral("kg"),  QStringLiteral("g"),      QStringLiteral("L"),      QStringLiteral("mL"),
        QStringLiteral("pcs"), QStringLiteral("packet"), QStringLiteral("box"),    QStringLiteral("carton"),
        QStringLiteral("tin"), QStringLiteral("bottle"), QStringLiteral("plate"),  QStringLiteral("dozen"),
        QStringLiteral("tray"), QStringLiteral("bag")};
    return units;
}

QString shownUnit(const QString &unit) { return unitChoices().contains(unit) ? unit : QStringLiteral("pcs"); }

// Names are compared with case, so a custom "other" is listed beside a built-in "Other".
QStringList categoryChoices(const QStringList &custom, const QString &rowCategory) {
    QStringList choices = inventory::inventoryCategories();
    for (const QString &name : custom)
        if (!choices.contains(name)) choices << name;
    if (!rowCategory.isEmpty() && !choices.contains(rowCategory)) choices << rowCategory;
    return choices;
}

// Checks the incomplete rows too, unlike the totals, and returns the first limit that is passed,
// in row order, with the bill discount last.
std::optional<QString> figuresRefusal(const EntryForm &form, const RegionConfig &region) {
    for (const EntryRow &row : form.rows) {
        if (!bounds::isQuantityWithin(fieldNumber(row.qty))) return bounds::quantityLimitText(region);
        if (!bounds::isAmountWithin(fieldNumber(row.unitCost)) || !bounds::isAmountWithin(fieldNumber(row.discount)))
            return bounds::amountLimitText(region);
    }
    if (!bounds::isAmountWithin(fieldNumber(form.billDiscount))) return bounds::amountLimitText(region);
    return std::nullopt;
}

// The checks run in order and the first that fails gives the message. A bill paid from a till
// keeps its amount and payment type unless that same session is open now: for a bill of session A,
// both no session and session B refuse. Other edits, such as remarks, still pass.
std::optional<QString> saveRefusal(const EntryForm &form, double rate, const std::optional<PurchaseBill> &existing,
                                   const std::optional<QString> &tillNow) {
    if (validRows(form).empty()) return QStringLiteral("Add at least one item (name, qty, cost)");
    if (form.paymentType == QLatin1String("Credit") && !form.supplier)
        return QStringLiteral("Credit purchase needs a supplier");
    if (existing && !existing->tillSessionId.isEmpty()) {
        const double grand = formTotals(form, rate).grand;
        // The tolerance of 0.005 absorbs floating-point noise: 100.00 against 100.004 is
        // unchanged, against 100.01 it is changed.
        const bool changed = std::fabs(grand - existing->grandTotal) > 0.005 || form.paymentType != existing->paymentType;
        if (changed && tillNow != existing->tillSessionId)
            return QStringLiteral(
                "This bill was paid from a drawer that is already counted/closed — its amount and payment type are "
                "locked. Record the difference as a new entry instead.");
    }
    return std::nullopt;
}

PurchaseDraft draftOf(const EntryForm &form, double rate, const std::optional<QString> &tillNow) {
    const std::vector<const EntryRow *> rows = validRows(form);
    const std::vector<PurchaseLineInput> lines = linesOf(rows, rate);
    const double discount = fieldNumber(form.billDiscount);
    // The totals come before the loop because lineTax() needs the bill's subtotal and discount for
    // each line.
    const PurchaseTotals totals = purchaseTotals(lines, form.pricesIncludeTax, discount);
    PurchaseDraft draft;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EntryRow &row = *rows[i];
        const double base = netBase(lines[i].gross, lines[i].taxRate, form.pricesIncludeTax);
        PurchaseItem item;
        if (row.linked) item.inventoryItemId = row.linked->id;
        // A linked row takes its name and category from the stock item, whatever the row's own
        // fields say.
        item.name = row.linked ? row.linked->name : row.name.trimmed();
        item.unit = row.unit;
        item.qty = fieldNumber(row.qty);
        item.unitCost = fieldNumber(row.unitCost);
        item.discount = fieldNumber(row.discount);
        item.vatAmount = lineTax(base, lines[i].taxRate, totals.subtotal, discount);
        item.total = base + item.vatAmount;
        item.taxRate = lines[i].taxRate;
        item.category = row.linked ? row.linked->category : row.category;
        draft.items.push_back(std::move(item));
    }
    // A cash bill stores 0 days, although the form still holds the number chosen for credit.
    draft.creditDays = form.paymentType == QLatin1String("Credit") ? form.creditDays : 0;
    draft.date = form.date;
    draft.paymentType = form.paymentType;
    draft.remarks = form.remarks.trimmed();
    // Stores what the totals really took off instead of the typed text: a subtotal of 200 with 180
    // after discount gives 20.
    draft.billDiscount = totals.subtotal - totals.afterDisc;
    draft.grandTotal = totals.grand;
    draft.subtotal = totals.subtotal;
    draft.vatTotal = totals.tax;
    draft.supplier = form.supplier;
    draft.supplierInvoiceNo = form.invoiceNo.trimmed();
    draft.tillSessionId = form.paidFromTill ? tillNow.value_or(QString()) : QString();
    draft.vatInclusive = form.pricesIncludeTax;
    return draft;
}

// 12 gives "12", 12.5 goes through "12.50" to "12.5", and 12.25 keeps both decimals.
QString storedAmountText(double amount) {
    if (isWhole(amount)) return fmt::fixed(amount, 0);
    QString text = fmt::fixed(amount, 2);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

// Fields the bill leaves empty or at 0 keep the form's defaults, such as 15 credit days for a cash
// bill. paidFromTill is not restored, so it stays false for an edited bill.
EntryForm formOf(const PurchaseBill &bill, const std::vector<std::shared_ptr<Party>> &parties,
                 const std::function<std::optional<InventoryItem>(const QString &)> &stockItem) {
    EntryForm form;
    form.date = bill.date;
    form.invoiceNo = bill.supplierInvoiceNo;
    form.remarks = bill.remarks;
    form.paymentType = bill.paymentType;
    form.pricesIncludeTax = bill.vatInclusive;
    if (bill.creditDays > 0) form.creditDays = bill.creditDays;
    if (bill.billDiscount > 0) form.billDiscount = storedAmountText(bill.billDiscount);
    // If the bill's party is not in the list, the supplier stays empty, and saveRefusal() then
    // asks for one on a credit bill.
    for (const auto &party : parties)
        if (bill.supplierPartyId && party->id == *bill.supplierPartyId) form.supplier = *party;
    form.rows.clear();
    for (const PurchaseItem &line : bill.items) {
        EntryRow row;
        // When the stock item is not found the row stays unlinked, but the name copied below still
        // makes it count.
        if (line.inventoryItemId) row.linked = stockItem(*line.inventoryItemId);
        row.name = line.name;
        row.qty = storedAmountText(line.qty);
        row.unitCost = storedAmountText(line.unitCost);
        if (line.discount > 0) row.discount = storedAmountText(line.discount);
        row.unit = line.unit;
        // The line's own category wins, then the linked item's; with neither, the row keeps its
        // default "Other".
        if (line.category && !line.category->isEmpty())
            row.category = *line.category;
        else if (row.linked && !row.linked->category.isEmpty())
            row.category = row.linked->category;
        // A line without a stored rate is treated as taxed.
        row.noTax = line.taxRate.has_value() && *line.taxRate == 0;
        form.rows.push_back(std::move(row));
    }
    // The form keeps at least one row, so a bill without lines opens with a blank one to fill in.
    if (form.rows.empty()) form.rows.push_back(EntryRow{});
    return form;
}

std::optional<QString> suggestedCost(const InventoryItem &item, const PurchaseItemRates &rates, bool pricesIncludeTax,
                                     double rowRateValue) {
    const auto last = rates.constFind(item.id);
    double cost = last != rates.constEnd() ? last->rate : item.costRate;
    // The stored cost is taken as being without tax: 100 at a rate of 0.05 suggests 105. An
    // untaxed row passes 0 and keeps 100.
    if (pricesIncludeTax) cost *= 1 + rowRateValue;
    // Written as a negation so that NaN is refused along with 0 and negative costs.
    if (!(cost > 0)) return std::nullopt;
    return fmt::compactAmount(cost);
}

void applyPickedItem(EntryRow &row, const InventoryItem &item, const PurchaseItemRates &rates, bool pricesIncludeTax,
                     double rate) {
    row.linked = item;
    row.name = item.name;
    row.unit = item.unit;
    row.category = item.category;
    // A cost already typed is kept; the suggestion only fills an empty field.
    if (row.unitCost.isEmpty())
        if (auto cost = suggestedCost(item, rates, pricesIncludeTax, rowRate(row, rate))) row.unitCost = *cost;
}

// Unlinks the row even when the text is empty, in which case the name, unit and cost stay. With a
// text, the cost is cleared only if the row was linked, since it belonged to the former item; a
// cost typed for an unlinked row survives.
void applyNewItemName(EntryRow &row, const QString &text) {
    const bool wasLinked = row.linked.has_value();
    row.linked.reset();
    if (text.isEmpty()) return;
    row.name = text;
    row.unit = QStringLiteral("pcs");
    if (wasLinked) row.unitCost.clear();
}

QString savedMessage(const PurchaseBill &bill, bool editing, const RegionConfig &region) {
    QString text = bill.number + (editing ? QStringLiteral(" updated") : QStringLiteral(" saved")) +
                   QStringLiteral(" · ") + region.moneyWithDecimals(bill.grandTotal);
    if (bill.paymentType == QLatin1String("Credit")) text += QStringLiteral(" on credit");
    return text;
}

// A bill from 400 days ago moves the first day back to its own date, so that the picker can still
// show it; one from 10 days ago leaves it at 365 days before now.
DateTime pickerFirstDay(const DateTime &now, const DateTime &billDate) {
    const DateTime yearAgo = now.addDays(-365);
    return billDate.isBefore(yearAgo) ? billDate : yearAgo;
}

}  // namespace features::purchases
