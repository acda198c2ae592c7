#pragma once

#include "core/database/box/box.h"
#include "core/database/repositories/bill_index_file.h"
#include "core/database/repositories/bill_time_line.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

// What the bill repository asks of the stored bills, answered without walking them: the bills
// in order of time, by kitchen order, by bill number, by partner reference, by shift, the
// pending and the voided ones, and the highest number of each bill-number series. It keeps keys, times, order
// ids and numbers, never the bills: an answer reads its bills from the box, which decodes each
// bill when it is first read, so an index of years of bills holds none of them.
//
// The index follows the bills box itself: the box reports every put, removal and clear, and the
// index applies each in place, whoever wrote (the repository, a restore, the live bill sync, a
// second process's bills read back). It is built whole only when first asked for a box and after
// a clear. What it keeps of a bill is what the bill held when it was last put; a bill changed in
// memory is indexed anew at its next put. The bills by time are filed at once; those by kitchen
// order, those by number and reference, and those by shift each when first asked for, and followed from then
// on. UI thread only, like the box.
//
// What it keeps of each bill survives a restart in its file beside the box (bill_index_file.h),
// extended off the UI thread after every write of the box. At the first question after a start
// the file is read when it names the box's very length and digest; else (missing, damaged,
// stale) the index is built from the bills and the file written anew.
class BillIndex {
public:
    using BillPtr = std::shared_ptr<Bill>;
    using Bills = std::vector<BillPtr>;

    // The index of `box` as it is now.
    static const BillIndex &of(box::TypedBox<Bill> &box);
    // Builds the index of the box `bills` finds (none: closed) off the UI thread, with every
    // family filed and the highest numbers of `series` read, from its file when that names the
    // box, else from the bills (and writes the file); it becomes the box's index if the box did
    // not change meanwhile, else the first question builds it. For the start, after the first
    // frame. The UI thread only takes the bills' keys, `billsPerTurn` per turn of the event
    // loop, and when the file does not serve, what each bill holds, `kBillsReadPerTurn` per turn
    // (decoded on every core and let go).
    static constexpr std::size_t kBillsPerTurn = 50'000;
    static constexpr std::size_t kBillsReadPerTurn = 4'096;
    static QCoro::Task<> prepare(std::function<box::TypedBox<Bill> *()> bills, QStringList series = {},
                                 std::size_t billsPerTurn = kBillsPerTurn);
    // Whether `box` has its index: a question answers at once.
    static bool isReadyFor(const box::TypedBox<Bill> &box);
    // Completes once no preparation is under way (at once when none is), so that a background
    // pass at the start asks after it instead of building the index on the UI thread itself.
    static QCoro::Task<> afterPreparation();

    BillIndex(const BillIndex &) = delete;
    BillIndex &operator=(const BillIndex &) = delete;
    ~BillIndex();

    // The live (or, with `voided`, the voided) bills with a dateTime at or after `fromMicros`
    // and before `toMicros`, oldest first (bills of one instant in key order).
    Bills between(int64_t fromMicros, int64_t toMicros, bool voided) const;
    // The same, live and voided bills alike, read in one walk.
    Bills between(int64_t fromMicros, int64_t toMicros) const;
    // The bills put with this kitchen order id / bill number / partner reference (trimmed and
    // lower-cased), in the box's key order.
    Bills withKitchenOrder(const QString &orderId) const;
    Bills withBillNumber(const QString &number) const;
    Bills withPartnerRef(const QString &ref) const;
    // The bills put with any of these (non-empty) shift session ids, voided ones too, in key order.
    Bills withSessions(const QStringList &sessionIds) const;
    // Live bills put with the payment method "Pending", and voided bills, in key order.
    Bills pending() const;
    Bills voided() const;
    // The bills put with a kitchen order id / a bill number that another bill was put with too,
    // in key order: where duplicates can be, without reading every bill.
    Bills sharingKitchenOrder() const;
    Bills sharingBillNumber() const;
    // Whether a bill was put with this (non-empty) kitchen order id.
    bool hasKitchenOrder(QStringView orderId) const;
    // The number of the first bill of each of `orderIds` that has a bill.
    QHash<QString, QString> billNumbersOfKitchenOrders(const QSet<QString> &orderIds) const;
    // Each kitchen order's first live bill: every such bill is read, so a screen that needs a few
    // orders asks withKitchenOrder for each.
    QHash<QString, BillPtr> liveBillByKitchenOrder() const;
    // The highest running number among the bills whose number is `prefix` followed by a whole
    // number (an optional sign, then digits), voided bills included; 0 when there is none.
    // The first question about a series reads every number; from then on the series is followed
    // change by change, and a floor that leaves gives way to the next one, never to a new walk.
    int64_t highestNumber(const QString &prefix) const;

    enum class Source { bills, file };
    // Where the index came from at its first question: walking the bills, or its file.
    Source source() const { return source_; }
    // Waits until the file holds every change so far (tests, benchmarks, shutdown).
    void waitForFile() const;
    // Lets the index go once its file holds every change (a store about to close); the next
    // question builds it anew.
    static void close();

