#pragma once

#include "core/database/box/box_key.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Stored bills (their keys) in order of time (bills of one instant in key order), in sorted runs of a few
// hundred: built whole by one sort, then an insert or erase moves at most one run, and a window
// of time is found by two binary searches and read from contiguous memory.
class BillTimeLine {
public:
    struct Item {
        int64_t micros;
        const box::Key *key;  // the bill's key, kept by the index that owns the line
    };

    // All items at once, in any order.
    void assign(std::vector<Item> items);
    void clear() { runs_.clear(); }
    void insert(Item item);
    // The item of this time and key, if there is one.
    void erase(int64_t micros, const box::Key &key);
    // The key of each bill with micros at or after `fromMicros` and before `toMicros`, oldest first.
    template <typename Visit>
    void forEachBetween(int64_t fromMicros, int64_t toMicros, Visit visit) const {
        if (toMicros <= fromMicros) return;
        auto run = std::partition_point(runs_.begin(), runs_.end(),
                                        [&](const std::vector<Item> &r) { return r.back().micros < fromMicros; });
        for (; run != runs_.end(); ++run) {
            auto it = std::partition_point(run->begin(), run->end(),
                                           [&](const Item &i) { return i.micros < fromMicros; });
            for (; it != run->end(); ++it) {
                if (it->micros >= toMicros) return;
                visit(*it->key);
            }
        }
    }

private:
    std::vector<std::vector<Item>> runs_;
};
