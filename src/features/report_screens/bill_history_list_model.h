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
    // What a shown row was written from: a bill that still holds these keeps its row.
    struct RowSource {
        QString number;
        int64_t micros = 0;
        QString orderType;
        QString paymentMethod;
        double total = 0;
        bool voided = false;
        bool writes(const Bill &bill) const;
    };
    std::vector<std::shared_ptr<Bill>> all_;
    std::vector<BillHistoryRow> rows_;
    std::vector<RowSource> sources_;
    const RegionConfig *region_ = nullptr;
    BillHistoryFooter footer_;
};

}  // namespace features::report_screens
