#include "core/billing/day_totals_book.h"

#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/dated_queries.h"
#include "core/utils/log.h"
#include "models/restaurant_settings.h"

#include <algorithm>

namespace {

constexpr std::size_t kPeriodsKept = 4;
// A file with more records than this beyond one a day is written whole again at the next start.
constexpr std::size_t kSpareRecords = 256;
constexpr int64_t kSecond = 1'000'000;  // µs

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

// The day's last second as a report window takes it: its bills come after this µs.
int64_t lastSecondOf(int64_t midnight) {
    return nextMidnight(midnight) - kSecond;
}

}  // namespace

std::shared_ptr<DayTotalsBook> &DayTotalsBook::current() {
    static std::shared_ptr<DayTotalsBook> book;
    return book;
}

DayTotalsBook &DayTotalsBook::of(box::TypedBox<Bill> &box) {
    std::shared_ptr<DayTotalsBook> &book = current();
    if (book && book->box_ == &box && book->revision_ == box.revision()) return *book;
    // A box not seen before, or a change that went unreported: nothing kept can be trusted but
    // a file naming the box as it is now.
    book.reset();  // its file's writes land before the new book reads the file
    std::shared_ptr<DayTotalsBook> fresh(new DayTotalsBook(&box));
    fresh->revision_ = box.revision();
    fresh->counterPrefix_ = RestaurantSettings().billPrefix;
    fresh->openFile();
    box::followChanges(box, std::weak_ptr<DayTotalsBook>(fresh));
    box.addSettledListener([follower = std::weak_ptr<DayTotalsBook>(fresh)] {
        if (const std::shared_ptr<DayTotalsBook> self = follower.lock()) self->settled();
    });
    book = std::move(fresh);
    return *book;
}

void DayTotalsBook::close() {
    current().reset();
}

void DayTotalsBook::waitForFile() {
    if (writer_) writer_->waitForWrites();
}

void DayTotalsBook::openFile() {
    const QString boxPath = box_->file().boxPath();
    if (boxPath.isEmpty()) return;
    const QString path = day_totals_file::pathFor(boxPath);
    const uint64_t length = box_->file().writePosition();
    const uint32_t digest = box_->contentDigest();
    std::optional<day_totals_file::Contents> contents = day_totals_file::read(path);
    writer_ = std::make_unique<BillIndexWriter>(path);
    if (contents && contents->boxLength == length && contents->boxDigest == digest) {
        filed_ = std::move(contents->days);
        // The prefix the days were filed under, until the settings say otherwise.
        if (!filed_.empty()) counterPrefix_ = filed_.begin()->second.counterPrefix;
        if (contents->records <= filed_.size() + kSpareRecords) return;
        // Written whole again from the bytes as filed, on the writer's thread.
        std::vector<std::pair<int64_t, day_totals_file::FiledDay>> days(filed_.begin(), filed_.end());
        writer_->replace([days = std::move(days), length, digest] {
            QByteArray out = day_totals_file::header();
            for (const auto &[midnight, day] : days) day_totals_file::appendFiled(out, midnight, day);
            day_totals_file::appendCover(out, length, digest);
            return out;
        });
        return;
    }
    if (contents) logLine(QStringLiteral("[DayTotals] %1 names another box: the days are added up again").arg(path));
    writer_->replace([length, digest] {
        QByteArray out = day_totals_file::header();
        day_totals_file::appendCover(out, length, digest);
        return out;
    });
}

// Takes a filed day's totals; false when there are none or they do not read.
bool DayTotalsBook::fromFile(int64_t midnight, Day &day) {
    auto it = filed_.find(midnight);
    if (it == filed_.end()) return false;
    if (it->second.counterPrefix != counterPrefix_) {
        // Its counters were told apart under another prefix: the day is built again.
        if (filedKeysTaken_) filed_.erase(it);
        return false;
    }
    try {
        day.totals = std::make_shared<const DayTotals>(day_totals_file::totalsOf(it->second));
        day.lastSecond = std::make_shared<const DayTotals>(day_totals_file::lastSecondOf(it->second));
        // A year of days holds a key a bill: they are read when a change or a screen needs them.
        day.keys.clear();
        day.filedKeys = it->second.keys;
        day.newestMicros = it->second.newestMicros;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DayTotals] a filed day does not read, its bills are added up again: %1")
                    .arg(QString::fromUtf8(e.what())));
        day = Day{};
        filed_.erase(it);
        return false;
    }
    if (filedKeysTaken_) filed_.erase(it);
    return true;
}

