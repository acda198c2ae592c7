#include "core/database/repositories/bill_index.h"

#include <algorithm>

namespace {

BillIndex &instance() {
    static BillIndex index;
    return index;
}

int64_t microsOf(const Bill &bill) {
    return bill.dateTime.microsecondsSinceEpoch();
}

bool earlier(const BillIndex::Timed &a, int64_t micros) {
    return a.micros < micros;
}
bool earlierThan(int64_t micros, const BillIndex::Timed &a) {
    return micros < a.micros;
}

}  // namespace

const BillIndex &BillIndex::of(box::TypedBox<Bill> &box) {
    BillIndex &index = instance();
    if (index.box_ != &box || index.revision_ != box.revision()) index.rebuild(box);
    return index;
}

void BillIndex::notePut(box::TypedBox<Bill> &box, uint64_t revisionBefore, const box::Key &key, const BillPtr &bill) {
    BillIndex &index = instance();
    if (index.box_ != &box || index.revision_ != revisionBefore) return;
    // A write that failed left the box as it was (and its revision with it): so stays the index.
    if (box.revision() == revisionBefore) return;
    index.apply(key, bill);
    index.revision_ = box.revision();
}

std::span<const BillIndex::Timed> BillIndex::between(int64_t fromMicros, int64_t toMicros) const {
    if (toMicros <= fromMicros) return {};
    const auto first = std::lower_bound(byTime_.begin(), byTime_.end(), fromMicros, earlier);
    const auto last = std::lower_bound(first, byTime_.end(), toMicros, earlier);
    return {first, last};
}

void BillIndex::rebuild(const box::TypedBox<Bill> &box) {
    const std::vector<box::Key> keys = box.keys();
    std::vector<BillPtr> bills = box.values();
    byKey_.clear();
    byTime_.clear();
    voided_.clear();
    byKey_.reserve(bills.size());
    byTime_.reserve(bills.size());
    for (std::size_t i = 0; i < bills.size(); ++i) {
        const int64_t micros = microsOf(*bills[i]);
        byKey_.push_back(Keyed{keys[i], bills[i], micros});
        byTime_.push_back(Timed{micros, bills[i]});
        if (bills[i]->isCancelled) voided_.push_back(bills[i]);
    }
    // Equal times keep the key order.
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [](const Timed &a, const Timed &b) { return a.micros < b.micros; });
    box_ = &box;
    revision_ = box.revision();
}

void BillIndex::apply(const box::Key &key, const BillPtr &bill) {
    const int64_t micros = microsOf(*bill);
    auto at = std::lower_bound(byKey_.begin(), byKey_.end(), key,
                               [](const Keyed &entry, const box::Key &k) { return entry.key < k; });
    if (at != byKey_.end() && at->key == key) {
        dropTimed(at->micros, at->bill.get());
        dropVoided(at->bill.get());
        at->bill = bill;
        at->micros = micros;
    } else {
        byKey_.insert(at, Keyed{key, bill, micros});
    }
    byTime_.insert(std::upper_bound(byTime_.begin(), byTime_.end(), micros, earlierThan), Timed{micros, bill});
    if (bill->isCancelled) voided_.push_back(bill);
}

void BillIndex::dropTimed(int64_t micros, const Bill *bill) {
    for (auto it = std::lower_bound(byTime_.begin(), byTime_.end(), micros, earlier);
         it != byTime_.end() && it->micros == micros; ++it) {
        if (it->bill.get() == bill) {
            byTime_.erase(it);
            return;
        }
    }
}

void BillIndex::dropVoided(const Bill *bill) {
    auto it = std::find_if(voided_.begin(), voided_.end(), [bill](const BillPtr &v) { return v.get() == bill; });
    if (it != voided_.end()) voided_.erase(it);
}
