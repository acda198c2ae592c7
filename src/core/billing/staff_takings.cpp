/*
 * Folds bills into one row per staff name, shared by what a person rang and what they voided. Rows
 * are appended as names are first met, while a separate list of indexes records who rang a live
 * bill and in what order. Merging tallies keeps both orders, and the final listing puts the
 * ringers before those who only voided.
 */
#include "core/billing/staff_takings.h"

#include <algorithm>

namespace {

QString nameOr(const std::optional<QString> &text) {
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? QStringLiteral("Unknown") : trimmed;
}

int64_t voidMicros(const Bill &bill) {
    // A voided bill without a cancel time counts as cancelled at its own date.
    return bill.cancelledAt.value_or(bill.dateTime).microsecondsSinceEpoch();
}

}  // namespace

StaffTally::Row &StaffTally::row(const QString &name) {
    return utils::rowFor(rows_, at_, name, [&] {
        Row fresh;
        fresh.takings.name = name;
        return fresh;
    });
}

void StaffTally::addLive(const Bill &b) {
    Row &r = row(nameOr(b.staffName));
    if (!r.rang) {
        r.rang = true;
        // An index stays valid when `rows_` grows and reallocates; a pointer would not.
        rang_.push_back(std::size_t(&r - rows_.data()));
    }
    r.takings.addBill(b);
}

void StaffTally::addVoided(const Bill &b) {
    Row &r = row(nameOr(b.cancelledBy));
    r.takings.voids += 1;
    r.takings.voidAmount += b.total;
    r.latestVoidMicros = std::max(r.latestVoidMicros, voidMicros(b));
}

void StaffTally::addLater(const StaffTally &later) {
    for (const Row &from : later.rows_) {
        Row &to = row(from.takings.name);
        StaffTakings &t = to.takings;
        const StaffTakings &f = from.takings;
        t.addLater(f);
        // The inherited `addLater` knows nothing of the void fields, so they are added here.
        t.voids += f.voids;
        t.voidAmount += f.voidAmount;
        to.latestVoidMicros = std::max(to.latestVoidMicros, from.latestVoidMicros);
    }
    // Those who rang only in the later bills rang after everyone who rang in these.
    for (std::size_t i : later.rang_) {
        // The loop above already made this row, so the lookup finds it.
        Row &to = row(later.rows_[i].takings.name);
        if (to.rang) continue;
        to.rang = true;
        rang_.push_back(std::size_t(&to - rows_.data()));
    }
}

std::vector<StaffTakings> StaffTally::rows() const {
    std::vector<StaffTakings> out;
    out.reserve(rows_.size());
    for (std::size_t i : rang_) out.push_back(rows_[i].takings);
    std::vector<const Row *> voidedOnly;
    for (const Row &r : rows_)
        if (!r.rang) voidedOnly.push_back(&r);
    // Stable, so equal cancel times keep the order first met.
    std::stable_sort(voidedOnly.begin(), voidedOnly.end(),
                     [](const Row *a, const Row *b) { return a->latestVoidMicros > b->latestVoidMicros; });
    for (const Row *r : voidedOnly) out.push_back(r->takings);
    return out;
}
