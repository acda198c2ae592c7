#include "features/reports/counter_report.h"

#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "core/utils/text_hash.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace features::reports {

namespace {

const QString kKitchen = QStringLiteral("KITCHEN");

// Row slots: counters 1 to 9, then "W" (10) and "?" (11), the order the rows are listed in.
constexpr int kWindowsTill = 10;
constexpr int kUnknown = 11;

int slotOfKey(QStringView key) {
    if (key.size() == 1 && key[0] >= QLatin1Char('1') && key[0] <= QLatin1Char('9')) return key[0].unicode() - '0';
    if (key == QLatin1String("W")) return kWindowsTill;
    return kUnknown;
}

QString keyOfSlot(int slot) {
    if (slot == kWindowsTill) return QStringLiteral("W");
    if (slot == kUnknown) return QStringLiteral("?");
    return QString(QChar(u'0' + slot));
}

// The counter slot of a bill, as billingCounterKeyOf tells it, without making texts.
int counterSlotOf(const Bill &bill, const QString &billPrefix) {
    if (bill.counterId) {
        const QStringView id = QStringView(*bill.counterId).trimmed();
        if (!id.isEmpty())
            return id.size() == 1 && id[0] >= QLatin1Char('1') && id[0] <= QLatin1Char('9') ? id[0].unicode() - '0' : 1;
    }
    const QString marker = markerOfBillNumber(bill.billNumber, billPrefix);
    if (marker.isEmpty()) return 1;
    if (marker.size() == 2) return slotOfKey(QStringView(marker).mid(1));
    return slotOfKey(marker);
}

// Which columns a payment method fills; worked out once per method met.
enum class Column { cash, card, upi, credit, split, cod, pending, online, other, none };

Column columnOf(const QString &method) {
    if (method == QLatin1String("Cash")) return Column::cash;
    if (method == QLatin1String("Card")) return Column::card;
    if (method == QLatin1String("UPI")) return Column::upi;
    if (method == QLatin1String("Credit")) return Column::credit;
    if (method == QLatin1String("Split")) return Column::split;
    if (method == QLatin1String("COD")) return Column::cod;
    if (method == QLatin1String("Pending")) return Column::pending;
    if (OrderChannel::isSettlementMethod(method)) return Column::online;
    Bill probe;
    probe.paymentMethod = method;
    return probe.isCustomMethod() ? Column::other : Column::none;
}

// Station by menu item id, through the item's category.
QHash<QString, QString> stationsByItem(const std::vector<Category> &categories, const std::vector<MenuItem> &items) {
    QHash<QString, QString> byCategory;
    for (const Category &c : categories) byCategory.insert(c.id, stationOfCategory(c));
    QHash<QString, QString> byItem;
    for (const MenuItem &m : items) byItem.insert(m.id, byCategory.value(m.categoryId, kKitchen));
    return byItem;
}

}  // namespace

QString billingCounterKeyOf(const Bill &bill, const QString &billPrefix) {
    return keyOfSlot(counterSlotOf(bill, billPrefix));
}

QString billingCounterGroupKey(const QString &key, bool severalCounters) {
    return severalCounters && key == QLatin1String("W") ? QStringLiteral("1") : key;
}

QString billingCounterLabelOf(const QString &key) {
    if (key == QLatin1String("W")) return QStringLiteral("Windows Till");
    if (key == QLatin1String("?")) return QStringLiteral("Unknown");
    return QStringLiteral("Counter ") + key;
}

int billingCounterOrder(const QString &key) {
    if (key == QLatin1String("W")) return 10;
    if (key == QLatin1String("?")) return 11;
    bool whole = false;
    const int n = key.toInt(&whole);
    return whole ? n : 11;
}

