#pragma once

// The totals of the live bills of each calendar day (local midnight to the next), and of its
// voided ones what the counters and the staff report of them, kept in step with the bills box: a day's totals are built from its bills when first asked for, and from
// then on follow every save, void and restore. A bill new to its day and newer than its bills
// adds itself to the day (and to the periods last added up that end on it); any other change
// to a day's bills leaves its totals stale, to be built again at the next question. The days
// are kept in a file beside the box (day_totals_file.h) so a restart finds them added up: each
// change marks its day stale there, each question files the days it built, and each write of
// the box closes with a cover naming the box after it. UI thread only, like the box.

#include "core/billing/day_totals.h"
#include "core/billing/day_totals_file.h"
#include "core/database/box/box.h"
#include "core/database/repositories/bill_index_file.h"
#include "core/utils/date_time.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class DayTotalsBook {
public:
    // The book of `box`, following its changes from now on.
    static DayTotalsBook &of(box::TypedBox<Bill> &box);

    // The totals of the live bills of `day`'s calendar day.
    std::shared_ptr<const DayTotals> day(const DateTime &day);
    // The totals of the live bills after the start of the last second of `day`'s calendar day
    // (a report window takes the second before its first midnight).
    std::shared_ptr<const DayTotals> lastSecond(const DateTime &day);
    // The totals of the live bills of the days from `from`'s to `to`'s, added newest day first.
    DayTotals days(const DateTime &from, const DateTime &to);
    // The keys of the live and voided bills of `day`'s calendar day (a screen reads a part of a
    // day from them without the bill index), and the time of its newest live bill.
    struct DayBills {
        QStringList keys;
        int64_t newestMicros = INT64_MIN;
    };
    DayBills billsOn(const DateTime &day);
    // The bill prefix the counters are told apart under (the restaurant's setting); days added
    // up under another are added up again when next asked for. At a start, the file's.
    void setCounterPrefix(const QString &prefix);
    const QString &counterPrefix() const { return counterPrefix_; }

    // The box's changes (box::followChanges calls these).
    void put(const box::Key &key, const std::shared_ptr<Bill> &bill);
    void remove(const box::Key &key);
    void clear();
    void followed(uint64_t revision) { revision_ = revision; }
    // Each write of the box done (its settled listener).
    void settled();

    // Where the book stands at a restart (for tests and benchmarks): the days taken from the
    // file, and the file written so far.
    std::size_t daysFiled() const { return filed_.size(); }
    void waitForFile();
    // Forgets the book of the box it follows (the next `of` reads the file again).
    static void close();

private:
    struct Day {
        std::shared_ptr<const DayTotals> totals;  // none: stale
        std::shared_ptr<const DayTotals> lastSecond;  // of its bills in its last second
        int64_t newestMicros = INT64_MIN;         // the newest bill's time
        QStringList keys;                         // its live and voided bills
        QByteArray filedKeys;  // or, for a day taken from the file, its keys as filed, read when first needed
    };
    // A period last added up, kept to take a new bill by adding it.
    struct Period {
        int64_t first = 0, last = 0;  // days' midnights
        int64_t newestDay = INT64_MIN;  // the newest day with bills
        DayTotals totals;
    };

    explicit DayTotalsBook(const box::TypedBox<Bill> *box) : box_(box) {}
    static std::shared_ptr<DayTotalsBook> &current();
    // Takes the file's days when it names the box as it is now; otherwise starts it anew.
    void openFile();
    const Day &built(int64_t midnight);
    bool fromFile(int64_t midnight, Day &day);
    // Reads the day's keys from their filed bytes at the first need; false when they do not
    // read and the day was added up again from its bills.
    bool readKeys(int64_t midnight);
    void stale(int64_t midnight);
    // The keys of the filed days' bills, taken before the first change is followed.
    void takeFiledKeys();
    // Closes what was written since with a cover of the box; `withDays`: files the days built
    // since first.
    void flush(bool withDays);
    void markUnfiled(int64_t midnight);

    const box::TypedBox<Bill> *box_;
    uint64_t revision_ = 0;
    QString counterPrefix_;
    std::unordered_map<int64_t, Day> days_;  // by local midnight in µs
    QHash<QString, int64_t> dayOfBill_;      // the live bills of the days built, by key
    std::vector<Period> periods_;            // the latest last
    std::unordered_map<int64_t, day_totals_file::FiledDay> filed_;  // from the file, not yet asked for
    bool filedKeysTaken_ = false;
    std::vector<int64_t> unfiled_;  // days built since the last flush
    QByteArray unwritten_;          // records since the last cover
    std::unique_ptr<BillIndexWriter> writer_;  // none: a box without a file
};
