/*
 * Keeps one process-wide ledger of packed bill rows, valid for one box at one revision. It is
 * filled in a single pass by of() or in slices by prepare(), and both hand over through install(),
 * which subscribes it to the box's changes. From then on put, remove and clear edit keys and rows
 * in parallel, so an index must mean the same bill in both.
 */
#include "features/bank/bill_ledger.h"

#include "core/utils/next_turn.h"

#include <algorithm>

namespace features::bank {

std::shared_ptr<BillLedger> &BillLedger::current() {
    static std::shared_ptr<BillLedger> ledger;
    return ledger;
}

// A matching box is not enough: if its revision moved without followed() being told, the ledger
// counts as stale and is packed again.
bool BillLedger::isReadyFor(const box::TypedBox<Bill> &box) {
    const std::shared_ptr<BillLedger> &ledger = current();
    return ledger && ledger->box_ == &box && ledger->revision_ == box.revision();
}

// The subscription holds only a weak pointer, so replacing current() drops the old ledger, and
// with it any reference of() returned earlier.
void BillLedger::install(std::shared_ptr<BillLedger> ledger, box::TypedBox<Bill> &box, uint64_t revision) {
    ledger->box_ = &box;
    ledger->revision_ = revision;
    box::followChanges(box, std::weak_ptr<BillLedger>(ledger));
    current() = std::move(ledger);
}

const BillLedger &BillLedger::of(box::TypedBox<Bill> &box) {
    if (isReadyFor(box)) return *current();
    std::shared_ptr<BillLedger> fresh(new BillLedger());
    fresh->keys_ = box.keys();
    fresh->rows_.reserve(fresh->keys_.size());
    box.forEachValue([&](const std::shared_ptr<Bill> &bill) { fresh->rows_.push_back(fresh->rowOf(*bill)); });
    install(std::move(fresh), box, box.revision());
    return *current();
}

QCoro::Task<> BillLedger::prepare(std::function<box::TypedBox<Bill> *()> bills, std::size_t billsPerTurn) {
    box::TypedBox<Bill> *box = bills();
    if (!box || isReadyFor(*box)) co_return;
    const uint64_t revision = box->revision();
    std::shared_ptr<BillLedger> fresh(new BillLedger());
    fresh->keys_.reserve(std::size_t(box->count()));
    fresh->rows_.reserve(std::size_t(box->count()));
    std::optional<box::Key> from;
    for (;;) {
        from = box->peekEachFrom(from, billsPerTurn, [&](const box::Key &key, const std::shared_ptr<Bill> &bill) {
            fresh->keys_.push_back(key);
            fresh->rows_.push_back(fresh->rowOf(*bill));
        });
        if (!from) break;
        co_await async::nextTurn();
        box = bills();
        // During the pause the box may have closed, changed or got its ledger from of(). The
        // partial copy is then dropped, since its rows could mix two states.
        if (!box || box->revision() != revision || isReadyFor(*box)) co_return;
    }
    install(std::move(fresh), *box, revision);
}

BillLedger BillLedger::fromBills(const std::vector<std::shared_ptr<Bill>> &bills) {
    BillLedger ledger;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        ledger.keys_.push_back(box::Key(uint32_t(i)));
        ledger.rows_.push_back(ledger.rowOf(*bills[i]));
    }
    return ledger;
}

// Stores each method name once: bills paid "Cash", "Card", "Cash" get 0, 1, 0. Names stay even
// after clear(), so an index keeps its meaning.
BillLedger::Row BillLedger::rowOf(const Bill &bill) {
    auto it = methodIndex_.constFind(bill.paymentMethod);
    if (it == methodIndex_.constEnd()) {
        it = methodIndex_.insert(bill.paymentMethod, int(methods_.size()));
        methods_.push_back(bill.paymentMethod);
    }
    Row row;
    row.micros = bill.dateTime.microsecondsSinceEpoch();
    row.total = bill.total;
    row.splitCash = bill.splitCash;
    row.splitCard = bill.splitCard;
    row.tip = bill.tipAmount;
    row.method = *it;
    row.cancelled = bill.isCancelled;
    return row;
}

// With keys 1, 3, 5, a new key 4 lands at index 2 in both vectors; a known key only has its row
// overwritten.
void BillLedger::put(const box::Key &key, const std::shared_ptr<Bill> &bill) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    const auto index = std::size_t(at - keys_.begin());
    const Row row = rowOf(*bill);
    if (at != keys_.end() && *at == key) {
        rows_[index] = row;
        return;
    }
    keys_.insert(at, key);
    rows_.insert(rows_.begin() + std::ptrdiff_t(index), row);
}

void BillLedger::remove(const box::Key &key) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (at == keys_.end() || !(*at == key)) return;
    // The row goes first, because erasing the key invalidates the iterator its index is computed
    // from.
    rows_.erase(rows_.begin() + (at - keys_.begin()));
    keys_.erase(at);
}

void BillLedger::clear() {
    keys_.clear();
    rows_.clear();
}

}  // namespace features::bank
