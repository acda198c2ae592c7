/*
 * Turns a day's totals into the bytes of its record and back, and replays a file of such records
 * into the days it still holds. The append functions add records to a byte array the caller keeps,
 * and a cover closes a write. Reading goes in two steps: read leaves each day's keys and totals as
 * raw bytes, and keysOf, totalsOf and lastSecondOf decode them when called. The bytes carry no
 * field names, so a put and its reader must go through the same fields in the same order.
 */
#include "core/billing/day_totals_file.h"

#include "core/database/box/record_file.h"
#include "core/utils/log.h"


#include <bit>
#include <vector>

// The bytes of one day's totals. A friend of the tallies: what they keep to look rows up again
// (the names' maps, the methods met, the best sellers' row hints) is rebuilt, not filed.
struct DayTotalsCodec {
    static void putU64(QByteArray &out, uint64_t v) { box::record_file::putU64(out, v); }
    static void putI64(QByteArray &out, int64_t v) { putU64(out, uint64_t(v)); }
    // Files the exact bits, so a sum read back equals the one added up. The readers take it with
    // ByteReader's f64, which has to agree with putU64 on the byte order.
    static void putF64(QByteArray &out, double v) { putU64(out, std::bit_cast<uint64_t>(v)); }
    static uint64_t u64(box::ByteReader &in) { return box::record_file::readU64(in); }
    static int64_t i64(box::ByteReader &in) { return int64_t(u64(in)); }
    static std::size_t count(box::ByteReader &in) {
        const uint32_t n = in.u32();
        // An entry takes at least one byte, so a larger count cannot be true. Throwing here keeps
        // a damaged count, say 4,000,000,000 with 200 bytes left, from reaching a reserve.
        if (n > in.remaining()) throw box::ReadError("a count past the record's end");
        return n;
    }