BillingCounterReport billingCounterReportOf(const ReportBillList &live, const ReportBillList &voided,
                                            const RestaurantSettings &settings) {
    const bool several = settings.billingCounters >= 2;
    std::array<BillingCounterRow, kUnknown + 1> rows{};
    std::array<bool, kUnknown + 1> met{};
    bool folded = false;
    auto rowOf = [&](const Bill &bill) -> BillingCounterRow & {
        int slot = counterSlotOf(bill, settings.billPrefix);
        if (several && slot == kWindowsTill) {
            slot = 1;
            folded = true;
        }
        met[size_t(slot)] = true;
        return rows[size_t(slot)];
    };
    utils::TextMap<Column> columns;
    for (const auto &bill : live) {
        if (bill->isCancelled) continue;
        BillingCounterRow &row = rowOf(*bill);
        auto known = columns.find(bill->paymentMethod);
        if (known == columns.end()) known = columns.emplace(bill->paymentMethod, columnOf(bill->paymentMethod)).first;
        const Column column = known->second;
        if (column == Column::pending) {
            ++row.pendingCount;
            row.pendingTotal += bill->total;
            continue;
        }
        ++row.bills;
        row.sales += bill->total;
        row.discounts += bill->discountAmount;
        switch (column) {
            case Column::cash:
                row.cash += bill->total;
                break;
            case Column::card:
                row.card += bill->total;
                break;
            case Column::upi:
                row.upi += bill->total;
                break;
            case Column::credit:
                row.credit += bill->total;
                break;
            case Column::split:
                row.cash += bill->splitCash;
                row.card += bill->splitCard;
                row.credit += bill->splitCredit;
                break;
            case Column::cod:
                row.cod += bill->total;
                break;
            case Column::online:
                row.online += bill->total;
                break;
            case Column::other:
                row.other += bill->total;
                break;
            case Column::pending:
            case Column::none:
                break;
        }
    }
    for (const auto &bill : voided) {
        BillingCounterRow &row = rowOf(*bill);
        ++row.voidCount;
        row.voidTotal += bill->total;
    }
    BillingCounterReport report;
    for (int slot = 1; slot <= kUnknown; ++slot) {
        if (!met[size_t(slot)]) continue;
        BillingCounterRow row = rows[size_t(slot)];
        row.key = keyOfSlot(slot);
        row.label = billingCounterLabelOf(row.key);
        row.includesWindowsTill = folded && slot == 1;
        report.totalSales += row.sales;
        report.totalBills += row.bills;
        report.pendingTotal += row.pendingTotal;
        report.pendingCount += row.pendingCount;
        report.rows.push_back(std::move(row));
    }
    return report;
}

QString stationOfCategory(const Category &category) {
    const QString station = category.counter.value_or(QString()).trimmed().toUpper();
    return station.isEmpty() ? kKitchen : station;
}

CounterReport counterReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                              const std::vector<MenuItem> &items) {
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<CounterSales> rows;
    QHash<QString, size_t> rowOfStation;
    for (const MenuItemSales &item : sales) {
        if (!item.anySold) continue;
        const QString station = stations.value(item.menuItemId, kKitchen);
        auto found = rowOfStation.constFind(station);
        if (found == rowOfStation.constEnd()) {
            found = rowOfStation.insert(station, rows.size());
            rows.push_back({station, 0, 0});
        }
        CounterSales &row = rows[*found];
        row.revenue += item.sold.revenue;
        row.quantity += item.sold.qty;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CounterSales &a, const CounterSales &b) { return a.revenue > b.revenue; });
    CounterReport report;
    for (const CounterSales &row : rows) report.totalRevenue += row.revenue;
    report.rows = std::move(rows);
    return report;
}

std::vector<StockRow> stockReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                                    const std::vector<MenuItem> &items) {
    QHash<QString, int64_t> sold;
    for (const MenuItemSales &item : sales) sold.insert(item.menuItemId, item.sold.qty);
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<StockRow> rows;
    for (const MenuItem &m : items) {
        if (!m.stock) continue;
        rows.push_back({m.name, stations.value(m.id, kKitchen), *m.stock, sold.value(m.id, 0)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockRow &a, const StockRow &b) { return a.stock < b.stock; });
    return rows;
}

}  // namespace features::reports
