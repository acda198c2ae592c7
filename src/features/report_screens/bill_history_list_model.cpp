/*
 * Turns the report period's bills into display rows for a Qt list view, together with the footer
 * text below them. setBills is the one way in: it reuses the rows whose bills still match, writes
 * the others, and then announces added rows or a full reset. The rows and their sources run in
 * step with the front of the bill list, which is how a row number leads back to its bill.
 */
#include "features/report_screens/bill_history_list_model.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"

#include <algorithm>

namespace features::report_screens {

BillHistoryRow billHistoryRow(const Bill &bill, const RegionConfig &region) {
    QString detail = ticket_dates::format(bill.dateTime.toLocal(), QStringLiteral("d MMM · h:mm AP")) +
                     QStringLiteral(" · ") + bill.orderType;
    if (!bill.paymentMethod.isEmpty()) detail += QStringLiteral(" · ") + bill.paymentMethod;
    return {bill.billNumber, detail, region.money(bill.total), bill.isCancelled};
}

BillHistoryFooter billHistoryFooter(int64_t bills, int64_t shown) {
    // Of 75 bills with 20 shown, the button says 55 more; with 75 shown, the note says all 75 are.
    // A list of 12 fits the first page and gets neither.
    if (shown < bills) return {QStringLiteral("Load more  (%1 more)").arg(bills - shown), {}};
    if (bills > kBillsFirstPage) return {{}, QStringLiteral("All %1 bills shown").arg(bills)};
    return {};
}

BillHistoryListModel::BillHistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

// Compares the fields billHistoryRow reads. A field added to the row has to be added here and to
// RowSource too, or a changed bill would keep its old row.
bool BillHistoryListModel::RowSource::writes(const Bill &bill) const {
    return bill.dateTime.microsecondsSinceEpoch() == micros && bill.total == total && bill.isCancelled == voided &&
           bill.billNumber == number && bill.orderType == orderType && bill.paymentMethod == paymentMethod;
}

void BillHistoryListModel::setBills(std::vector<std::shared_ptr<Bill>> bills, int64_t shown,
                                    const RegionConfig &region) {
    // The count asked for may pass the end: 70 of 55 bills gives 55 rows.
    const size_t count = size_t(std::clamp<int64_t>(shown, 0, int64_t(bills.size())));
    // A row is written again only when its bill shows something else: "Load more" writes the
    // new rows alone, however many are shown.
    const bool sameRegion = region_ == &region;
    std::vector<BillHistoryRow> rows;
    std::vector<RowSource> sources;
    rows.reserve(count);
    sources.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Bill &bill = *bills[i];
        if (sameRegion && i < sources_.size() && sources_[i].writes(bill)) {
            rows.push_back(rows_[i]);
            sources.push_back(sources_[i]);
            continue;
        }
        rows.push_back(billHistoryRow(bill, region));
        sources.push_back({bill.billNumber, bill.dateTime.microsecondsSinceEpoch(), bill.orderType, bill.paymentMethod,
                           bill.total, bill.isCancelled});
    }
    region_ = &region;
    sources_ = std::move(sources);
    footer_ = billHistoryFooter(int64_t(bills.size()), shown);
    all_ = std::move(bills);
    // Load more appends; anything else that changes the rows resets them.
    const bool appended = rows.size() >= rows_.size() && std::equal(rows_.begin(), rows_.end(), rows.begin());
    if (appended) {
        if (rows.size() > rows_.size()) {
            beginInsertRows({}, int(rows_.size()), int(rows.size()) - 1);
            rows_ = std::move(rows);
            endInsertRows();
        }
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::shared_ptr<Bill> BillHistoryListModel::billAt(int row) const {
    // Bounded by the rows shown, not by the bills held.
    if (row < 0 || size_t(row) >= rows_.size()) return nullptr;
    return all_[size_t(row)];
}

int BillHistoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant BillHistoryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const BillHistoryRow &row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case numberRole: return row.number;
    case detailRole: return row.detail;
    case totalRole: return row.total;
    case voidedRole: return row.voided;
    default: return {};
    }
}

}  // namespace features::report_screens
