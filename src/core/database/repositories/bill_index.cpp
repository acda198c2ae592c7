#include "core/database/repositories/bill_index.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QStringView>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <coroutine>
#include <optional>

namespace {

std::shared_ptr<BillIndex> &current() {
    static std::shared_ptr<BillIndex> index;
    return index;
}

QString partnerRefOf(const Bill &bill) {
    return bill.aggregatorRef.value_or(QString()).trimmed().toLower();
}

IndexedBill heldOf(const Bill &bill) {
    IndexedBill held;
    held.micros = bill.dateTime.microsecondsSinceEpoch();
    held.voided = bill.isCancelled;
    held.pending = !bill.isCancelled && bill.paymentMethod == QLatin1String("Pending");
    held.orderId = bill.kitchenOrderId.value_or(QString());
    held.number = bill.billNumber;
    held.ref = partnerRefOf(bill);
    held.session = bill.sessionId.value_or(QString());
    return held;
}

// The running number of `number` in the series `prefix`: the prefix followed by a whole number
// (an optional sign, then digits) that fits 64 bits. None for any other number; a minus sign
// gives none too, as no such number is above 0, where every floor starts.
std::optional<int64_t> seriesValue(const QString &number, const QString &prefix) {
    if (!number.startsWith(prefix)) return std::nullopt;
    QStringView rest = QStringView(number).mid(prefix.size());
    if (rest.startsWith(QLatin1Char('+'))) rest = rest.mid(1);
    if (rest.isEmpty()) return std::nullopt;
    for (const QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qlonglong value = rest.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// A copy that owns its text, for what leaves the index.
QString copied(const QString &text) {
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

constexpr qsizetype kTextBlock = 32 * 1024;  // characters

// Series asked for at most: a device mints into one series and reads a few others at most.
constexpr qsizetype kMaxSeries = 16;

}  // namespace

// ---- ordering -------------------------------------------------------------------------------

bool BillIndex::ByKey::operator()(const Entry *a, const Entry *b) const {
    return *a->key < *b->key;
}

// ---- groups of bills sharing a text -----------------------------------------------------------

// The slot of the group of `text`, or the empty slot where it would go (linear probing).
std::size_t BillIndex::Chains::slotOf(QStringView text) const {
    const std::size_t mask = heads.size() - 1;
    std::size_t slot = qHash(text) & mask;
    while (heads[slot] && QStringView(heads[slot]->held.*this->text) != text) slot = (slot + 1) & mask;
    return slot;
}

void BillIndex::Chains::reserve(std::size_t groups) {
    std::size_t size = 16;
    while (size < groups * 2) size *= 2;
    if (size <= heads.size()) return;
    std::vector<Entry *> old(size, nullptr);
    old.swap(heads);
    for (Entry *head : old)
        if (head) heads[slotOf(head->held.*text)] = head;
}

void BillIndex::Chains::clear() {
    heads = {};
    count = 0;
}

void BillIndex::Chains::add(Entry *entry) {
    if ((count + 1) * 2 > heads.size()) reserve(std::max<std::size_t>(count + 1, heads.size()));
    Entry *&head = heads[slotOf(entry->held.*text)];
    if (!head) ++count;
    entry->*next = head;
    head = entry;
}

// Empties `slot`, moving back the groups after it that probed past it, so every lookup still
// finds its group before the next empty slot.
void BillIndex::Chains::eraseAt(std::size_t slot) {
    const std::size_t mask = heads.size() - 1;
    for (std::size_t at = (slot + 1) & mask; heads[at]; at = (at + 1) & mask) {
        const std::size_t home = qHash(QStringView(heads[at]->held.*text)) & mask;
        const bool stays = slot <= at ? (slot < home && home <= at) : (slot < home || home <= at);
        if (stays) continue;
        heads[slot] = heads[at];
        slot = at;
    }
    heads[slot] = nullptr;
    --count;
}

void BillIndex::Chains::drop(Entry *entry) {
    if (heads.empty()) return;
    const std::size_t slot = slotOf(entry->held.*text);
    Entry *head = heads[slot];
    if (!head) return;
    if (head == entry) {
        if (entry->*next) {
            heads[slot] = entry->*next;
        } else {
            eraseAt(slot);
        }
    } else {
        Entry *e = head;
        while (e->*next && e->*next != entry) e = e->*next;
        if (e->*next == entry) e->*next = entry->*next;
    }
    entry->*next = nullptr;
}

BillIndex::Entry *BillIndex::Chains::head(QStringView text) const {
    return heads.empty() ? nullptr : heads[slotOf(text)];
}

std::vector<const BillIndex::Entry *> BillIndex::Chains::inKeyOrder(QStringView text) const {
    std::vector<const Entry *> found;
    for (const Entry *e = head(text); e; e = e->*next) found.push_back(e);
    std::sort(found.begin(), found.end(), [](const Entry *a, const Entry *b) { return *a->key < *b->key; });
    return found;
}

// ---- texts ------------------------------------------------------------------------------------

QString BillIndex::TextBlocks::keep(const QString &text) {
    const qsizetype n = text.size();
    if (n == 0) return QString();
    if (n > kTextBlock / 8) return copied(text);  // a long text stays on its own
    if (free_ < n) {
        blocks_.push_back(std::make_unique<QChar[]>(std::size_t(kTextBlock)));
        free_ = kTextBlock;
    }
    QChar *at = blocks_.back().get() + (kTextBlock - free_);
    std::copy_n(text.constData(), n, at);
    free_ -= n;
    return QString::fromRawData(at, n);
}

void BillIndex::TextBlocks::clear() {
    blocks_.clear();
    free_ = 0;
}

// The texts of `held` in the text blocks; kept from `before` when unchanged, so
// a bill put again (printed, settled) adds nothing.
void BillIndex::keepTexts(IndexedBill &held, const IndexedBill &before) {
    held.orderId = held.orderId == before.orderId ? before.orderId : texts_.keep(held.orderId);
    held.number = held.number == before.number ? before.number : texts_.keep(held.number);
    held.ref = held.ref == before.ref ? before.ref : texts_.keep(held.ref);
    if (held.session == before.session) {
        held.session = before.session;
    } else if (!held.session.isEmpty()) {
        auto kept = sessions_.constFind(held.session);
        if (kept == sessions_.constEnd()) kept = sessions_.insert(copied(held.session));
        held.session = *kept;
    }
}

// ---- following the box ------------------------------------------------------------------------

// The bills box as a build takes it: its keys in key order, and what names its file.
struct BillIndex::BoxState {
    std::vector<box::Key> keys;
    QString indexPath;
    uint64_t length = 0;
    uint32_t digest = 0;

    // The file's names now; the keys are taken apart.
    static BoxState namesOf(const box::TypedBox<Bill> &box) {
        BoxState state;
        state.indexPath = bill_index_file::pathFor(box.file().boxPath());
        state.length = box.file().writePosition();
        state.digest = box.contentDigest();
        return state;
    }
    explicit BoxState(const box::TypedBox<Bill> &box) : BoxState(namesOf(box)) {
        keys = box.keys();
    }

private:
    BoxState() = default;
};

namespace {

// Resumes from the event loop, so whatever waits to be drawn is drawn first.
struct NextTurn {
    bool await_ready() const noexcept { return QCoreApplication::instance() == nullptr; }
    void await_suspend(std::coroutine_handle<> h) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// The end of the latest preparation under way; none before the first.
std::optional<QFuture<void>> &latestPreparation() {
    static std::optional<QFuture<void>> preparation;
    return preparation;
}

// Marks a preparation under way for as long as it lives (its coroutine's frame).
class PreparationUnderWay {
public:
    PreparationUnderWay() {
        promise_.start();
        latestPreparation() = promise_.future();
    }
    ~PreparationUnderWay() { promise_.finish(); }
    PreparationUnderWay(const PreparationUnderWay &) = delete;
    PreparationUnderWay &operator=(const PreparationUnderWay &) = delete;

private:
    QPromise<void> promise_;
};

}  // namespace

// A preparation goes on while its box is open, unchanged and still without an index: a question
// in between builds the index itself, and the bills are not read a second time for nothing.
bool BillIndex::stillToBuild(const box::TypedBox<Bill> *box, uint64_t revision) {
    return box && box->revision() == revision && !isReadyFor(*box);
}

const BillIndex &BillIndex::of(box::TypedBox<Bill> &box) {
    std::shared_ptr<BillIndex> &index = current();
    if (index && index->box_ == &box && index->revision_ == box.revision()) return *index;
    // A box not seen before (or one whose change went unreported): index it whole and follow it.
    index.reset();  // its file's writes land before the new index reads the file
    std::shared_ptr<BillIndex> fresh(new BillIndex());
    BoxState state(box);
    bool extended = false;
    const bool fromFile = fresh->readFile(state, extended);
    if (!fromFile) fresh->rebuild(state, box);
    install(fresh, box, box.revision());
    if (!fromFile || extended) fresh->writeWholeFile();
    return *index;
}

QCoro::Task<> BillIndex::prepare(std::function<box::TypedBox<Bill> *()> bills, QStringList series,
                                 std::size_t billsPerTurn) {
    box::TypedBox<Bill> *box = bills();
    if (!box || isReadyFor(*box)) co_return;
    const PreparationUnderWay underWay;
    const uint64_t revision = box->revision();
    // The keys are taken on the UI thread a slice per turn, never all in one.
    BoxState state = BoxState::namesOf(*box);
    state.keys.reserve(std::size_t(box->count()));
    std::optional<box::Key> from;
    for (;;) {
        std::size_t taken = 0;
        from = box->forEachKeyFrom(from, [&](const box::Key &key) {
            if (taken == billsPerTurn) return false;
            state.keys.push_back(key);
            ++taken;
            return true;
        });
        if (!from) break;
        co_await NextTurn{};
        box = bills();
        if (!stillToBuild(box, revision)) co_return;
    }
    struct Built {
        std::shared_ptr<BillIndex> index;
        QByteArray wholeFile;  // set when the file is to be written whole again
    };
    // Every family filed and the series read, on the worker that built the index.
    const auto filed = [](std::shared_ptr<BillIndex> index, const QStringList &series, const BoxState &state,
                          bool writeWhole) {
        index->need(byOrderFamily);
        index->need(byNumberFamily);
        index->need(bySessionFamily);
        for (const QString &prefix : series) index->highestNumber(prefix);
        Built built{std::move(index), {}};
        if (writeWhole) built.wholeFile = wholeFile(built.index->heldBills(), state.length, state.digest);
        return built;
    };
    // Only the file and the keys are read off the UI thread, never the box or its bills.
    // An index of a box closed before (a store opened again) may still be writing the file.
    auto reading = QtConcurrent::run([state = std::move(state), series, filed,
                                      before = std::weak_ptr<BillIndex>(current())]() mutable {
        if (const std::shared_ptr<BillIndex> earlier = before.lock()) earlier->waitForFile();
        std::shared_ptr<BillIndex> index(new BillIndex());
        bool extended = false;
        if (!index->readFile(state, extended)) return Built{};
        return filed(std::move(index), series, state, extended);
    });
    Built built = co_await reading;
    if (!built.index) {
        // The file does not name the box (missing, stale, of an older version): the bills are
        // read on the UI thread a slice per turn (each slice decoded on every core and let go),
        // and the index is built from what they hold off it, then written whole.
        box = bills();
        if (!stillToBuild(box, revision)) co_return;
        BoxState rebuilt = BoxState::namesOf(*box);
        std::vector<IndexedBill> held;
        held.reserve(std::size_t(box->count()));
        rebuilt.keys.reserve(std::size_t(box->count()));
        const std::size_t perTurn = std::min(billsPerTurn, kBillsReadPerTurn);
        from.reset();
        for (;;) {
            from = box->peekEachFrom(from, perTurn, [&](const box::Key &key, const BillPtr &bill) {
                rebuilt.keys.push_back(key);
                held.push_back(heldOf(*bill));
            });
            if (!from) break;
            co_await NextTurn{};
            box = bills();
            if (!stillToBuild(box, revision)) co_return;
        }
        auto building = QtConcurrent::run(
            [state = std::move(rebuilt), held = std::move(held), series, filed]() mutable {
                std::shared_ptr<BillIndex> index(new BillIndex());
                index->fill(state, [&](std::size_t i, const box::Key &) -> std::optional<IndexedBill> {
                    return std::move(held[i]);
                });
                index->source_ = Source::bills;
                return filed(std::move(index), series, state, true);
            });
        built = co_await building;
    }
    box = bills();
    // A box changed, closed or indexed meanwhile keeps what it has; its first question builds the rest.
    if (!built.index || !stillToBuild(box, revision)) co_return;
    current().reset();
    install(built.index, *box, revision);
    if (!built.wholeFile.isEmpty()) {
        built.index->writer_->replace([bytes = std::move(built.wholeFile)] { return bytes; });
    }
}

QCoro::Task<> BillIndex::afterPreparation() {
    // A preparation that starts while an earlier one ends is waited for too.
    for (std::optional<QFuture<void>> end = latestPreparation(); end && !end->isFinished(); end = latestPreparation()) {
        QFuture<void> waited = *end;
        co_await waited;
    }
}

bool BillIndex::isReadyFor(const box::TypedBox<Bill> &box) {
    const std::shared_ptr<BillIndex> &index = current();
    return index && index->box_ == &box && index->revision_ == box.revision();
}

// Makes `index` the one of `box` and has it follow the box's changes from `revision` on.
void BillIndex::install(const std::shared_ptr<BillIndex> &index, box::TypedBox<Bill> &box, uint64_t revision) {
    index->box_ = &box;
    index->revision_ = revision;
    index->writer_ = std::make_unique<BillIndexWriter>(bill_index_file::pathFor(box.file().boxPath()));
    box::followChanges(box, std::weak_ptr<BillIndex>(index));
    box.addSettledListener([follower = std::weak_ptr<BillIndex>(index)] {
        if (const std::shared_ptr<BillIndex> self = follower.lock()) self->settled();
    });
    current() = index;
}

BillIndex::~BillIndex() = default;

// Takes the file's word for the bills when it names the box as it is now, and holds each of its
// bills; false when it does not (and nothing is taken). `extended`: the file was not written
// whole, and reads faster once it is.
bool BillIndex::readFile(BoxState &state, bool &extended) {
    std::optional<bill_index_file::Contents> contents = bill_index_file::read(state.indexPath);
    if (!contents || contents->boxLength != state.length || contents->boxDigest != state.digest ||
        contents->count() != state.keys.size()) {
        return false;
    }
    const bool whole = contents->writtenWhole();
    const bool filled =
        fill(state, [&](std::size_t i, const box::Key &key) -> std::optional<IndexedBill> {
            if (whole) {
                if (!(contents->inKeyOrder[i].first == key)) return std::nullopt;
                return contents->inKeyOrder[i].second;
            }
            auto it = contents->bills.find(key);
            if (it == contents->bills.end()) return std::nullopt;
            return it->second;
        });
    if (!filled) return false;
    source_ = Source::file;
    extended = !whole;
    return true;
}

void BillIndex::rebuild(BoxState &state, const box::TypedBox<Bill> &box) {
    filed_ = 0;
    // Each bill is read for what it holds and let go: the index keeps none of them.
    std::vector<IndexedBill> held;
    held.reserve(state.keys.size());
    box.peekEach([&](const box::Key &, const BillPtr &bill) { held.push_back(heldOf(*bill)); });
    fill(state, [&](std::size_t i, const box::Key &) -> std::optional<IndexedBill> { return std::move(held[i]); });
    source_ = Source::bills;
}

// Every stored bill with what `heldOf` says it held; when it has no word for one, nothing.
template <typename HeldOf>
bool BillIndex::fill(BoxState &state, HeldOf heldOf) {
    forget();
    entries_.reserve(state.keys.size());
    std::vector<BillTimeLine::Item> times;
    times.reserve(state.keys.size());
    for (std::size_t i = 0; i < state.keys.size(); ++i) {
        std::optional<IndexedBill> held = heldOf(i, state.keys[i]);
        if (!held) {
            forget();
            return false;
        }
        auto it = entries_.try_emplace(std::move(state.keys[i])).first;
        Entry &entry = it->second;
        entry.key = &it->first;
        keepTexts(*held, IndexedBill());
        entry.held = std::move(*held);
        times.push_back({entry.held.micros, entry.key});
    }
    fileTimes(std::move(times));
    return true;
}

// The bills by time, the pending and the voided ones, of every entry.
void BillIndex::fileTimes(std::vector<BillTimeLine::Item> times) {
    for (auto &[key, entry] : entries_) {
        if (entry.held.pending) pending_.insert(&entry);
        if (entry.held.voided) voided_.insert(&entry);
    }
    byTime_.assign(std::move(times));
}

// Copies that own their texts: they are written on the writer's thread, whatever the index does meanwhile.
std::vector<std::pair<box::Key, IndexedBill>> BillIndex::heldBills() const {
    std::vector<std::pair<box::Key, IndexedBill>> bills;
    bills.reserve(entries_.size());
    for (const auto &[key, entry] : entries_) {
        IndexedBill held = entry.held;
        held.orderId = copied(held.orderId);
        held.number = copied(held.number);
        held.ref = copied(held.ref);
        held.session = copied(held.session);
        bills.emplace_back(key, std::move(held));
    }
    return bills;
}

// The whole file for these bills and this box, the bills in key order.
QByteArray BillIndex::wholeFile(std::vector<std::pair<box::Key, IndexedBill>> bills, uint64_t length, uint32_t digest) {
    std::sort(bills.begin(), bills.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out = bill_index_file::header();
    out.reserve(qsizetype(bills.size()) * 96);
    for (const auto &[key, held] : bills) bill_index_file::appendPut(out, key, held);
    bill_index_file::appendCover(out, length, digest);
    return out;
}

// The file anew from what the index holds, built and written on the writer's thread.
void BillIndex::writeWholeFile() {
    unwritten_.clear();
    writer_->replace(
        [bills = heldBills(), length = box_->file().writePosition(), digest = box_->contentDigest()]() mutable {
            return wholeFile(std::move(bills), length, digest);
        });
}

void BillIndex::waitForFile() const {
    writer_->waitForWrites();
}

void BillIndex::close() {
    current().reset();
}

void BillIndex::settled() {
    bill_index_file::appendCover(unwritten_, box_->file().writePosition(), box_->contentDigest());
    writer_->append(std::move(unwritten_));
    unwritten_ = QByteArray();
}

// Empty, with the families filed so far still followed.
void BillIndex::forget() {
    byTime_.clear();
    pending_.clear();
    voided_.clear();
    byOrder_.clear();
    byNumber_.clear();
    byRef_.clear();
    bySession_.clear();
    series_.clear();
    entries_.clear();
    texts_.clear();
    sessions_.clear();
}

void BillIndex::clear() {
    forget();
    bill_index_file::appendClear(unwritten_);
}

void BillIndex::put(const box::Key &key, const BillPtr &bill) {
    auto [it, inserted] = entries_.try_emplace(key);
    Entry &entry = it->second;
    if (inserted) {
        entry.key = &it->first;
    } else {
        unfile(entry);
    }
    file(entry, bill);
    bill_index_file::appendPut(unwritten_, key, entry.held);
}

void BillIndex::remove(const box::Key &key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    unfile(it->second);
    entries_.erase(it);
    bill_index_file::appendRemove(unwritten_, key);
}

void BillIndex::file(Entry &entry, const BillPtr &bill) {
    IndexedBill held = heldOf(*bill);
    keepTexts(held, entry.held);
    entry.held = std::move(held);
    byTime_.insert({entry.held.micros, entry.key});
    if (entry.held.pending) pending_.insert(&entry);
    if (entry.held.voided) voided_.insert(&entry);
    if (filed_ & byOrderFamily) fileOrder(entry);
    if (filed_ & byNumberFamily) fileNumber(entry);
    if (filed_ & bySessionFamily) fileSession(entry);
}

void BillIndex::unfile(Entry &entry) {
    byTime_.erase(entry.held.micros, *entry.key);
    pending_.erase(&entry);
    voided_.erase(&entry);
    if ((filed_ & byOrderFamily) && !entry.held.orderId.isEmpty()) byOrder_.drop(&entry);
    if (filed_ & byNumberFamily) unfileNumber(entry);
    if ((filed_ & bySessionFamily) && !entry.held.session.isEmpty()) bySession_.drop(&entry);
}

void BillIndex::fileOrder(Entry &entry) const {
    if (!entry.held.orderId.isEmpty()) byOrder_.add(&entry);
}

void BillIndex::fileSession(Entry &entry) const {
    if (!entry.held.session.isEmpty()) bySession_.add(&entry);
}

void BillIndex::fileNumber(Entry &entry) const {
    const IndexedBill &held = entry.held;
    if (!held.number.isEmpty()) {
        byNumber_.add(&entry);
        countSeries(held.number, +1);
    }
    if (!held.ref.isEmpty()) byRef_.add(&entry);
}

void BillIndex::unfileNumber(Entry &entry) const {
    const IndexedBill &held = entry.held;
    if (!held.number.isEmpty()) {
        byNumber_.drop(&entry);
        countSeries(held.number, -1);
    }
    if (!held.ref.isEmpty()) byRef_.drop(&entry);
}

void BillIndex::need(Family family) const {
    if (filed_ & family) return;
    const auto n = qsizetype(entries_.size());
    switch (family) {
        case byOrderFamily:
            byOrder_.reserve(std::size_t(n));
            for (auto &[key, entry] : entries_) fileOrder(entry);
            break;
        case byNumberFamily:
            byNumber_.reserve(std::size_t(n));
            for (auto &[key, entry] : entries_) fileNumber(entry);
            break;
        case bySessionFamily:
            bySession_.reserve(sessions_.size());
            for (auto &[key, entry] : entries_) fileSession(entry);
            break;
    }
    filed_ |= family;
}

void BillIndex::countSeries(const QString &number, int delta) const {
    for (auto it = series_.begin(); it != series_.end(); ++it) {
        const std::optional<int64_t> value = seriesValue(number, it.key());
        if (!value || *value <= 0) continue;
        if (delta > 0) {
            it->insert(std::upper_bound(it->begin(), it->end(), *value), *value);
            continue;
        }
        auto at = std::lower_bound(it->begin(), it->end(), *value);
        if (at != it->end() && *at == *value) it->erase(at);
    }
}

// ---- answers ----------------------------------------------------------------------------------

BillIndex::BillPtr BillIndex::billOf(const Entry &entry) const {
    return box_->get(*entry.key, nullptr);
}

// The bills at `keys`, the ones not read yet decoded together.
BillIndex::Bills BillIndex::billsAt(const std::vector<const box::Key *> &keys) const {
    Bills out = box_->getEach(keys);
    out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
    return out;
}

BillIndex::Bills BillIndex::billsOf(const std::vector<const Entry *> &entries) const {
    std::vector<const box::Key *> keys;
    keys.reserve(entries.size());
    for (const Entry *e : entries) keys.push_back(e->key);
    return billsAt(keys);
}

BillIndex::Bills BillIndex::between(int64_t fromMicros, int64_t toMicros) const {
    std::vector<const box::Key *> keys;
    byTime_.forEachBetween(fromMicros, toMicros, [&](const box::Key &key) { keys.push_back(&key); });
    return billsAt(keys);
}

BillIndex::Bills BillIndex::between(int64_t fromMicros, int64_t toMicros, bool voided) const {
    Bills out = between(fromMicros, toMicros);
    out.erase(std::remove_if(out.begin(), out.end(), [&](const BillPtr &bill) { return bill->isCancelled != voided; }),
              out.end());
    return out;
}

BillIndex::Bills BillIndex::withKitchenOrder(const QString &orderId) const {
    if (!orderId.isEmpty()) {
        need(byOrderFamily);
        return billsOf(byOrder_.inKeyOrder(orderId));
    }
    // An empty id is kept by few bills and asked for rarely: not filed, found among the bills
    // put without an order id.
    std::vector<const Entry *> found;
    for (const auto &[key, entry] : entries_)
        if (entry.held.orderId.isEmpty()) found.push_back(&entry);
    std::sort(found.begin(), found.end(), ByKey());
    Bills out;
    for (const Entry *e : found) {
        BillPtr bill = billOf(*e);
        if (bill && bill->kitchenOrderId && bill->kitchenOrderId->isEmpty()) out.push_back(std::move(bill));
    }
    return out;
}

BillIndex::Bills BillIndex::withBillNumber(const QString &number) const {
    need(byNumberFamily);
    return billsOf(byNumber_.inKeyOrder(number));
}

BillIndex::Bills BillIndex::withPartnerRef(const QString &ref) const {
    need(byNumberFamily);
    return billsOf(byRef_.inKeyOrder(ref));
}

BillIndex::Bills BillIndex::withSessions(const QStringList &sessionIds) const {
    need(bySessionFamily);
    std::vector<const Entry *> found;
    QStringList seen;
    for (const QString &id : sessionIds) {
        if (id.isEmpty() || seen.contains(id)) continue;
        seen << id;
        for (const Entry *e = bySession_.head(id); e; e = e->nextOfSession) found.push_back(e);
    }
    std::sort(found.begin(), found.end(), ByKey());
    return billsOf(found);
}

BillIndex::Bills BillIndex::sharing(const Chains &chains) const {
    std::vector<const Entry *> found;
    for (const Entry *head : chains.heads) {
        if (!head || !(head->*chains.next)) continue;
        for (const Entry *e = head; e; e = e->*chains.next) found.push_back(e);
    }
    std::sort(found.begin(), found.end(), ByKey());
    return billsOf(found);
}

BillIndex::Bills BillIndex::sharingKitchenOrder() const {
    need(byOrderFamily);
    return sharing(byOrder_);
}

BillIndex::Bills BillIndex::sharingBillNumber() const {
    need(byNumberFamily);
    return sharing(byNumber_);
}

bool BillIndex::hasKitchenOrder(QStringView orderId) const {
    if (orderId.isEmpty()) return false;
    need(byOrderFamily);
    return byOrder_.head(orderId) != nullptr;
}

QHash<QString, QString> BillIndex::billNumbersOfKitchenOrders(const QSet<QString> &orderIds) const {
    need(byOrderFamily);
    QHash<QString, QString> numbers;
    numbers.reserve(orderIds.size());
    for (const QString &orderId : orderIds) {
        if (orderId.isEmpty()) continue;
        const Entry *first = nullptr;
        for (const Entry *e = byOrder_.head(orderId); e; e = e->nextOfOrder)
            if (!first || *e->key < *first->key) first = e;
        if (first) numbers.insert(orderId, copied(first->held.number));
    }
    return numbers;
}

QHash<QString, BillIndex::BillPtr> BillIndex::liveBillByKitchenOrder() const {
    need(byOrderFamily);
    QHash<QString, BillPtr> live;
    live.reserve(qsizetype(byOrder_.count));
    for (const Entry *head : byOrder_.heads) {
        const Entry *firstLive = nullptr;
        for (const Entry *e = head; e; e = e->nextOfOrder) {
            if (!e->held.voided && (!firstLive || *e->key < *firstLive->key)) firstLive = e;
        }
        if (firstLive) live.insert(copied(firstLive->held.orderId), billOf(*firstLive));
    }
    return live;
}

BillIndex::Bills BillIndex::pending() const {
    return billsOf(std::vector<const Entry *>(pending_.begin(), pending_.end()));
}

BillIndex::Bills BillIndex::voided() const {
    return billsOf(std::vector<const Entry *>(voided_.begin(), voided_.end()));
}

int64_t BillIndex::highestNumber(const QString &prefix) const {
    need(byNumberFamily);
    auto it = series_.find(prefix);
    if (it == series_.end()) {
        // A series asked for the first time is read once, then followed.
        SeriesNumbers numbers;
        for (const auto &[key, entry] : entries_) {
            const std::optional<int64_t> value = seriesValue(entry.held.number, prefix);
            if (value && *value > 0) numbers.push_back(*value);
        }
        std::sort(numbers.begin(), numbers.end());
        if (series_.size() >= kMaxSeries) series_.clear();
        it = series_.insert(prefix, std::move(numbers));
    }
    return it->empty() ? 0 : it->back();
}
