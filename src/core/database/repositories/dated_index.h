#pragma once

// The records of a box by time, kept in step with the box: a day's records are found in the
// index instead of by copying and sorting every stored record. Built whole when first asked for
// a box (and again when a change went unreported), then followed change by change through
// box::followChanges. It keeps the stored records' pointers, never copies; a record changed in
// memory is filed anew at its next put. UI thread only, like the box.

#include "core/database/box/box.h"
#include "core/database/repositories/dated_queries.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

template <typename T, const DateTime &(*StampOf)(const T &)>
class DatedIndex {
public:
    using Ptr = std::shared_ptr<T>;

    // The index of `box` as it is now.
    static const DatedIndex &of(box::TypedBox<T> &box) {
        static std::shared_ptr<DatedIndex> current;
        if (current && current->box_ == &box && current->revision_ == box.revision()) return *current;
        std::shared_ptr<DatedIndex> fresh(new DatedIndex(&box));
        const std::vector<box::Key> keys = box.keys();
        const std::vector<Ptr> values = box.values();
        for (std::size_t i = 0; i < values.size(); ++i) fresh->put(keys[i], values[i]);
        fresh->revision_ = box.revision();
        box::followChanges(box, std::weak_ptr<DatedIndex>(fresh));
        current = std::move(fresh);
        return *current;
    }

    // The records stamped inside the window, newest first (equal times in key order, last first).
    std::vector<Ptr> newestFirstWithin(const dated_queries::DayWindow &window) const {
        std::vector<Ptr> out;
        auto it = byTime_.lower_bound(window.end.microsecondsSinceEpoch());
        const auto first = byTime_.lower_bound(window.start.microsecondsSinceEpoch());
        while (it != first) {
            --it;
            out.push_back(entries_.find(it->second)->second.second);
        }
        return out;
    }

    // The box's changes, applied in place (box::followChanges calls these).
    void put(const box::Key &key, const Ptr &value) {
        remove(key);
        const int64_t micros = StampOf(*value).microsecondsSinceEpoch();
        entries_.emplace(key, std::make_pair(micros, value));
        byTime_.emplace(micros, key);
    }
    void remove(const box::Key &key) {
        const auto it = entries_.find(key);
        if (it == entries_.end()) return;
        byTime_.erase(Filed{it->second.first, key});
        entries_.erase(it);
    }
    void clear() {
        entries_.clear();
        byTime_.clear();
    }
    void followed(uint64_t revision) { revision_ = revision; }

private:
    explicit DatedIndex(const box::TypedBox<T> *box) : box_(box) {}

    using Filed = std::pair<int64_t, box::Key>;  // (stamp in µs, key)
    // Orders by time then key; a bare time finds the first record at or after it.
    struct ByTime {
        using is_transparent = void;
        bool operator()(const Filed &a, const Filed &b) const { return a < b; }
        bool operator()(const Filed &a, int64_t micros) const { return a.first < micros; }
        bool operator()(int64_t micros, const Filed &b) const { return micros < b.first; }
    };

    const box::TypedBox<T> *box_;
    uint64_t revision_ = 0;
    std::map<box::Key, std::pair<int64_t, Ptr>> entries_;
    std::set<Filed, ByTime> byTime_;
};
