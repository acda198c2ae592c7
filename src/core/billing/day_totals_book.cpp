#include "core/billing/day_totals_book.h"

#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/dated_queries.h"

#include <algorithm>

namespace {

constexpr std::size_t kPeriodsKept = 4;

int64_t midnightMicros(const DateTime &at) {
    return dated_queries::midnightOf(at).microsecondsSinceEpoch();
}

DateTime dayAt(int64_t midnight) {
    return DateTime::fromMicrosecondsSinceEpoch(midnight).toLocal();
}

// The midnight of the calendar day after the one starting at `midnight`.
int64_t nextMidnight(int64_t midnight) {
    const DateTime day = dayAt(midnight);
    return DateTime::local(day.year(), day.month(), day.day() + 1).microsecondsSinceEpoch();
}

}  // namespace

DayTotalsBook &DayTotalsBook::of(box::TypedBox<Bill> &box) {
    static std::shared_ptr<DayTotalsBook> current;
    if (current && current->box_ == &box && current->revision_ == box.revision()) return *current;
    // A box not seen before, or a change that went unreported: nothing kept can be trusted.
    std::shared_ptr<DayTotalsBook> fresh(new DayTotalsBook(&box));
    fresh->revision_ = box.revision();
    box::followChanges(box, std::weak_ptr<DayTotalsBook>(fresh));
    current = std::move(fresh);
    return *current;
}

const DayTotalsBook::Day &DayTotalsBook::built(int64_t midnight) {
    Day &day = days_[midnight];
    if (day.totals) return day;
    const BillRepository::Bills bills = BillRepository().getByDateRange(dayAt(midnight), dayAt(midnight));
    day.totals = std::make_shared<const DayTotals>(DayTotals::of(bills));
    day.newestMicros = INT64_MIN;
    for (const auto &bill : bills) {
        dayOfBill_.insert(bill->id, midnight);
        day.newestMicros = std::max(day.newestMicros, bill->dateTime.microsecondsSinceEpoch());
    }
    return day;
}

std::shared_ptr<const DayTotals> DayTotalsBook::day(const DateTime &day) {
    return built(midnightMicros(day)).totals;
}

DayTotals DayTotalsBook::days(const DateTime &from, const DateTime &to) {
    const int64_t first = midnightMicros(from);
    const int64_t last = midnightMicros(to);
    for (auto it = periods_.begin(); it != periods_.end(); ++it) {
        if (it->first != first || it->last != last) continue;
        std::rotate(it, it + 1, periods_.end());
        return periods_.back().totals;
    }
    std::vector<int64_t> midnights;
    for (int64_t m = first; m <= last; m = nextMidnight(m)) midnights.push_back(m);
    Period period{first, last, INT64_MIN, {}};
    for (auto m = midnights.rbegin(); m != midnights.rend(); ++m) {
        const Day &day = built(*m);
        if (day.totals->bills() == 0) continue;
        if (period.newestDay == INT64_MIN) period.newestDay = *m;
        period.totals.addLater(*day.totals);
    }
    if (periods_.size() == kPeriodsKept) periods_.erase(periods_.begin());
    periods_.push_back(std::move(period));
    return periods_.back().totals;
}

void DayTotalsBook::stale(int64_t midnight) {
    auto it = days_.find(midnight);
    if (it != days_.end()) it->second.totals.reset();
    std::erase_if(periods_, [midnight](const Period &p) { return midnight >= p.first && midnight <= p.last; });
}

void DayTotalsBook::put(const box::Key &key, const std::shared_ptr<Bill> &bill) {
    const int64_t midnight = midnightMicros(bill->dateTime);
    const auto known = dayOfBill_.constFind(key.text());
    if (known != dayOfBill_.constEnd()) {
        // A bill counted before (voided, restored, edited, moved): its day is built again.
        stale(*known);
        stale(midnight);
        dayOfBill_.erase(known);
        return;
    }
    if (bill->isCancelled) return;
    auto it = days_.find(midnight);
    if (it == days_.end() || !it->second.totals) {
        // Not built yet, or built again anyway: only the periods over it are out of date.
        stale(midnight);
        return;
    }
    Day &day = it->second;
    const int64_t micros = bill->dateTime.microsecondsSinceEpoch();
    if (micros <= day.newestMicros) {
        // Older than a bill of its day: its lines would come between theirs.
        stale(midnight);
        return;
    }
    // The newest bill of its day: the walk meets it first.
    DayTotals mine;
    mine.add(*bill);
    auto ahead = [&](const DayTotals &rest) {
        DayTotals sum = mine;
        sum.addLater(rest);
        return sum;
    };
    day.totals = std::make_shared<const DayTotals>(ahead(*day.totals));
    day.newestMicros = micros;
    dayOfBill_.insert(key.text(), midnight);
    std::erase_if(periods_, [&](Period &p) {
        if (midnight < p.first || midnight > p.last) return false;
        if (midnight < p.newestDay) return true;
        p.totals = ahead(p.totals);
        p.newestDay = midnight;
        return false;
    });
}

void DayTotalsBook::remove(const box::Key &key) {
    const auto known = dayOfBill_.constFind(key.text());
    if (known == dayOfBill_.constEnd()) return;
    stale(*known);
    dayOfBill_.erase(known);
}

void DayTotalsBook::clear() {
    days_.clear();
    dayOfBill_.clear();
    periods_.clear();
}
