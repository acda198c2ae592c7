#pragma once

#include "core/database/box/box.h"
#include "models/bill.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The stored bills in the box's key order and in order of time, kept next to the bills box so
// that a day or a month is found by a binary search instead of a walk over every bill.
// The repository's own writes update it in place (`notePut`); any other change of the box (a
// restore, the live bill sync, a clear) shows in the box's revision and the index is built
// again on the next read. UI thread only, like the box.
class BillIndex {
public:
    using BillPtr = std::shared_ptr<Bill>;

    struct Keyed {
        box::Key key;
        BillPtr bill;
        int64_t micros;  // the bill's dateTime when it was indexed
    };
    struct Timed {
        int64_t micros;
        BillPtr bill;
    };

    // The index of the box as it is now.
    static const BillIndex &of(box::TypedBox<Bill> &box);
    // After the repository stored `bill` under `key`: applied in place when the index was up to
    // date at `revisionBefore` (read just before the put), else left for the next rebuild; a put
    // that failed (the box kept its revision) changes nothing.
    static void notePut(box::TypedBox<Bill> &box, uint64_t revisionBefore, const box::Key &key, const BillPtr &bill);

    // Every bill in the box's iteration order.
    const std::vector<Keyed> &inKeyOrder() const { return byKey_; }
    // The bills with a dateTime at or after `fromMicros` and before `toMicros`, oldest first.
    std::span<const Timed> between(int64_t fromMicros, int64_t toMicros) const;
    // The voided bills, in no particular order.
    const std::vector<BillPtr> &voided() const { return voided_; }

private:
    void rebuild(const box::TypedBox<Bill> &box);
    void apply(const box::Key &key, const BillPtr &bill);
    void dropTimed(int64_t micros, const Bill *bill);
    void dropVoided(const Bill *bill);

    const void *box_ = nullptr;
    uint64_t revision_ = 0;
    std::vector<Keyed> byKey_;
    std::vector<Timed> byTime_;
    std::vector<BillPtr> voided_;
};