    // The box's changes, applied in place (box::followChanges calls these; readers hold the
    // index const), and the end of each write of the box, which extends the file.
    void clear();
    void put(const box::Key &key, const BillPtr &bill);
    void remove(const box::Key &key);
    void followed(uint64_t revision) { revision_ = revision; }
    void settled();

private:
    // A stored bill and what it held when it was put. Empty order ids and numbers are not filed.
    struct Entry {
        const box::Key *key = nullptr;  // the entry's own key in `entries_`
        IndexedBill held;
        Entry *nextOfOrder = nullptr;
        Entry *nextOfNumber = nullptr;
        Entry *nextOfRef = nullptr;
        Entry *nextOfSession = nullptr;
    };
    // Bills sharing one text (an order id, a number, a reference), each linked to the next
    // through `next`, in no order; such groups hold a bill or two. The first bill of each group
    // sits in an open-addressed table that holds no text of its own, only the bill, whose text
    // it is: eight bytes a slot instead of a hash node with a copy of the text.
    struct Chains {
        Entry *Entry::*next;
        QString IndexedBill::*text;
        std::vector<Entry *> heads;  // empty slots are null; never more than half full
        std::size_t count = 0;

        void add(Entry *entry);
        void drop(Entry *entry);
        Entry *head(QStringView text) const;
        std::vector<const Entry *> inKeyOrder(QStringView text) const;
        void reserve(std::size_t groups);
        void clear();

    private:
        std::size_t slotOf(QStringView text) const;
        void eraseAt(std::size_t slot);
    };
    // The texts of the bills' order ids, numbers and references, copied into large blocks: a
    // text costs its characters instead of a heap block of its own. They never leave the index
    // (answers hand out bills, or copies); they go as a whole with it or with a rebuild, and a
    // text a bill no longer holds stays until then (a bill put again unchanged adds none).
    class TextBlocks {
    public:
        QString keep(const QString &text);
        void clear();

    private:
        std::vector<std::unique_ptr<QChar[]>> blocks_;
        qsizetype free_ = 0;
    };
    struct ByKey {
        bool operator()(const Entry *a, const Entry *b) const;
    };
    // The running numbers above 0 of one series, ascending, one per bill: when the top bill
    // goes (renumbered, removed), the next number is at hand without a walk. New numbers come
    // at the top, so keeping them sorted costs little; eight bytes a bill.
    using SeriesNumbers = std::vector<int64_t>;

    enum Family : uint8_t { byOrderFamily = 1, byNumberFamily = 2, bySessionFamily = 4 };

    struct BoxState;

    BillIndex() = default;
    static void install(const std::shared_ptr<BillIndex> &index, box::TypedBox<Bill> &box, uint64_t revision);
    static bool stillToBuild(const box::TypedBox<Bill> *box, uint64_t revision);
    bool readFile(BoxState &state, bool &extended);
    void rebuild(BoxState &state, const box::TypedBox<Bill> &box);
    BillPtr billOf(const Entry &entry) const;
    Bills billsOf(const std::vector<const Entry *> &entries) const;
    Bills billsAt(const std::vector<const box::Key *> &keys) const;
    Bills sharing(const Chains &chains) const;
    template <typename HeldOf>
    bool fill(BoxState &state, HeldOf heldOf);
    std::vector<std::pair<box::Key, IndexedBill>> heldBills() const;
    static QByteArray wholeFile(std::vector<std::pair<box::Key, IndexedBill>> bills, uint64_t length, uint32_t digest);
    void writeWholeFile();
    void forget();
    void fileTimes(std::vector<BillTimeLine::Item> times);
    void file(Entry &entry, const BillPtr &bill);
    void unfile(Entry &entry);
    void fileOrder(Entry &entry) const;
    void fileNumber(Entry &entry) const;
    void unfileNumber(Entry &entry) const;
    void fileSession(Entry &entry) const;
    // Files every bill of `family` when it is not filed yet.
    void need(Family family) const;
    void countSeries(const QString &number, int delta) const;
    void keepTexts(IndexedBill &held, const IndexedBill &before);

    const box::TypedBox<Bill> *box_ = nullptr;
    uint64_t revision_ = 0;
    Source source_ = Source::bills;
    std::unique_ptr<BillIndexWriter> writer_;
    QByteArray unwritten_;       // records of the write under way
    mutable uint8_t filed_ = 0;  // the families filed so far
    mutable std::unordered_map<box::Key, Entry, bill_index_file::KeyHash> entries_;
    BillTimeLine byTime_;
    std::set<Entry *, ByKey> pending_;
    std::set<Entry *, ByKey> voided_;
    mutable Chains byOrder_{&Entry::nextOfOrder, &IndexedBill::orderId};
    mutable Chains byNumber_{&Entry::nextOfNumber, &IndexedBill::number};
    mutable Chains byRef_{&Entry::nextOfRef, &IndexedBill::ref};
    mutable Chains bySession_{&Entry::nextOfSession, &IndexedBill::session};
    TextBlocks texts_;
    // A shift's id is held by its thousands of bills: one shared text each.
    QSet<QString> sessions_;
    mutable QHash<QString, SeriesNumbers> series_;
};
