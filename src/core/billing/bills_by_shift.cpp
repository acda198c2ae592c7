#include "core/billing/bills_by_shift.h"

#include "core/database/repositories/bill_repository.h"

#include <algorithm>

BillsByShift &BillsByShift::of(box::TypedBox<Bill> &box) {
    static std::shared_ptr<BillsByShift> current;
    if (current && current->box_ == &box && current->revision_ == box.revision()) return *current;
    std::shared_ptr<BillsByShift> fresh(new BillsByShift(&box));
    const std::vector<box::Key> keys = box.keys();
    const auto values = box.values();
    for (std::size_t i = 0; i < values.size(); ++i) fresh->put(keys[i], values[i]);
    fresh->revision_ = box.revision();
    box::followChanges(box, std::weak_ptr<BillsByShift>(fresh));
    current = std::move(fresh);
    return *current;
}

BillsByShift::Bills BillsByShift::bills(const QStringList &sessionIds) const {
    std::vector<const box::Key *> keys;
    QStringList seen;
    for (const QString &id : sessionIds) {
        if (id.isEmpty() || seen.contains(id)) continue;
        seen << id;
        const auto it = keysOf_.constFind(id);
        if (it == keysOf_.constEnd()) continue;
        for (const box::Key &key : *it) keys.push_back(&key);
    }
    if (seen.size() > 1) std::sort(keys.begin(), keys.end(), [](const box::Key *a, const box::Key *b) { return *a < *b; });
    Bills out;
    out.reserve(keys.size());
    const BillRepository bills;
    for (const box::Key *key : keys) {
        if (auto bill = bills.getById(key->text())) out.push_back(std::move(bill));
    }
    return out;
}

void BillsByShift::put(const box::Key &key, const std::shared_ptr<Bill> &bill) {
    const QString session = bill->sessionId.value_or(QString());
    const auto known = sessionOf_.constFind(key.text());
    if (known != sessionOf_.constEnd() && *known == session) return;
    remove(key);
    if (session.isEmpty()) return;
    keysOf_[session].insert(key);
    sessionOf_.insert(key.text(), session);
}

void BillsByShift::remove(const box::Key &key) {
    const auto known = sessionOf_.find(key.text());
    if (known == sessionOf_.end()) return;
    auto keys = keysOf_.find(*known);
    if (keys != keysOf_.end()) {
        keys->erase(key);
        if (keys->empty()) keysOf_.erase(keys);
    }
    sessionOf_.erase(known);
}

void BillsByShift::clear() {
    keysOf_.clear();
    sessionOf_.clear();
}
