/*
 * Turns saved customers and stored bills into report rows, and rows into filtered lists, counts,
 * CSV and display text. `customerRows` first totals the bills under a region-aware phone key, then
 * lays the saved customers over those totals, adds the numbers known only from bills and sorts the
 * result. The other functions work on finished rows or on bills directly. Nothing here keeps
 * state, so the same input gives the same output.
 */
#include "features/customers/customer_report_model.h"

#include "core/region/phone_number.h"
#include "core/utils/number_format.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace features::customers {

namespace {

using cashier::CustomerRepository;

// Running totals of the bills that share one phone key.
struct Aggregate {
    int64_t count = 0;
    DateTime last;
    double spend = 0;
};

// The locale is fixed, so month names and AM/PM do not change with the device's language.
QString english(const DateTime &at, const QString &format) {
    const QDateTime local(QDate(at.year(), at.month(), at.day()), QTime(at.hour(), at.minute(), at.second()));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, format);
}

// Inside double quotes, quotes doubled; a leading formula sign defused when asked.
QString quoted(const QString &text, bool defuse) {
    QString body = text;
    body.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The sign is looked for in the original text, and the apostrophe lands inside the quotes:
    // =1+1 becomes "'=1+1".
    if (defuse && !text.isEmpty() && QStringLiteral("=+-@").contains(text.front())) body.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + body + QLatin1Char('"');
}

}  // namespace

std::vector<CustomerRow> customerRows(const std::vector<cashier::SavedCustomer> &saved,
                                      const std::vector<std::shared_ptr<Bill>> &bills, const RegionConfig &region) {
    QHash<QString, Aggregate> byKey;
    // A `QHash` has no dependable order, so the keys are also listed as first seen; rows that tie
    // in the sort then keep a stable order.
    QStringList billKeys;
    for (const std::shared_ptr<Bill> &bill : bills) {
        if (!bill || bill->isCancelled) continue;
        const QString phone = bill->customerPhone.value_or(QString()).trimmed();
        if (phone.isEmpty()) continue;
        if (!CustomerRepository::isMobileKey(CustomerRepository::keyOf(phone))) continue;
        // A name before `::` is looked up only among namespaces and types, so the local `phone`
        // does not hide the namespace.
        const QString key = phone::keyOf(phone, region);
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            // Starts at a count of zero because the shared lines below add this bill too.
            found = byKey.insert(key, Aggregate{0, bill->dateTime, 0});
            billKeys.append(key);
        }
        found->count += 1;
        found->spend += bill->total;
        if (found->last.isBefore(bill->dateTime)) found->last = bill->dateTime;
    }

    QHash<QString, qsizetype> rowOf;
    std::vector<CustomerRow> rows;
    for (const cashier::SavedCustomer &c : saved) {
        const QString key = phone::keyOf(c.phone, region);
        if (key.isEmpty()) continue;
        CustomerRow row;
        row.name = c.name;
        row.mobile = c.phone;
        row.address = c.address;
        const auto agg = byKey.constFind(key);
        // Bills on the device outrank the saved count. A customer saved with 5 orders but having 2
        // bills here shows 2; with no bills the row shows 5, a spend of 0 and `updatedAt` as the
        // last order.
        row.orders = agg != byKey.cend() ? agg->count : c.orderCount;
        row.spend = agg != byKey.cend() ? agg->spend : 0;
        row.lastOrder = agg != byKey.cend() ? std::optional<DateTime>(agg->last) : c.updatedAt;
        // A repeated key overwrites the earlier row in place, so one phone never gives two rows.
        if (const auto at = rowOf.constFind(key); at != rowOf.cend()) {
            rows[size_t(*at)] = row;
        } else {
            rowOf.insert(key, qsizetype(rows.size()));
            rows.push_back(row);
        }
    }
    for (const QString &key : billKeys) {
        if (rowOf.contains(key)) continue;
        const Aggregate &agg = byKey[key];
        rows.push_back(CustomerRow{QString(), phone::shownKey(key, region), QString(), agg.count, agg.spend, agg.last});
    }
    // Higher spend comes first, then the later order; at equal spend a row with a date precedes
    // one without.
    std::stable_sort(rows.begin(), rows.end(), [](const CustomerRow &a, const CustomerRow &b) {
        if (a.spend != b.spend) return a.spend > b.spend;
        if (a.lastOrder && b.lastOrder) return b.lastOrder->isBefore(*a.lastOrder);
        return a.lastOrder.has_value() && !b.lastOrder.has_value();
    });
    return rows;
}

