#pragma once

#include "core/database/box/box.h"
#include "models/bill.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

// What the bill repository asks of the stored bills, answered without walking them: the bills
// in order of time, by kitchen order, by bill number, by partner reference, the pending and the
// voided ones, and the highest number of each bill-number series. It keeps ids, numbers and
// pointers to the stored bills, never copies of them.
//
// The index follows the bills box itself: the box reports every put, removal and clear, and the
// index applies each in place, whoever wrote (the repository, a restore, the live bill sync, a
// second process's bills read back). It is built whole only when first asked for a box and after
// a clear. What it keeps of a bill is what the bill held when it was last put; a bill changed in
// memory is indexed anew at its next put. UI thread only, like the box.
class BillIndex {
public:
    using BillPtr = std::shared_ptr<Bill>;
    using Bills = std::vector<BillPtr>;

    // The index of `box` as it is now.
    static const BillIndex &of(box::TypedBox<Bill> &box);

    BillIndex(const BillIndex &) = delete;
    BillIndex &operator=(const BillIndex &) = delete;
    ~BillIndex();

    // The bills with a dateTime at or after `fromMicros` and before `toMicros`, oldest first
    // (bills of one instant in key order).
    Bills between(int64_t fromMicros, int64_t toMicros) const;
    // The bills put with this kitchen order id / bill number / partner reference (trimmed and
    // lower-cased), in the box's key order.
    Bills withKitchenOrder(const QString &orderId) const;
    Bills withBillNumber(const QString &number) const;
    Bills withPartnerRef(const QString &ref) const;
    // Live bills put with the payment method "Pending", and voided bills, in key order.
    Bills pending() const;
    Bills voided() const;
    // The non-empty kitchen order ids of all bills; each one's first bill's number; its first
    // live bill. Kept current change by change, so a copy costs nothing.
    const QSet<QString> &kitchenOrderIds() const { return orderIds_; }
    const QHash<QString, QString> &billNumberByKitchenOrder() const { return numberByOrder_; }
    const QHash<QString, BillPtr> &liveBillByKitchenOrder() const { return liveByOrder_; }
    // The highest running number among the bills whose number is `prefix` followed by a whole
    // number (an optional sign, then digits), voided bills included; 0 when there is none.
    int64_t highestNumber(const QString &prefix) const;

private:
    struct Entry;
    struct Links {
        Entry *prev = nullptr;
        Entry *next = nullptr;
    };
    // What a bill held when it was put.
    struct Entry {
        box::Key key;
        BillPtr bill;
        int64_t micros = 0;
        std::optional<QString> orderId;
        QString number;
        QString ref;  // partner reference, trimmed and lower-cased
        bool voided = false;
        bool pending = false;
        Links byOrder, byNumber, byRef;
    };
    // Bills sharing one text (an order id, a number, a reference), linked through `Links` of
    // each entry, in no order.
    struct Chains {
        Links Entry::*links;
        QHash<QString, Entry *> heads;
        void add(Entry *entry, const QString &text);
        void drop(Entry *entry, const QString &text);
        Bills inKeyOrder(const QString &text) const;
    };
    struct ByTime {
        using is_transparent = void;
        bool operator()(const Entry *a, const Entry *b) const;
        bool operator()(const Entry *a, int64_t micros) const;
        bool operator()(int64_t micros, const Entry *b) const;
    };
    struct ByKey {
        bool operator()(const Entry *a, const Entry *b) const;
    };
    struct KeyHash {
        std::size_t operator()(const box::Key &key) const;
    };
    struct SeriesTop {
        int64_t highest = 0;
        int count = 0;  // bills at `highest`
        bool stale = false;
    };

    BillIndex() = default;
    void rebuild(const box::TypedBox<Bill> &box);
    void clear();
    void put(const box::Key &key, const BillPtr &bill);
    void remove(const box::Key &key);
    void add(Entry &entry);
    void drop(Entry &entry);
    void refreshOrder(const QString &orderId);
    void countSeries(const QString &number, int delta);

    const void *box_ = nullptr;
    uint64_t revision_ = 0;
    std::unordered_map<box::Key, Entry, KeyHash> entries_;
    std::set<Entry *, ByTime> byTime_;
    std::set<Entry *, ByKey> pending_;
    std::set<Entry *, ByKey> voided_;
    Chains byOrder_{&Entry::byOrder, {}};
    Chains byNumber_{&Entry::byNumber, {}};
    Chains byRef_{&Entry::byRef, {}};
    QSet<QString> orderIds_;
    QHash<QString, QString> numberByOrder_;
    QHash<QString, BillPtr> liveByOrder_;
    mutable QHash<QString, SeriesTop> series_;
};
