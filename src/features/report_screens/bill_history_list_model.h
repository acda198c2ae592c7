#pragma once

// The bill history of the report period: newest first, a page at a time, voided bills in
// their place.

#include "models/bill.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

class RegionConfig;

namespace features::report_screens {

inline constexpr int64_t kBillsFirstPage = 20;
inline constexpr int64_t kBillsPerLoad = 50;

struct BillHistoryRow {
    QString number;
    QString detail;  // "5 Mar · 7:42 PM · Dining · Cash"
    QString total;
    bool voided = false;
    bool operator==(const BillHistoryRow &) const = default;
};
BillHistoryRow billHistoryRow(const Bill &bill, const RegionConfig &region);

// What follows the rows: the load-more button's text, or the all-shown note, or nothing.
struct BillHistoryFooter {
    QString loadMore;
    QString allShown;
    bool operator==(const BillHistoryFooter &) const = default;
};
BillHistoryFooter billHistoryFooter(int64_t bills, int64_t shown);

class BillHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { numberRole = Qt::UserRole + 1, detailRole, totalRole, voidedRole };
    explicit BillHistoryListModel(QObject *parent = nullptr);

    // The shown part of `bills`; rows already shown keep their place, so only what changed is
    // announced.
    void setBills(std::vector<std::shared_ptr<Bill>> bills, int64_t shown, const RegionConfig &region);
    std::shared_ptr<Bill> billAt(int row) const;
    const BillHistoryFooter &footer() const { return footer_; }
    int64_t billCount() const { return int64_t(all_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<std::shared_ptr<Bill>> all_;
    std::vector<BillHistoryRow> rows_;
    BillHistoryFooter footer_;
};

}  // namespace features::report_screens