std::vector<CustomerRow> visibleCustomers(const std::vector<CustomerRow> &rows, CustomerSegment segment,
                                          const QString &query) {
    const QString q = query.trimmed().toLower();
    std::vector<CustomerRow> shown;
    for (const CustomerRow &row : rows) {
        // Two orders is the dividing line, so a saved customer with none counts as fresh.
        // `segmentCounts` must use the same limit, or the chips would disagree with the lists.
        if (segment == CustomerSegment::fresh && row.orders >= 2) continue;
        if (segment == CustomerSegment::repeated && row.orders < 2) continue;
        if (!q.isEmpty() && !row.name.toLower().contains(q) && !row.mobile.contains(q)) continue;
        shown.push_back(row);
    }
    return shown;
}

SegmentCounts segmentCounts(const std::vector<CustomerRow> &rows) {
    SegmentCounts counts;
    counts.all = int(rows.size());
    for (const CustomerRow &row : rows) (row.orders < 2 ? counts.fresh : counts.repeated) += 1;
    return counts;
}

QString customersCsv(const std::vector<CustomerRow> &rows) {
    QString csv = QStringLiteral("Name,Mobile,Address,Orders,Total Spend,Last Order\n");
    for (const CustomerRow &row : rows) {
        const QString last = row.lastOrder ? english(*row.lastOrder, QStringLiteral("yyyy-MM-dd")) : QString();
        // The mobile is quoted but not defused, so "+91 9876543210" keeps its plus without an
        // apostrophe.
        csv += quoted(row.name, true) + QLatin1Char(',') + quoted(row.mobile, false) + QLatin1Char(',') +
               quoted(row.address, true) + QLatin1Char(',') + QString::number(row.orders) + QLatin1Char(',') +
               fmt::fixed(row.spend, 2) + QLatin1Char(',') + last + QLatin1Char('\n');
    }
    return csv;
}

QString ordersText(const CustomerRow &row) {
    QString text = QStringLiteral("%1 order%2").arg(row.orders).arg(row.orders == 1 ? QString() : QStringLiteral("s"));
    if (row.lastOrder) text += QStringLiteral(" · ") + english(*row.lastOrder, QStringLiteral("d MMM"));
    return text;
}

QString customerBadge(const CustomerRow &row) {
    const QString name = row.name.trimmed();
    return name.isEmpty() ? QStringLiteral("#") : name.left(1).toUpper();
}

CustomerBills billsOfCustomer(const QString &mobile, const std::vector<std::shared_ptr<Bill>> &bills,
                              const RegionConfig &region) {
    const QString key = phone::keyOf(mobile, region);
    CustomerBills found;
    for (const std::shared_ptr<Bill> &bill : bills) {
        if (!bill || bill->isCancelled) continue;
        const QString phone = bill->customerPhone.value_or(QString()).trimmed();
        // Both sides are reduced to the region's key, so differently written forms of one number
        // meet.
        if (phone.isEmpty() || phone::keyOf(phone, region) != key) continue;
        found.bills.push_back(bill);
        found.spend += bill->total;
    }
    // The swapped comparison puts the latest bill first; bills of the same moment keep their
    // incoming order.
    std::stable_sort(found.bills.begin(), found.bills.end(),
                     [](const auto &a, const auto &b) { return b->dateTime.isBefore(a->dateTime); });
    return found;
}

QString billTimeText(const DateTime &at) { return english(at, QStringLiteral("d MMM yyyy, h:mm AP")); }

QString billLineText(const Bill &bill) {
    // Counts the bill's lines, not quantities: one line reads "1 item", none "0 items".
    const qsizetype n = qsizetype(bill.items.size());
    return QStringLiteral("%1 item%2 · ").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")) + bill.paymentDisplay();
}

}  // namespace features::customers
