#pragma once

// The stored bills grouped by loyalty key, so one receipt's card reads only its customer's bills.
// Built once per bills box and region, then kept in step with every change the box reports.

#include "core/database/box/box.h"
#include "core/region/region_config.h"
#include "models/bill.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace features::loyalty {

class BillsByLoyaltyKey {
public:
    using BillPtr = std::shared_ptr<Bill>;
    using Bills = std::vector<BillPtr>;

    // The groups of `box` as it is now, keyed with `region`'s rules.
    static const BillsByLoyaltyKey &of(box::TypedBox<Bill> &box, const RegionConfig &region);

    // The bills whose loyalty phone gives `key` when they were put, in no order.
    const Bills &billsOf(const QString &key) const;
    const QHash<QString, Bills> &groups() const { return groups_; }

    // The box's changes, applied in place (box::followChanges calls these).
    void put(const box::Key &key, const BillPtr &bill);
    void remove(const box::Key &key);
    void clear();
    void followed(uint64_t revision) { revision_ = revision; }

private:
    BillsByLoyaltyKey(const box::TypedBox<Bill> *box, const RegionConfig *region) : box_(box), region_(region) {}
    void rebuild(const box::TypedBox<Bill> &box);

    const box::TypedBox<Bill> *box_;
    const RegionConfig *region_;
    uint64_t revision_ = 0;
    QHash<QString, Bills> groups_;
    std::map<box::Key, std::pair<QString, Bill *>> filed_;  // box key -> its group and bill
};

}  // namespace features::loyalty
