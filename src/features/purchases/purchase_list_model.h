#pragma once

// What the bills tab of the purchases screen shows: the category chips, the bills kept by the
// search and the chosen chip, the message when none are left, and the texts of a bill's card
// and detail sheet.

#include "models/purchase_bill.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::purchases {

inline const QString kAllCategories = QStringLiteral("All");

// Stock item id -> its category.
using StockCategories = QHash<QString, QString>;

// The line's own category, else its stock item's, else "Other".
QString categoryOf(const PurchaseItem &line, const StockCategories &stock);
// The line's own category, else its stock item's; none when neither has one (the detail badge).
std::optional<QString> badgeCategoryOf(const PurchaseItem &line, const StockCategories &stock);

// The categories of all lines: the built-in stock categories present in their fixed order, then
// the others by character codes.
QStringList billCategories(const std::vector<PurchaseBill> &bills, const StockCategories &stock);

struct BillsView {
    bool noBills = false;      // "No purchases yet — tap NEW PURCHASE", nothing else
    QStringList chips;         // "All" first; empty when the lines span fewer than two categories
    QString chosen;            // the chip in effect ("All" when the chosen one is gone)
    std::vector<int> shown;    // indexes into the bills, in list order
    QString message;           // when nothing is left
};

BillsView billsView(const std::vector<PurchaseBill> &bills, const StockCategories &stock, const QString &search,
                    const QString &chosen);

// dd/MM/yyyy.
QString dayMonthYear(const DateTime &date);
// "<supplier or No supplier> · <dd/MM/yyyy> · <n> item(s)".
QString cardSubtitle(const PurchaseBill &bill);
// A whole number without decimals, any other in its shortest decimal form (2.5).
QString shortQuantity(double qty);
// "<name>  ×<qty> <unit>".
QString detailLineText(const PurchaseItem &line);

}  // namespace features::purchases
