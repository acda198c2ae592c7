/*
 * Keeps one shared index from loyalty key to bills. of() returns it while box, region and revision
 * still match, and otherwise builds a new one and subscribes it to the box's changes. groups_
 * holds the bills, while filed_ remembers under which group each box key was put, so that remove()
 * can find it again.
 */
#include "features/loyalty/bills_by_loyalty_key.h"

#include "features/loyalty/loyalty_key.h"

#include <algorithm>

namespace features::loyalty {

namespace {

std::shared_ptr<BillsByLoyaltyKey> &current() {
    static std::shared_ptr<BillsByLoyaltyKey> groups;
    return groups;
}

}  // namespace

const BillsByLoyaltyKey &BillsByLoyaltyKey::of(box::TypedBox<Bill> &box, const RegionConfig &region) {
    std::shared_ptr<BillsByLoyaltyKey> &groups = current();
    // Box and region are compared by address, not by content. followed() moves revision_ along
    // with the box, so changes already applied do not force a rebuild.
    if (groups && groups->box_ == &box && groups->region_ == &region && groups->revision_ == box.revision())
        return *groups;
    std::shared_ptr<BillsByLoyaltyKey> fresh(new BillsByLoyaltyKey(&box, &region));
    fresh->rebuild(box);
    box::followChanges(box, std::weak_ptr<BillsByLoyaltyKey>(fresh));
    groups = std::move(fresh);
    return *groups;
}

const BillsByLoyaltyKey::Bills &BillsByLoyaltyKey::billsOf(const QString &key) const {
    // Static, so the reference returned for an unknown key stays valid.
    static const Bills none;
    auto it = groups_.constFind(key);
    return it == groups_.constEnd() ? none : *it;
}

void BillsByLoyaltyKey::rebuild(const box::TypedBox<Bill> &box) {
    clear();
    const std::vector<box::Key> keys = box.keys();
    const std::vector<BillPtr> bills = box.values();
    for (std::size_t i = 0; i < bills.size(); ++i) put(keys[i], bills[i]);
    revision_ = box.revision();
}

void BillsByLoyaltyKey::clear() {
    groups_.clear();
    filed_.clear();
}

void BillsByLoyaltyKey::put(const box::Key &key, const BillPtr &bill) {
    // Takes out the earlier entry first: an overwritten bill may now belong to another group or to
    // none, and emplace() below would not replace it.
    remove(key);
    if (!bill || !bill->loyaltyPhone || bill->loyaltyPhone->isEmpty()) return;
    const QString loyaltyKey = loyaltyKeyOf(bill->loyaltyPhone, *region_);
    if (loyaltyKey.isEmpty()) return;
    groups_[loyaltyKey].push_back(bill);
    filed_.emplace(key, std::make_pair(loyaltyKey, bill.get()));
}

void BillsByLoyaltyKey::remove(const box::Key &key) {
    auto it = filed_.find(key);
    if (it == filed_.end()) return;
    // Uses the group recorded at put() time, because the bill's phone may have changed since.
    auto group = groups_.find(it->second.first);
    if (group != groups_.end()) {
        Bills &bills = *group;
        Bill *const filed = it->second.second;
        bills.erase(std::remove_if(bills.begin(), bills.end(), [filed](const BillPtr &b) { return b.get() == filed; }),
                    bills.end());
        if (bills.empty()) groups_.erase(group);
    }
    filed_.erase(it);
}

}  // namespace features::loyalty