    static void put(QByteArray &out, const bill_stats::LineFigures &f) {
        putI64(out, f.qty);
        putF64(out, f.revenue);
    }
    static bill_stats::LineFigures lineFigures(box::ByteReader &in) {
        bill_stats::LineFigures f;
        f.qty = i64(in);
        f.revenue = in.f64();
        return f;
    }
    static void put(QByteArray &out, const KeyedAmounts<double> &amounts) {
        box::putU32(out, uint32_t(amounts.entries.size()));
        for (const auto &[key, amount] : amounts.entries) {
            box::putText(out, key);
            putF64(out, amount);
        }
    }
    static KeyedAmounts<double> amounts(box::ByteReader &in) {
        KeyedAmounts<double> out;
        const std::size_t n = count(in);
        out.entries.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Read in a statement of its own: C++ does not fix the order in which a call's
            // arguments are evaluated, so two reads inside emplace_back could swap the key's bytes
            // with the amount's.
            QString key = box::readText(in);
            out.entries.emplace_back(std::move(key), in.f64());
        }
        return out;
    }
    static void put(QByteArray &out, const bill_stats::PaymentTally::Part &p) {
        putF64(out, p.amount);
        putI64(out, p.bills);
    }
    static bill_stats::PaymentTally::Part part(box::ByteReader &in) {
        bill_stats::PaymentTally::Part p;
        p.amount = in.f64();
        p.bills = i64(in);
        return p;
    }

    static void put(QByteArray &out, const bill_stats::PaymentTally &t) {
        // The order of this list is the layout: the list in the reader below must name the same
        // parts in the same order, or cash would come back as another method's amount.
        for (const auto *p : {&t.cash_, &t.upi_, &t.card_, &t.credit_, &t.pending_, &t.partnerAll_}) put(out, *p);
        put(out, t.partners_);
        put(out, t.custom_);
    }
    static void read(box::ByteReader &in, bill_stats::PaymentTally &t) {
        for (auto *p : {&t.cash_, &t.upi_, &t.card_, &t.credit_, &t.pending_, &t.partnerAll_}) *p = part(in);
        t.partners_ = amounts(in);
        t.custom_ = amounts(in);
    }

    static void put(QByteArray &out, const bill_stats::TopItemsTally &t) {
        box::putU32(out, uint32_t(t.rows_.size()));
        for (std::size_t i = 0; i < t.rows_.size(); ++i) {
            const bill_stats::ItemSales &row = t.rows_[i];
            // keys_ and rows_ run in parallel, so the key of row i is filed with it; at_ is left
            // out because the reader can rebuild it from the row positions.
            box::putText(out, t.keys_[i]);
            box::putText(out, row.name);
            putI64(out, row.qty);
            putF64(out, row.revenue);
            putF64(out, row.price);
            out.append(char(row.isVeg ? 1 : 0));
            putI64(out, row.orders);
        }
    }
    static void read(box::ByteReader &in, bill_stats::TopItemsTally &t) {
        const std::size_t n = count(in);
        for (std::size_t i = 0; i < n; ++i) {
            QString key = box::readText(in);
            bill_stats::ItemSales row;
            row.name = box::readText(in);
            row.qty = i64(in);
            row.revenue = in.f64();
            row.price = in.f64();
            row.isVeg = in.u8() != 0;
            row.orders = i64(in);
            // The size before the push is the index the row is about to get: the third row is
            // entered as 2. The key is copied here and moved only afterwards. A repeated key would
            // leave a row that at_ cannot reach, so it throws.
            if (!t.at_.emplace(key, t.rows_.size()).second) throw box::ReadError("a best seller filed twice");
            t.keys_.push_back(std::move(key));
            t.rows_.push_back(std::move(row));
        }
    }

    static void put(QByteArray &out, const PartnerSales &p) {
        box::putText(out, p.channel);
        putI64(out, p.orders);
        putI64(out, p.grossFils);
        putI64(out, p.frozenCommissionFils);
        box::putU32(out, uint32_t(p.unfrozenGross.size()));
        for (const auto &[gross, bills] : p.unfrozenGross) {
            putI64(out, gross);
            putI64(out, bills);
        }
    }
    static PartnerSales partner(box::ByteReader &in) {
        PartnerSales p;
        p.channel = box::readText(in);
        p.orders = i64(in);
        p.grossFils = i64(in);
        p.frozenCommissionFils = i64(in);
        const std::size_t n = count(in);
        for (std::size_t i = 0; i < n; ++i) {
            // The gross needs its own statement. In an assignment the right side is evaluated
            // first, so reading it inside the subscript would take the bill count for the gross.
            const int64_t gross = i64(in);
            p.unfrozenGross[gross] = i64(in);
        }
        return p;
    }

    static void put(QByteArray &out, const counter_takings::Takings &c) {
        out.append(char(c.met ? 1 : 0));
        // Counts go first as integers, then the amounts as doubles; the pointer lists in takings
        // repeat both orders, so a new field has to be added at the same place in each.
        for (int64_t v : {c.bills, c.pendingCount, c.voidCount}) putI64(out, v);
        for (double v : {c.sales, c.discounts, c.cash, c.card, c.upi, c.credit, c.cod, c.online, c.other, c.pendingTotal,
                         c.voidTotal})
            putF64(out, v);
    }
    static counter_takings::Takings takings(box::ByteReader &in) {
        counter_takings::Takings c;
        c.met = in.u8() != 0;
        for (int64_t *v : {&c.bills, &c.pendingCount, &c.voidCount}) *v = i64(in);
        for (double *v : {&c.sales, &c.discounts, &c.cash, &c.card, &c.upi, &c.credit, &c.cod, &c.online, &c.other,
                          &c.pendingTotal, &c.voidTotal})
            *v = in.f64();
        return c;
    }
    static void put(QByteArray &out, const StaffTally &t) {
        box::putU32(out, uint32_t(t.rows_.size()));
        for (const StaffTally::Row &r : t.rows_) {
            const StaffTakings &s = r.takings;
            box::putText(out, s.name);
            for (int64_t v : {s.bills, s.voids, r.latestVoidMicros}) putI64(out, v);
            for (double v : {s.sales, s.discounts, s.voidAmount, s.cash, s.card, s.upi, s.credit}) putF64(out, v);
        }
        // rang_ holds row indexes in an order of its own, so it is filed as a list. The rows' rang
        // flags are not filed, since the reader sets them from this list.
        box::putU32(out, uint32_t(t.rang_.size()));
        for (std::size_t i : t.rang_) box::putU32(out, uint32_t(i));
    }
    static void read(box::ByteReader &in, StaffTally &t) {
        const std::size_t n = count(in);
        for (std::size_t i = 0; i < n; ++i) {
            StaffTally::Row r;
            StaffTakings &s = r.takings;
            s.name = box::readText(in);
            for (int64_t *v : {&s.bills, &s.voids, &r.latestVoidMicros}) *v = i64(in);
            for (double *v : {&s.sales, &s.discounts, &s.voidAmount, &s.cash, &s.card, &s.upi, &s.credit}) *v = in.f64();
            if (!t.at_.emplace(s.name, t.rows_.size()).second) throw box::ReadError("a staff member filed twice");
            t.rows_.push_back(std::move(r));
        }
        const std::size_t rang = count(in);
        for (std::size_t i = 0; i < rang; ++i) {
            const uint32_t row = in.u32();
            // The bound is tested before the row is touched. With three rows, an index of 3
            // throws, and so does a second 1, because the first one has already set that row's
            // flag.
            if (row >= t.rows_.size() || t.rows_[row].rang) throw box::ReadError("a staff row out of place");
            t.rows_[row].rang = true;
            t.rang_.push_back(row);
        }
    }

    // The counter prefix is not among these bytes: the record holds it once for both of the day's
    // totals, and totalsIn puts it back after decoding.
    static void put(QByteArray &out, const DayTotals &t) {
        putI64(out, t.bills_);
        const OrderTypeSales &s = t.sales_;
        for (double v : {s.totalSales, s.totalTax, s.totalDiscount, s.diningSales, s.parcelSales, s.deliverySales,
                         s.pickupSales})
            putF64(out, v);
        for (int64_t v : {s.diningOrders, s.parcelOrders, s.deliveryOrders, s.pickupOrders}) putI64(out, v);
        put(out, t.payments_);
        put(out, t.vegNonVeg_.veg);
        put(out, t.vegNonVeg_.nonVeg);
        put(out, t.items_);
        box::putU32(out, uint32_t(t.byMenuItem_.size()));
        for (const MenuItemSales &item : t.byMenuItem_) {
            box::putText(out, item.menuItemId);
            put(out, item.all);
            put(out, item.sold);
            out.append(char(item.anySold ? 1 : 0));
        }
        box::putU32(out, uint32_t(t.partners_.size()));
        for (const PartnerSales &p : t.partners_) put(out, p);
        put(out, t.cardBrands_);
        for (double v : t.hourly_) putF64(out, v);
        for (int64_t v : t.hourlyCounts_) putI64(out, v);
        // Slot 0 is not filed and comes back as a new DayTotals has it. The number of slots and
        // hours is not written either, so resizing one of these arrays changes the layout and
        // needs a new kVersion.
        for (std::size_t slot = 1; slot < t.counters_.size(); ++slot) put(out, t.counters_[slot]);
        put(out, t.staff_);
        putI64(out, t.unassigned_);
        putI64(out, t.voided_);
    }
    static DayTotals totals(box::ByteReader &in) {
        DayTotals t;
        t.bills_ = i64(in);
        OrderTypeSales &s = t.sales_;
        for (double *v : {&s.totalSales, &s.totalTax, &s.totalDiscount, &s.diningSales, &s.parcelSales,
                          &s.deliverySales, &s.pickupSales})
            *v = in.f64();
        for (int64_t *v : {&s.diningOrders, &s.parcelOrders, &s.deliveryOrders, &s.pickupOrders}) *v = i64(in);
        read(in, t.payments_);
        t.vegNonVeg_.veg = lineFigures(in);
        t.vegNonVeg_.nonVeg = lineFigures(in);
        read(in, t.items_);
        const std::size_t items = count(in);
        for (std::size_t i = 0; i < items; ++i) {
            MenuItemSales item;
            item.menuItemId = box::readText(in);
            item.all = lineFigures(in);
            item.sold = lineFigures(in);
            item.anySold = in.u8() != 0;
            // Menu items are found again by id through this map, rebuilt with the index each row
            // is about to take; a second row under one id would be unreachable.
            if (!t.menuItemAt_.emplace(item.menuItemId, t.byMenuItem_.size()).second) {
                throw box::ReadError("a menu item filed twice");
            }
            t.byMenuItem_.push_back(std::move(item));
            // One hint for each menu item, at the same index as in byMenuItem_. The best sellers'
            // rows are not filed as hints, so each starts as not known.
            t.topRowOf_.push_back(bill_stats::TopItemsTally::kNoRow);
        }
        const std::size_t partners = count(in);
        for (std::size_t i = 0; i < partners; ++i) t.partners_.push_back(partner(in));
        t.cardBrands_ = amounts(in);
        for (double &v : t.hourly_) v = in.f64();
        for (int64_t &v : t.hourlyCounts_) v = i64(in);
        for (std::size_t slot = 1; slot < t.counters_.size(); ++slot) t.counters_[slot] = takings(in);
        read(in, t.staff_);
        t.unassigned_ = i64(in);
        t.voided_ = i64(in);
        return t;
    }
    static void setCounterPrefix(DayTotals &t, const QString &prefix) { t.counterPrefix_ = prefix; }
};

