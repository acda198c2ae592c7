#pragma once

// The bills of each shift (their session id), kept in step with the bills box: a shift's figures
// read its own bills instead of every stored one. Built whole at the first question for a box,
// then followed change by change (a settle moves a bill into the settling shift). It keeps keys,
// never bills: they are read through the repository. UI thread only, like the box.

#include "core/database/box/box.h"
#include "models/bill.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

class BillsByShift {
public:
    using Bills = std::vector<std::shared_ptr<Bill>>;

    static BillsByShift &of(box::TypedBox<Bill> &box);

    // The stored bills of these session ids (voided ones too), in the box's key order.
    Bills bills(const QStringList &sessionIds) const;

    // The box's changes (box::followChanges calls these).
    void put(const box::Key &key, const std::shared_ptr<Bill> &bill);
    void remove(const box::Key &key);
    void clear();
    void followed(uint64_t revision) { revision_ = revision; }

private:
    explicit BillsByShift(box::TypedBox<Bill> *box) : box_(box) {}

    box::TypedBox<Bill> *box_;
    uint64_t revision_ = 0;
    QHash<QString, std::set<box::Key>> keysOf_;  // by session id
    QHash<QString, QString> sessionOf_;          // by key, of the bills with a session
};
