#pragma once

#include "core/database/box/box_key.h"

#include <cstdint>
#include <functional>
#include <vector>

// Stored bills in order of time (bills of one instant in key order), in sorted runs of a few
// hundred: built whole by one sort, then an insert or erase moves at most one run, and a window
// of time is found by two binary searches.
class BillTimeLine {
public:
    struct Item {
        int64_t micros;
        const box::Key *key;
        const void *bill;  // what the owner files under this time and key
    };

    void assign(std::vector<Item> items);
    void clear() { runs_.clear(); }
    void insert(const Item &item);
    void erase(const Item &item);
    // Each item with micros at or after `fromMicros` and before `toMicros`, oldest first.
    void forEachBetween(int64_t fromMicros, int64_t toMicros, const std::function<void(const void *)> &visit) const;

private:
    std::vector<std::vector<Item>> runs_;
};
