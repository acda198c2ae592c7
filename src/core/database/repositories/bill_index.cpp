#include "core/database/repositories/bill_index.h"

#include <QStringView>

#include <algorithm>

namespace {

std::shared_ptr<BillIndex> &current() {
    static std::shared_ptr<BillIndex> index;
    return index;
}

QString partnerRefOf(const Bill &bill) {
    return bill.aggregatorRef.value_or(QString()).trimmed().toLower();
}

std::optional<int64_t> digitsValue(QStringView digits) {
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// A number splits into a head and the digits it ends with ("ZRBC30007": "ZRBC", "30007").
// It belongs to the series `prefix` when it reads prefix + [sign] digits; the prefixes it can
// belong to with at most one digit after the head are the head itself (value: all digits), the
// head with the first digit (value: the other digits) and, for a head ending in "+", the head
// without it. A minus sign gives no value above 0, which every floor starts from.
struct SeriesValue {
    QString prefix;
    int64_t value;
};
std::vector<SeriesValue> seriesValuesOf(const QString &number) {
    qsizetype start = number.size();
    while (start > 0 && number[start - 1].isDigit() && number[start - 1].unicode() < 128) --start;
    std::vector<SeriesValue> out;
    const QStringView digits = QStringView(number).mid(start);
    if (digits.isEmpty()) return out;
    const QString head = number.left(start);
    if (const auto all = digitsValue(digits)) {
        out.push_back({head, *all});
        if (head.endsWith(QLatin1Char('+'))) out.push_back({head.chopped(1), *all});
    }
    if (digits.size() >= 2) {
        if (const auto rest = digitsValue(digits.mid(1))) out.push_back({head + digits.first(), *rest});
    }
    return out;
}

// The part of `prefix` after its head: the digits it ends with.
qsizetype trailingDigits(const QString &prefix) {
    qsizetype n = 0;
    while (n < prefix.size() && prefix[prefix.size() - 1 - n].isDigit() &&
           prefix[prefix.size() - 1 - n].unicode() < 128)
        ++n;
    return n;
}

}  // namespace

// ---- ordering -------------------------------------------------------------------------------

bool BillIndex::ByTime::operator()(const Entry *a, const Entry *b) const {
    if (a->micros != b->micros) return a->micros < b->micros;
    return a->key < b->key;
}
bool BillIndex::ByTime::operator()(const Entry *a, int64_t micros) const { return a->micros < micros; }
bool BillIndex::ByTime::operator()(int64_t micros, const Entry *b) const { return micros < b->micros; }
bool BillIndex::ByKey::operator()(const Entry *a, const Entry *b) const { return a->key < b->key; }

std::size_t BillIndex::KeyHash::operator()(const box::Key &key) const {
    return key.isText() ? qHash(key.text()) : std::hash<uint32_t>()(key.integer());
}

// ---- chains of bills sharing a text ----------------------------------------------------------

void BillIndex::Chains::add(Entry *entry, const QString &text) {
    Entry *&head = heads[text];
    Links &own = entry->*links;
    own.prev = nullptr;
    own.next = head;
    if (head) (head->*links).prev = entry;
    head = entry;
}

void BillIndex::Chains::drop(Entry *entry, const QString &text) {
    Links &own = entry->*links;
    if (own.next) (own.next->*links).prev = own.prev;
    if (own.prev) {
        (own.prev->*links).next = own.next;
    } else if (own.next) {
        heads[text] = own.next;
    } else {
        heads.remove(text);
    }
    own = Links{};
}

BillIndex::Bills BillIndex::Chains::inKeyOrder(const QString &text) const {
    Bills out;
    std::vector<const Entry *> found;
    for (const Entry *e = heads.value(text, nullptr); e; e = (e->*links).next) found.push_back(e);
    std::sort(found.begin(), found.end(), [](const Entry *a, const Entry *b) { return a->key < b->key; });
    out.reserve(found.size());
    for (const Entry *e : found) out.push_back(e->bill);
    return out;
}

// ---- following the box ------------------------------------------------------------------------

const BillIndex &BillIndex::of(box::TypedBox<Bill> &box) {
    std::shared_ptr<BillIndex> &index = current();
    if (index && index->box_ == &box && index->revision_ == box.revision()) return *index;
    // A box not seen before (or one whose change went unreported): index it whole and follow it.
    std::shared_ptr<BillIndex> fresh(new BillIndex());
    fresh->rebuild(box);
    std::weak_ptr<BillIndex> follower = fresh;
    box.addChangeListener([follower, &box](const box::BoxChange<BillPtr> &change) {
        const std::shared_ptr<BillIndex> self = follower.lock();
        if (!self) return;
        switch (change.kind) {
            case box::ChangeKind::put:
                self->put(*change.key, *change.value);
                break;
            case box::ChangeKind::remove:
                self->remove(*change.key);
                break;
            case box::ChangeKind::clear:
                self->clear();
                break;
        }
        self->revision_ = box.revision();
    });
    index = std::move(fresh);
    return *index;
}

BillIndex::~BillIndex() = default;

void BillIndex::rebuild(const box::TypedBox<Bill> &box) {
    clear();
    const std::vector<box::Key> keys = box.keys();
    const std::vector<BillPtr> bills = box.values();
    entries_.reserve(bills.size());
    for (std::size_t i = 0; i < bills.size(); ++i) put(keys[i], bills[i]);
    box_ = &box;
    revision_ = box.revision();
}

void BillIndex::clear() {
    byTime_.clear();
    pending_.clear();
    voided_.clear();
    byOrder_.heads.clear();
    byNumber_.heads.clear();
    byRef_.heads.clear();
    orderIds_.clear();
    numberByOrder_.clear();
    liveByOrder_.clear();
    series_.clear();
    entries_.clear();
}

void BillIndex::put(const box::Key &key, const BillPtr &bill) {
    auto [it, inserted] = entries_.try_emplace(key, Entry{key});
    Entry &entry = it->second;
    std::optional<QString> oldOrder;
    if (!inserted) {
        oldOrder = entry.orderId;
        drop(entry);
    }
    entry.key = key;
    entry.bill = bill;
    entry.micros = bill->dateTime.microsecondsSinceEpoch();
    entry.orderId = bill->kitchenOrderId;
    entry.number = bill->billNumber;
    entry.ref = partnerRefOf(*bill);
    entry.voided = bill->isCancelled;
    entry.pending = !bill->isCancelled && bill->paymentMethod == QLatin1String("Pending");
    add(entry);
    if (oldOrder && oldOrder != entry.orderId) refreshOrder(*oldOrder);
    if (entry.orderId) refreshOrder(*entry.orderId);
}

void BillIndex::remove(const box::Key &key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    const std::optional<QString> orderId = it->second.orderId;
    drop(it->second);
    entries_.erase(it);
    if (orderId) refreshOrder(*orderId);
}

void BillIndex::add(Entry &entry) {
    byTime_.insert(&entry);
    if (entry.pending) pending_.insert(&entry);
    if (entry.voided) voided_.insert(&entry);
    if (entry.orderId) byOrder_.add(&entry, *entry.orderId);
    if (!entry.number.isEmpty()) {
        byNumber_.add(&entry, entry.number);
        countSeries(entry.number, +1);
    }
    if (!entry.ref.isEmpty()) byRef_.add(&entry, entry.ref);
}

void BillIndex::drop(Entry &entry) {
    byTime_.erase(&entry);
    pending_.erase(&entry);
    voided_.erase(&entry);
    if (entry.orderId) byOrder_.drop(&entry, *entry.orderId);
    if (!entry.number.isEmpty()) {
        byNumber_.drop(&entry, entry.number);
        countSeries(entry.number, -1);
    }
    if (!entry.ref.isEmpty()) byRef_.drop(&entry, entry.ref);
}

// The three kitchen-order tables for one order id, from its bills.
void BillIndex::refreshOrder(const QString &orderId) {
    if (orderId.isEmpty()) return;
    const Entry *first = nullptr;
    const Entry *firstLive = nullptr;
    for (const Entry *e = byOrder_.heads.value(orderId, nullptr); e; e = e->byOrder.next) {
        if (!first || e->key < first->key) first = e;
        if (!e->voided && (!firstLive || e->key < firstLive->key)) firstLive = e;
    }
    if (!first) {
        orderIds_.remove(orderId);
        numberByOrder_.remove(orderId);
        liveByOrder_.remove(orderId);
        return;
    }
    orderIds_.insert(orderId);
    numberByOrder_.insert(orderId, first->number);
    if (firstLive) {
        liveByOrder_.insert(orderId, firstLive->bill);
    } else {
        liveByOrder_.remove(orderId);
    }
}

void BillIndex::countSeries(const QString &number, int delta) {
    for (const SeriesValue &sv : seriesValuesOf(number)) {
        if (sv.value <= 0) continue;
        auto it = series_.find(sv.prefix);
        if (delta > 0) {
            if (it == series_.end()) {
                series_.insert(sv.prefix, SeriesTop{sv.value, 1, false});
            } else if (!it->stale && sv.value > it->highest) {
                *it = SeriesTop{sv.value, 1, false};
            } else if (!it->stale && sv.value == it->highest) {
                ++it->count;
            }
        } else if (it != series_.end() && !it->stale && sv.value == it->highest && --it->count == 0) {
            it->stale = true;  // the top left: found again when next asked
        }
    }
}

// ---- answers ----------------------------------------------------------------------------------

BillIndex::Bills BillIndex::between(int64_t fromMicros, int64_t toMicros) const {
    Bills out;
    if (toMicros <= fromMicros) return out;
    const auto last = byTime_.lower_bound(toMicros);
    for (auto it = byTime_.lower_bound(fromMicros); it != last; ++it) out.push_back((*it)->bill);
    return out;
}

BillIndex::Bills BillIndex::withKitchenOrder(const QString &orderId) const { return byOrder_.inKeyOrder(orderId); }
BillIndex::Bills BillIndex::withBillNumber(const QString &number) const { return byNumber_.inKeyOrder(number); }
BillIndex::Bills BillIndex::withPartnerRef(const QString &ref) const { return byRef_.inKeyOrder(ref); }

BillIndex::Bills BillIndex::pending() const {
    Bills out;
    out.reserve(pending_.size());
    for (const Entry *e : pending_) out.push_back(e->bill);
    return out;
}

BillIndex::Bills BillIndex::voided() const {
    Bills out;
    out.reserve(voided_.size());
    for (const Entry *e : voided_) out.push_back(e->bill);
    return out;
}

int64_t BillIndex::highestNumber(const QString &prefix) const {
    const qsizetype tail = trailingDigits(prefix);
    if (tail <= 1) {
        auto it = series_.find(prefix);
        if (it == series_.end()) return 0;
        if (!it->stale) return it->highest;
        SeriesTop top;
        for (const auto &[key, entry] : entries_) {
            for (const SeriesValue &sv : seriesValuesOf(entry.number)) {
                if (sv.prefix != prefix || sv.value < top.highest) continue;
                top.count = sv.value == top.highest ? top.count + 1 : 1;
                top.highest = sv.value;
            }
        }
        if (top.count == 0) {
            series_.erase(it);
            return 0;
        }
        *it = top;
        return top.highest;
    }
    // A prefix ending in several digits is not kept: read every number.
    int64_t highest = 0;
    for (const auto &[key, entry] : entries_) {
        if (!entry.number.startsWith(prefix)) continue;
        QStringView rest = QStringView(entry.number).mid(prefix.size());
        if (rest.startsWith(QLatin1Char('+'))) rest = rest.mid(1);
        bool digitsOnly = !rest.isEmpty();
        for (const QChar c : rest) digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digitsOnly) continue;
        if (const auto value = digitsValue(rest)) highest = std::max(highest, *value);
    }
    return highest;
}
