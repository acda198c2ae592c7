/*
 * Works out what the purchase tabs show, as functions without widgets or kept state: month titles,
 * debts, rate rows and the tab a swipe leads to.
 */
#include "features/purchases/purchase_tabs_model.h"

#include "features/purchases/purchase_list_model.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace features::purchases {

QString monthTitle(const DateTime &month) {
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // month() must lie in 1 to 12; March, 3, reads names[2].
    return QStringLiteral("%1 %2").arg(QLatin1String(names[month.month() - 1])).arg(month.year());
}

bool canShowNextMonth(const DateTime &month, const DateTime &today) {
    return !(month.year() == today.year() && month.month() == today.month());
}

SupplierDues supplierDues(const std::vector<std::shared_ptr<Party>> &parties) {
    std::vector<std::pair<double, const Party *>> owing;
    for (const auto &party : parties) {
        const double balance = party->balance();
        if (balance < 0) owing.emplace_back(balance, party.get());
    }
    // Balances here are negative, so ascending order puts the largest debt first: -500 before
    // -120. Equal debts keep the order of the parties.
    std::stable_sort(owing.begin(), owing.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    SupplierDues dues;
    for (const auto &[balance, party] : owing) {
        dues.totalToPay += -balance;
        dues.rows.push_back(SupplierDue{party->name, party->phone, -balance});
    }
    return dues;
}

QString plainDecimal(double value) {
    // 12 gives "12.0" and 2.5 gives "2.5". The finite and size tests keep the cast within the
    // range of long long.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::vector<ItemRateRow> itemRateRows(const std::vector<std::shared_ptr<InventoryItem>> &items,
                                      const PurchaseItemRates &rates) {
    std::vector<ItemRateRow> rows;
    for (const auto &item : items) {
        const auto found = rates.constFind(item->id);
        if (found == rates.constEnd()) continue;
        rows.push_back(ItemRateRow{
            item->name,
            QStringLiteral("Last: %1 · stock %2 %3").arg(dayMonthYear(found->date), plainDecimal(item->quantity), item->unit),
            found->rate, QStringLiteral("per ") + found->unit});
    }
    return rows;
}

int tabAfterSwipe(int current, int count, double dx, double dy) {
    // Sideways movement must be at least twice the vertical: if -120 is far enough, it switches
    // with a dy of 50 but not with 70.
    if (std::abs(dx) < kSwipeMinDistance || std::abs(dx) < 2 * std::abs(dy)) return current;
    const int next = dx < 0 ? current + 1 : current - 1;
    // No wrapping: a swipe past the first or last tab stays there.
    return next >= 0 && next < count ? next : current;
}

}  // namespace features::purchases
