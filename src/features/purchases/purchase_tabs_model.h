#pragma once

// What the monthly, supplier due and item rates tabs of the purchases screen show.

#include "core/utils/date_time.h"
#include "features/purchases/purchase_rates.h"
#include "models/inventory.h"
#include "models/party.h"

#include <QString>

#include <memory>
#include <vector>

namespace features::purchases {

// "Mar 2026".
QString monthTitle(const DateTime &month);
// False while `month` is the month of `today`: no month in the future.
bool canShowNextMonth(const DateTime &month, const DateTime &today);

struct SupplierDue {
    QString name;
    QString phone;
    double owed = 0;  // the balance with its sign turned
};
struct SupplierDues {
    double totalToPay = 0;
    std::vector<SupplierDue> rows;  // largest amount owed first
};
// Every party whose balance is below 0, whatever its role.
SupplierDues supplierDues(const std::vector<std::shared_ptr<Party>> &parties);

struct ItemRateRow {
    QString name;
    QString detail;  // "Last: dd/MM/yyyy · stock 12.0 kg"
    double rate = 0;
    QString perUnit;  // "per <unit of the purchase line>"
};
// One row per stock item with a rate, in the stock list's order.
std::vector<ItemRateRow> itemRateRows(const std::vector<std::shared_ptr<InventoryItem>> &items,
                                      const PurchaseItemRates &rates);
// A number's plain decimal text: a whole one keeps one decimal place (5.0), others their
// shortest form (2.5).
QString plainDecimal(double value);

// The tab a sideways swipe over the pages leads to: a drag of at least 80 px, mostly sideways,
// goes to the next tab leftwards and the previous one rightwards, never past either end.
inline constexpr double kSwipeMinDistance = 80;
int tabAfterSwipe(int current, int count, double dx, double dy);

}  // namespace features::purchases
