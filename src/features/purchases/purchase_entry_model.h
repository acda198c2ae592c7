#pragma once

// The purchase entry form as plain values, and everything the screen decides from it: which rows
// count, the totals box, the tax texts, the choices of a row's drop-downs, why a save is refused,
// the bill handed to the saver, an edited bill read back into the form, the cost a picked item
// suggests, and the message after a save.

#include "features/purchases/purchase_math.h"
#include "features/purchases/purchase_rates.h"
#include "features/purchases/purchase_saver.h"
#include "models/inventory.h"
#include "models/party.h"
#include "models/purchase_bill.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class RegionConfig;
#include <optional>
#include <vector>

class RegionConfig;

namespace features::purchases {

// The category drop-down's "+ New…" entry: no category name can equal it.
inline const QString kNewCategoryValue = QString(QChar(0)) + QStringLiteral("new-category");

struct EntryRow {
    std::optional<InventoryItem> linked;
    QString name;
    QString qty;
    QString unitCost;
    QString discount;
    QString unit = QStringLiteral("pcs");
    QString category = QStringLiteral("Other");
    bool noTax = false;
};

struct EntryForm {
    std::optional<Party> supplier;
    QString invoiceNo;
    DateTime date;
    QString paymentType = QStringLiteral("Credit");
    bool paidFromTill = false;
    int64_t creditDays = 15;
    bool pricesIncludeTax = false;
    QString billDiscount;
    QString remarks;
    std::vector<EntryRow> rows = {EntryRow{}};
};

// A number field's value; what does not read as a number is 0.
double fieldNumber(const QString &text);
// The settings' percentage as the rate of a taxed line (5 -> 0.05).
double settingsRate(double gstPercentage);
// A row's rate: 0 with its no-tax flag, else the settings' rate.
double rowRate(const EntryRow &row, double rate);
bool isValidRow(const EntryRow &row);
double rowGross(const EntryRow &row);
// purchaseTotals over the valid rows.
PurchaseTotals formTotals(const EntryForm &form, double rate);
// Among the valid rows, one without tax and one with.
bool hasMixedRates(const EntryForm &form);
// "5%", "7.5%".
QString rateText(double gstPercentage);
// "No VAT" or "VAT 5%".
QString taxChipText(const EntryRow &row, double gstPercentage);
// "Taxable <a>  ·  Zero-rated <b>", each in the region's compact money.
QString taxSplitText(const EntryForm &form, double rate, const RegionConfig &region);
// Whether the till row shows: a new "Cash" bill while this counter's shift is open and uncounted.
bool showsTillRow(const EntryForm &form, bool editing, const std::optional<QString> &tillNow);

const QStringList &unitChoices();
// What the unit drop-down shows: the row's unit when it is a choice, else "pcs".
QString shownUnit(const QString &unit);
// The built-in categories, the custom ones not among them, the row's own when in neither.
QStringList categoryChoices(const QStringList &custom, const QString &rowCategory);

// Why the save stops, or none. `existing` is the bill being edited.
// A quantity or amount above what a person may type: "Quantity can be at most 1,00,000".
std::optional<QString> figuresRefusal(const EntryForm &form, const RegionConfig &region);
std::optional<QString> saveRefusal(const EntryForm &form, double rate, const std::optional<PurchaseBill> &existing,
                                   const std::optional<QString> &tillNow);
// The valid rows as stored lines, and the bill's figures.
PurchaseDraft draftOf(const EntryForm &form, double rate, const std::optional<QString> &tillNow);

// An amount read back into a field: no decimals when whole, else two less one trailing zero.
QString storedAmountText(double amount);
// The form of a bill being edited. `stockItem` finds a stock item by id.
EntryForm formOf(const PurchaseBill &bill, const std::vector<std::shared_ptr<Party>> &parties,
                 const std::function<std::optional<InventoryItem>(const QString &)> &stockItem);

// The unit cost a picked item suggests (its last rate, else its cost rate, with the tax when
// prices include it), as the field's text; none when not above 0.
std::optional<QString> suggestedCost(const InventoryItem &item, const PurchaseItemRates &rates, bool pricesIncludeTax,
                                     double rowRateValue);
// The row after the item picker answered: a stock item, or the new-item entry's text.
void applyPickedItem(EntryRow &row, const InventoryItem &item, const PurchaseItemRates &rates, bool pricesIncludeTax,
                     double rate);
void applyNewItemName(EntryRow &row, const QString &text);

// "PI-0042 saved · AED 1250.00 on credit".
QString savedMessage(const PurchaseBill &bill, bool editing, const RegionConfig &region);
// The date picker's first day: 365 days before now, or the bill's date when that is earlier.
DateTime pickerFirstDay(const DateTime &now, const DateTime &billDate);

}  // namespace features::purchases
