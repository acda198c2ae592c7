#pragma once

// The figures of every stored bill that the account balances read, packed in one array in the
// bills box's key order: walking 200,000 bills then reads a few megabytes in a row instead of
// chasing a pointer per bill, and the sums keep the box's order. Built whole when first asked
// for a box (and again when a change went unreported), then kept in step with every put,
// removal and clear the box reports. UI thread only, like the box. At a start it is packed a slice
// of bills per turn of the event loop (`prepare`), so the first screens are not held up.

#include "core/database/box/box.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace features::bank {

class BillLedger {
public:
    // What a balance needs of one bill.
    struct Row {
        int64_t micros = 0;  // dateTime
        double total = 0;
        double splitCash = 0;
        double splitCard = 0;
        double tip = 0;
        int method = 0;  // index into methods()
        bool cancelled = false;
    };

    // The ledger of `box` as it is now.
    static const BillLedger &of(box::TypedBox<Bill> &box);
    // Packs the ledger of the box `bills` finds (none: closed) `billsPerTurn` bills per turn, each
    // decoded and let go; it becomes the box's ledger when the box did not change meanwhile (else
    // the first balances pack it) and no question packed one first.
    static constexpr std::size_t kBillsPerTurn = 4'096;
    static QCoro::Task<> prepare(std::function<box::TypedBox<Bill> *()> bills, std::size_t billsPerTurn = kBillsPerTurn);
    // Whether `box` has its ledger.
    static bool isReadyFor(const box::TypedBox<Bill> &box);
    // A ledger of `bills` in the given order (tests).
    static BillLedger fromBills(const std::vector<std::shared_ptr<Bill>> &bills);

    const std::vector<Row> &rows() const { return rows_; }
    // The payment methods as stored, each once; a row's `method` points here.
    const QStringList &methods() const { return methods_; }

    // The box's changes, applied in place (box::followChanges calls these).
    void put(const box::Key &key, const std::shared_ptr<Bill> &bill);
    void remove(const box::Key &key);
    void clear();
    void followed(uint64_t revision) { revision_ = revision; }

private:
    BillLedger() = default;
    Row rowOf(const Bill &bill);
    static std::shared_ptr<BillLedger> &current();
    static void install(std::shared_ptr<BillLedger> ledger, box::TypedBox<Bill> &box, uint64_t revision);

    const box::TypedBox<Bill> *box_ = nullptr;
    uint64_t revision_ = 0;
    std::vector<box::Key> keys_;  // sorted, as the box orders them; keys_[i] is rows_[i]'s
    std::vector<Row> rows_;
    QStringList methods_;
    QHash<QString, int> methodIndex_;
};

}  // namespace features::bank
