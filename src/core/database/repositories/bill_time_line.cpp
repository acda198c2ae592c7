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
        runs_.emplace_back(items.begin() + std::ptrdiff_t(at), end);
    }
}

void BillTimeLine::insert(const Item &item) {
    if (runs_.empty()) {
        runs_.push_back({item});
        return;
    }
    // The first run whose last item comes after the new one, else the last run.
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [&](const std::vector<Item> &r) { return before(r.back(), item); });
    if (run == runs_.end()) --run;
    run->insert(std::upper_bound(run->begin(), run->end(), item, before), item);
    if (run->size() >= 2 * kRun) {
        std::vector<Item> upper(run->begin() + std::ptrdiff_t(kRun), run->end());
        run->resize(kRun);
        runs_.insert(run + 1, std::move(upper));
    }
}

void BillTimeLine::erase(const Item &item) {
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [&](const std::vector<Item> &r) { return before(r.back(), item); });
    if (run == runs_.end()) return;
    auto it = std::lower_bound(run->begin(), run->end(), item, before);
    if (it == run->end() || it->bill != item.bill) return;
    run->erase(it);
    if (run->empty()) runs_.erase(run);
}

void BillTimeLine::forEachBetween(int64_t fromMicros, int64_t toMicros,
                                  const std::function<void(const void *)> &visit) const {
    if (toMicros <= fromMicros) return;
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [&](const std::vector<Item> &r) { return r.back().micros < fromMicros; });
    for (; run != runs_.end(); ++run) {
        auto it = std::partition_point(run->begin(), run->end(), [&](const Item &i) { return i.micros < fromMicros; });
        for (; it != run->end(); ++it) {
            if (it->micros >= toMicros) return;
            visit(it->bill);
        }
    }
}
