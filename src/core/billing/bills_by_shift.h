#pragma once

// The bills of the shifts asked about lately (by their session id), kept in step with the bills
// box: a shift's figures read its own bills instead of every stored one. A shift's bills are
// found by one walk over the box at its first question, then followed change by change (a settle
// moves a bill into the settling shift). It keeps keys, never bills: they are read through the
// repository. UI thread only, like the box.

#include "core/database/box/box.h"
#include "models/bill.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BillsByShift {
public:
    using Bills = std::vector<std::shared_ptr<Bill>>;

    static BillsByShift &of(box::TypedBox<Bill> &box);

    // The stored bills of these session ids (voided ones too), in the box's key order.
    Bills bills(const QStringList &sessionIds);

    // The box's changes (box::followChanges calls these).
    void put(const box::Key &key, const std::shared_ptr<Bill> &bill);
    void remove(const box::Key &key);
    void clear();
    void followed(uint64_t revision) { revision_ = revision; }

private:
    struct Shift {
        QString sessionId;
        std::vector<box::Key> keys;  // ascending
    };

    explicit BillsByShift(box::TypedBox<Bill> *box) : box_(box) {}
    // Finds the bills of the shifts not kept yet in one walk over the box.
    void find(const QStringList &sessionIds);
    const Shift *kept(const QString &sessionId) const;

    box::TypedBox<Bill> *box_;
    uint64_t revision_ = 0;
    std::vector<Shift> shifts_;  // the latest asked last
};