bool DayTotalsBook::readKeys(int64_t midnight) {
    Day &day = days_[midnight];
    if (day.filedKeys.isEmpty()) return true;
    day_totals_file::FiledDay filed;
    filed.keys = std::exchange(day.filedKeys, QByteArray());
    try {
        day.keys = day_totals_file::keysOf(filed);
        return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DayTotals] a filed day's keys do not read, its bills are added up again: %1")
                    .arg(QString::fromUtf8(e.what())));
        filed_.erase(midnight);
        day = Day{};
        built(midnight);
        return false;
    }
}

void DayTotalsBook::takeFiledKeys() {
    if (filedKeysTaken_) return;
    filedKeysTaken_ = true;
    for (auto it = filed_.begin(); it != filed_.end();) {
        QStringList keys;
        try {
            keys = day_totals_file::keysOf(it->second);
        } catch (const std::exception &) {
            // Its bills are not known: the day is built again from them.
            auto built = days_.find(it->first);
            if (built != days_.end()) built->second.totals.reset();
            it = filed_.erase(it);
            continue;
        }
        for (const QString &key : keys) dayOfBill_.insert(key, it->first);
        // A day already asked for keeps nothing filed.
        const auto built = days_.find(it->first);
        if (built != days_.end() && built->second.totals) {
            it = filed_.erase(it);
        } else {
            ++it;
        }
    }
}

void DayTotalsBook::markUnfiled(int64_t midnight) {
    if (std::find(unfiled_.begin(), unfiled_.end(), midnight) == unfiled_.end()) unfiled_.push_back(midnight);
}

void DayTotalsBook::flush(bool withDays) {
    if (!writer_) {
        unfiled_.clear();
        unwritten_.clear();
        return;
    }
    for (int64_t midnight : withDays ? unfiled_ : std::vector<int64_t>{}) {
        auto it = days_.find(midnight);
        if (it == days_.end() || !it->second.totals) continue;
        readKeys(midnight);
        day_totals_file::appendDay(unwritten_, midnight, it->second.newestMicros, it->second.keys,
                                   *it->second.totals, *it->second.lastSecond);
    }
    if (withDays) unfiled_.clear();
    day_totals_file::appendCover(unwritten_, box_->file().writePosition(), box_->contentDigest());
    writer_->append(std::move(unwritten_));
    unwritten_ = QByteArray();
}

void DayTotalsBook::settled() {
    // A write files only what went stale: the days it changed are filed at the next question.
    flush(false);
}

const DayTotalsBook::Day &DayTotalsBook::built(int64_t midnight) {
    Day &day = days_[midnight];
    if (day.totals || fromFile(midnight, day)) return day;
    const BillRepository repository;
    const BillRepository::Bills bills = repository.getByDateRange(dayAt(midnight), dayAt(midnight));
    const BillRepository::Bills voided = repository.getCancelled(dayAt(midnight), dayAt(midnight));
    day.totals = std::make_shared<const DayTotals>(DayTotals::of(bills, voided, counterPrefix_));
    const int64_t lastSecond = lastSecondOf(midnight);
    const auto lateOf = [lastSecond](const BillRepository::Bills &all) {
        BillRepository::Bills late;
        for (const auto &bill : all)
            if (bill->dateTime.microsecondsSinceEpoch() > lastSecond) late.push_back(bill);
        return late;
    };
    day.lastSecond = std::make_shared<const DayTotals>(DayTotals::of(lateOf(bills), lateOf(voided), counterPrefix_));
    day.newestMicros = INT64_MIN;
    day.keys.clear();
    day.filedKeys.clear();
    day.keys.reserve(qsizetype(bills.size() + voided.size()));
    for (const auto &bill : bills) day.newestMicros = std::max(day.newestMicros, bill->dateTime.microsecondsSinceEpoch());
    for (const auto *list : {&bills, &voided})
        for (const auto &bill : *list) {
            dayOfBill_.insert(bill->id, midnight);
            day.keys.push_back(bill->id);
        }
    markUnfiled(midnight);
    return day;
}

std::shared_ptr<const DayTotals> DayTotalsBook::lastSecond(const DateTime &day) {
    std::shared_ptr<const DayTotals> totals = built(midnightMicros(day)).lastSecond;
    if (!unfiled_.empty()) flush(true);
    return totals;
}

