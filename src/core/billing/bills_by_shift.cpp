/*
 * Keeps, for each recently asked shift, the sorted keys of its bills, so that repeated questions
 * need no walk over the whole box. of() returns the one shared index, bills() has find() add the
 * shifts it lacks and then loads the bills by key, and put(), remove() and clear() apply the box's
 * later changes. A kept shift without keys is a valid answer: it has no bills.
 */
#include "core/billing/bills_by_shift.h"

#include "core/database/repositories/bill_repository.h"

#include <algorithm>

namespace {

// A till asks about its open shift and the day's closed ones.
constexpr std::size_t kShiftsKept = 16;

}  // namespace

BillsByShift &BillsByShift::of(box::TypedBox<Bill> &box) {
    static std::shared_ptr<BillsByShift> current;
    // The index is reused only for the same box at the revision it last followed; otherwise it
    // starts empty and shifts are found again on demand.
    if (current && current->box_ == &box && current->revision_ == box.revision()) return *current;
    // A box not seen before, or a change that went unreported: nothing kept can be trusted.
    std::shared_ptr<BillsByShift> fresh(new BillsByShift(&box));
    fresh->revision_ = box.revision();
    // Followed through a weak pointer, so the box does not keep an index alive after a newer one
    // has replaced it.
    box::followChanges(box, std::weak_ptr<BillsByShift>(fresh));
    current = std::move(fresh);
    return *current;
}

const BillsByShift::Shift *BillsByShift::kept(const QString &sessionId) const {
    for (const Shift &shift : shifts_)
        if (shift.sessionId == sessionId) return &shift;
    return nullptr;
}

void BillsByShift::find(const QStringList &sessionIds) {
    QStringList missing;
    for (const QString &id : sessionIds)
        if (!id.isEmpty() && !kept(id) && !missing.contains(id)) missing << id;
    if (missing.isEmpty()) return;
    // Marks where the new shifts begin, so the walk fills only those. With 3 shifts kept and 2
    // missing, first is 3 and only places 3 and 4 get keys; the others would otherwise receive
    // theirs twice.
    const std::size_t first = shifts_.size();
    for (const QString &id : missing) shifts_.push_back(Shift{id, {}});
    box_->forEachEntryFrom(std::nullopt, [&](const box::Key &key, const std::shared_ptr<Bill> &bill) {
        if (bill->sessionId && !bill->sessionId->isEmpty()) {
            for (std::size_t i = first; i < shifts_.size(); ++i) {
                if (shifts_[i].sessionId == *bill->sessionId) shifts_[i].keys.push_back(key);
            }
        }
        return true;
    });
    if (shifts_.size() > kShiftsKept) shifts_.erase(shifts_.begin(), shifts_.end() - std::ptrdiff_t(kShiftsKept));
}

BillsByShift::Bills BillsByShift::bills(const QStringList &sessionIds) {
    // Must come before the key pointers are gathered, because it can grow or trim shifts_ and so
    // move what they point to.
    find(sessionIds);
    std::vector<const box::Key *> keys;
    QStringList seen;
    for (const QString &id : sessionIds) {
        if (id.isEmpty() || seen.contains(id)) continue;
        seen << id;
        if (const Shift *shift = kept(id))
            for (const box::Key &key : shift->keys) keys.push_back(&key);
    }
    // One shift's keys are already ascending. Several lists are merely joined, such as 1, 4 and
    // then 2, and need sorting to 1, 2, 4.
    if (seen.size() > 1) std::sort(keys.begin(), keys.end(), [](const box::Key *a, const box::Key *b) { return *a < *b; });
    Bills out;
    out.reserve(keys.size());
    const BillRepository repository;
    for (const box::Key *key : keys) {
        if (auto bill = repository.getById(key->text())) out.push_back(std::move(bill));
    }
    return out;
}

void BillsByShift::put(const box::Key &key, const std::shared_ptr<Bill> &bill) {
    // A bill without a session gets the empty id, which find() never keeps, so it belongs to no
    // shift and is dropped from one that held it.
    const QString session = bill->sessionId.value_or(QString());
    for (Shift &shift : shifts_) {
        const auto at = std::lower_bound(shift.keys.begin(), shift.keys.end(), key);
        const bool holds = at != shift.keys.end() && *at == key;
        const bool belongs = shift.sessionId == session;
        // At most one of these two lines acts, since they need opposite values of holds, so the
        // position found above is still valid. A bill moving from shift A to B is erased in A's
        // round and inserted in B's.
        if (holds && !belongs) shift.keys.erase(at);
        if (!holds && belongs) shift.keys.insert(at, key);
    }
}

void BillsByShift::remove(const box::Key &key) {
    for (Shift &shift : shifts_) {
        const auto at = std::lower_bound(shift.keys.begin(), shift.keys.end(), key);
        if (at != shift.keys.end() && *at == key) shift.keys.erase(at);
    }
}

void BillsByShift::clear() {
    // The shifts stay, now known to be empty, so the next question about them needs no walk.
    for (Shift &shift : shifts_) shift.keys.clear();
}