namespace day_totals_file {

namespace {

constexpr char kMark[4] = {'Z', 'B', 'D', 'T'};

// These numbers are written into the files, so giving one another meaning would make files of the
// same kVersion read wrongly.
enum Kind : uint8_t { dayKind = 1, staleKind = 2, clearKind = 3, coverKind = 4 };

// The body takes no arguments: it appends the payload to the same array through its own capture,
// so it must be given the `out` that is passed here.
template <typename Body>
void appendRecord(QByteArray &out, Kind kind, Body body) {
    box::record_file::append(out, kind, body);
}

// The rest of a part: its length, then its bytes.
QByteArray lengthed(box::ByteReader &in) {
    const uint32_t size = in.u32();
    // The QByteArray constructor copies the bytes, so a part stays valid after the reader's buffer
    // is gone. The size is read first because take needs it.
    return QByteArray(in.take(size), qsizetype(size));
}

void putLengthed(QByteArray &out, const QByteArray &part) {
    box::putU32(out, uint32_t(part.size()));
    out.append(part);
}

}  // namespace

QString pathFor(const QString &boxPath) {
    return box::record_file::besideBox(boxPath, QStringLiteral(".daytotals"));
}

// Uses the same mark and version that read asks for, so a new kVersion applies to writing and
// reading together.
QByteArray header() {
    return box::record_file::header(kMark, kVersion);
}

void appendDay(QByteArray &out, int64_t midnight, int64_t newestMicros, const QStringList &keys,
               const DayTotals &totals, const DayTotals &lastSecond) {
    appendRecord(out, dayKind, [&] {
        DayTotalsCodec::putI64(out, midnight);
        DayTotalsCodec::putI64(out, newestMicros);
        box::putText(out, totals.counterPrefix());
        // Each part is built apart first, because its length goes before its bytes. That length is
        // what lets read lift a part out whole without decoding it. The array is cleared between
        // parts, or the next would begin with the last one's bytes.
        QByteArray part;
        box::putU32(part, uint32_t(keys.size()));
        for (const QString &key : keys) box::putText(part, key);
        putLengthed(out, part);
        part.clear();
        DayTotalsCodec::put(part, totals);
        putLengthed(out, part);
        part.clear();
        DayTotalsCodec::put(part, lastSecond);
        putLengthed(out, part);
    });
}

void appendFiled(QByteArray &out, int64_t midnight, const FiledDay &day) {
    // Must lay the record out as appendDay does. The parts are copied as they were read, with no
    // decoding, so a day nobody asked for can be filed again cheaply.
    appendRecord(out, dayKind, [&] {
        DayTotalsCodec::putI64(out, midnight);
        DayTotalsCodec::putI64(out, day.newestMicros);
        box::putText(out, day.counterPrefix);
        putLengthed(out, day.keys);
        putLengthed(out, day.totals);
        putLengthed(out, day.lastSecond);
    });
}

void appendStale(QByteArray &out, int64_t midnight) {
    // Holds the midnight alone. On replay it drops what was filed for that day earlier, and a day
    // record after it brings the day back.
    appendRecord(out, staleKind, [&] { DayTotalsCodec::putI64(out, midnight); });
}

void appendClear(QByteArray &out) {
    appendRecord(out, clearKind, [] {});
}

void appendCover(QByteArray &out, uint64_t boxLength, uint32_t boxDigest) {
    box::record_file::appendCover(out, coverKind, boxLength, boxDigest);
}

QStringList keysOf(const FiledDay &day) {
    box::ByteReader in(day.keys.constData(), std::size_t(day.keys.size()));
    const std::size_t n = DayTotalsCodec::count(in);
    QStringList keys;
    keys.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i) keys.push_back(box::readText(in));
    // Bytes left over mean the part is not what the count says: a count of 2 before three keys
    // would otherwise lose the third silently.
    if (in.remaining() != 0) throw box::ReadError("bytes after a day's keys");
    return keys;
}