std::shared_ptr<const DayTotals> DayTotalsBook::day(const DateTime &day) {
    std::shared_ptr<const DayTotals> totals = built(midnightMicros(day)).totals;
    if (!unfiled_.empty()) flush(true);
    return totals;
}

DayTotalsBook::DayBills DayTotalsBook::billsOn(const DateTime &day) {
    const Day &built = this->built(midnightMicros(day));
    readKeys(midnightMicros(day));
    DayBills bills{built.keys, built.newestMicros};
    if (!unfiled_.empty()) flush(true);
    return bills;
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
    if (!unfiled_.empty()) flush(true);
    return periods_.back().totals;
}

void DayTotalsBook::setCounterPrefix(const QString &prefix) {
    if (prefix == counterPrefix_) return;
    counterPrefix_ = prefix;
    for (auto &[midnight, day] : days_)
        if (day.totals && day.totals->counterPrefix() != prefix) stale(midnight);
    periods_.clear();
}

void DayTotalsBook::stale(int64_t midnight) {
    auto it = days_.find(midnight);
    const bool wasFiled = filed_.erase(midnight) > 0;
    const bool known = wasFiled || (it != days_.end() && it->second.totals);
    if (it != days_.end()) {
        it->second.totals.reset();
        it->second.lastSecond.reset();
        it->second.keys.clear();
        it->second.filedKeys.clear();
    }
    if (known && writer_) day_totals_file::appendStale(unwritten_, midnight);
    std::erase_if(periods_, [midnight](const Period &p) { return midnight >= p.first && midnight <= p.last; });
}

void DayTotalsBook::put(const box::Key &key, const std::shared_ptr<Bill> &bill) {
    takeFiledKeys();
    const int64_t midnight = midnightMicros(bill->dateTime);
    const auto known = dayOfBill_.constFind(key.text());
    if (known != dayOfBill_.constEnd()) {
        // A bill counted before (voided, restored, edited, moved): its day is built again.
        stale(*known);
        stale(midnight);
        dayOfBill_.erase(known);
        return;
    }
    if (bill->isCancelled) {
        // A voided bill new to its day: the day's voids are counted again.
        stale(midnight);
        return;
    }
    if (filed_.count(midnight)) built(midnight);  // a filed day takes the bill as a built one does
    auto it = days_.find(midnight);
    if (it == days_.end() || !it->second.totals) {
        // Not built yet, or built again anyway: only the periods over it are out of date.
        stale(midnight);
        return;
    }
    if (!readKeys(midnight)) return;  // added up again, with this bill
    Day &day = it->second;
    const int64_t micros = bill->dateTime.microsecondsSinceEpoch();
    if (micros <= day.newestMicros) {
        // Older than a bill of its day: its lines would come between theirs.
        stale(midnight);
        return;
    }
    // The newest bill of its day: the walk meets it first.
    const DayTotals mine = DayTotals::of({bill}, {}, counterPrefix_);
    auto ahead = [&](const DayTotals &rest) {
        DayTotals sum = mine;
        sum.addLater(rest);
        return sum;
    };
    day.totals = std::make_shared<const DayTotals>(ahead(*day.totals));
    if (micros > lastSecondOf(midnight)) day.lastSecond = std::make_shared<const DayTotals>(ahead(*day.lastSecond));
    day.newestMicros = micros;
    day.keys.push_back(key.text());
    dayOfBill_.insert(key.text(), midnight);
    // The file's word for the day is out of date until the next question files it.
    if (writer_) day_totals_file::appendStale(unwritten_, midnight);
    markUnfiled(midnight);
    std::erase_if(periods_, [&](Period &p) {
        if (midnight < p.first || midnight > p.last) return false;
        if (midnight < p.newestDay) return true;
        p.totals = ahead(p.totals);
        p.newestDay = midnight;
        return false;
    });
}

void DayTotalsBook::remove(const box::Key &key) {
    takeFiledKeys();
    const auto known = dayOfBill_.constFind(key.text());
    if (known == dayOfBill_.constEnd()) return;
    stale(*known);
    dayOfBill_.erase(known);
}

void DayTotalsBook::clear() {
    days_.clear();
    dayOfBill_.clear();
    periods_.clear();
    filed_.clear();
    unfiled_.clear();
    if (writer_) day_totals_file::appendClear(unwritten_);
}
