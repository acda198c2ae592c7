#pragma once

#include "core/utils/date_time.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Shared rules of the back-office queries over records stamped with a local date-time.
namespace dated_queries {

// Local midnight of the calendar day that `at` names (its own year, month and day), as the bill
// queries take it, so that bills, expenses and stock of one day agree.
inline DateTime midnightOf(const DateTime &at) {
    return DateTime::local(at.year(), at.month(), at.day());
}

// The days from `first`'s calendar day to `last`'s: local midnight of the first day (inclusive)
// to 24 hours after local midnight of the last day (exclusive).
struct DayWindow {
    DateTime start;
    DateTime end;

    static DayWindow of(const DateTime &first, const DateTime &last) {
        return DayWindow{midnightOf(first), midnightOf(last).addSeconds(86'400)};
    }
    static DayWindow of(const DateTime &day) { return of(day, day); }

    bool contains(const DateTime &at) const { return !at.isBefore(start) && at.isBefore(end); }
};

// The records by the time `stampOf` gives, later first (equal times in no set order).
template <typename T, typename StampOf>
std::vector<std::shared_ptr<T>> newestFirst(std::vector<std::shared_ptr<T>> records, StampOf stampOf) {
    std::sort(records.begin(), records.end(), [&](const std::shared_ptr<T> &a, const std::shared_ptr<T> &b) {
        return stampOf(*a).isAfter(stampOf(*b));
    });
    return records;
}

// Keeps the records whose time lies inside the window, newest first.
template <typename T, typename StampOf>
std::vector<std::shared_ptr<T>> newestFirstWithin(std::vector<std::shared_ptr<T>> records, const DayWindow &window,
                                                  StampOf stampOf) {
    std::erase_if(records, [&](const std::shared_ptr<T> &r) { return !window.contains(stampOf(*r)); });
    return newestFirst(std::move(records), stampOf);
}

// Sums per category, the categories in the order they first occur, taken exactly as stored.
using CategoryTotals = std::vector<std::pair<QString, double>>;

template <typename Range, typename CategoryOf, typename AmountOf>
CategoryTotals sumByCategory(const Range &records, CategoryOf categoryOf, AmountOf amountOf) {
    CategoryTotals totals;
    for (const auto &record : records) {
        const QString &category = categoryOf(*record);
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto &t) { return t.first == category; });
        if (it == totals.end()) {
            totals.emplace_back(category, 0.0);
            it = std::prev(totals.end());
        }
        it->second += amountOf(*record);
    }
    return totals;
}

}  // namespace dated_queries