namespace {

DayTotals totalsIn(const QByteArray &part, const QString &counterPrefix) {
    box::ByteReader in(part.constData(), std::size_t(part.size()));
    // The reader covers this one part, so a decode that goes wrong cannot run on into the day's
    // next part.
    DayTotals totals = DayTotalsCodec::totals(in);
    if (in.remaining() != 0) throw box::ReadError("bytes after a day's totals");
    DayTotalsCodec::setCounterPrefix(totals, counterPrefix);
    return totals;
}

}  // namespace

DayTotals totalsOf(const FiledDay &day) {
    return totalsIn(day.totals, day.counterPrefix);
}

DayTotals lastSecondOf(const FiledDay &day) {
    return totalsIn(day.lastSecond, day.counterPrefix);
}

// Gathers the days across the writes and hands them out only with a cover, whose length and digest
// the caller needs to tell whether the box is still the same.
std::optional<Contents> read(const QString &path) {
    struct Change {
        Kind kind;
        int64_t midnight = 0;
        FiledDay day;
    };
    std::unordered_map<int64_t, FiledDay> days;
    std::optional<Contents> covered;
    const bool readable = box::record_file::forEachWrite<Change>(
        path, kMark, kVersion, QStringLiteral("DayTotals"), coverKind, covered,
        [](uint8_t kind, box::ByteReader &in) {
            // Kind has a fixed underlying type, so casting an unknown byte is well defined; it
            // matches no case and ends in the default. A cover has no case here either, since
            // forEachWrite is told its kind.
            Change change{Kind(kind), 0, {}};
            switch (change.kind) {
                case dayKind:
                    change.midnight = DayTotalsCodec::i64(in);
                    change.day.newestMicros = DayTotalsCodec::i64(in);
                    change.day.counterPrefix = box::readText(in);
                    change.day.keys = lengthed(in);
                    change.day.totals = lengthed(in);
                    change.day.lastSecond = lengthed(in);
                    break;
                case staleKind:
                    change.midnight = DayTotalsCodec::i64(in);
                    break;
                case clearKind:
                    break;
                default:
                    throw box::ReadError("unknown record");
            }
            return change;
        },
        [&](std::vector<Change> &write, bool) {
            // Applied in file order, so the last record for a midnight decides: day, stale, day
            // leaves the second day, while day, stale leaves none.
            for (Change &c : write) {
                if (c.kind == dayKind) {
                    days.insert_or_assign(c.midnight, std::move(c.day));
                } else if (c.kind == staleKind) {
                    days.erase(c.midnight);
                } else {
                    // Only a clear can get here, as the parser above throws on other kinds. It
                    // drops the days of earlier writes too.
                    days.clear();
                }
            }
        });
    // Without a cover there is nothing to compare the box with, so the days gathered are dropped
    // and the caller gets none.
    if (!readable || !covered) return std::nullopt;
    covered->days = std::move(days);
    return covered;
}

}  // namespace day_totals_file
