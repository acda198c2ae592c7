/*
 * Keeps the runs sorted inside and against one another, and never empty, so a binary search over
 * their last items finds the run an item belongs to. assign rebuilds every run; insert and erase
 * then change one run and split or drop it where needed.
 */
#include "core/database/repositories/bill_time_line.h"

#include <algorithm>

namespace {

constexpr std::size_t kRun = 512;

bool before(const BillTimeLine::Item &a, const BillTimeLine::Item &b) {
    if (a.micros != b.micros) return a.micros < b.micros;
    return *a.key < *b.key;
}

}  // namespace

void BillTimeLine::assign(std::vector<Item> items) {
    std::sort(items.begin(), items.end(), before);
    runs_.clear();
    runs_.reserve(items.size() / kRun + 1);
    for (std::size_t at = 0; at < items.size(); at += kRun) {
        const auto end = items.begin() + std::ptrdiff_t(std::min(items.size(), at + kRun));
        runs_.emplace_back(std::make_move_iterator(items.begin() + std::ptrdiff_t(at)), std::make_move_iterator(end));
    }
}

void BillTimeLine::insert(Item item) {
    if (runs_.empty()) {
        runs_.push_back({});
        runs_.back().push_back(std::move(item));
        return;
    }
    // The first run whose last item comes after the new one, else the last run.
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [&](const std::vector<Item> &r) { return before(r.back(), item); });
    if (run == runs_.end()) --run;
    const auto at = std::upper_bound(run->begin(), run->end(), item, before);
    run->insert(at, std::move(item));
    // At 1024 items the run keeps its first 512 and the rest become a new run right after it,
    // which keeps the runs in order.
    if (run->size() >= 2 * kRun) {
        std::vector<Item> upper(std::make_move_iterator(run->begin() + std::ptrdiff_t(kRun)),
                                std::make_move_iterator(run->end()));
        run->resize(kRun);
        runs_.insert(run + 1, std::move(upper));
    }
}

void BillTimeLine::erase(int64_t micros, const box::Key &key) {
    const Item probe{micros, &key};
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [&](const std::vector<Item> &r) { return before(r.back(), probe); });
    if (run == runs_.end()) return;
    auto it = std::lower_bound(run->begin(), run->end(), probe, before);
    // The search gives the first item not before the probe, which may be another bill, so time and
    // key must both match.
    if (it == run->end() || it->micros != micros || !(*it->key == key)) return;
    run->erase(it);
    // An emptied run must go, since the searches call back() on every run.
    if (run->empty()) runs_.erase(run);
}
