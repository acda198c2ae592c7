/*
 * Reads and writes credit-book parties and their entries in two forms, maps and box records, and
 * works out a party's balance and last activity from its entries. Each field table serves all four
 * conversions, with the text keys for maps and the numbers for box records. The party table nests
 * the entry adapter, so a party is stored together with its whole ledger.
 */
#include "models/party.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// A missing or unreadable date is the time of reading.
constexpr auto partyEntryFields = [](auto &e, auto &&field) {
    // The number belongs to the stored form: reusing or swapping numbers would make existing box
    // records read into the wrong fields.
    field({0, "id", required | looseForm}, e.id);
    field({1, "amount", required}, e.amount);
    // The "gave" default comes from this table alone; a PartyEntry built in code starts with an
    // empty type, which balance() subtracts.
    field({2, "type", required | looseForm}, e.type, "gave");
    field({3, "dateTime", required | textDate}, e.dateTime, DateTime::now());
    field({4, "note", looseForm}, e.note);
};

constexpr auto partyFields = [](auto &p, auto &&field) {
    field({0, "id", required | looseForm}, p.id);
    field({1, "name", required | looseForm}, p.name);
    field({2, "phone", looseForm}, p.phone);
    field({3, "note", looseForm}, p.note);
    field({4, "createdAt", required | textDate}, p.createdAt, DateTime::now());
    field({5, "entries"}, p.entries, nested<PartyEntryAdapter>);
};

}  // namespace

PartyEntry PartyEntry::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<PartyEntry>(partyEntryFields, map, QStringLiteral("party entry"));
}

QVariantMap PartyEntry::toMap() const {
    return record_fields::toMap(*this, partyEntryFields);
}

box::RecordBody PartyEntryAdapter::write(const PartyEntry &e) {
    return record_fields::writeBox(e, partyEntryFields, typeId);
}

PartyEntry PartyEntryAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<PartyEntry>(partyEntryFields, body, name);
}

Party Party::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<Party>(partyFields, map, QStringLiteral("party"));
}

QVariantMap Party::toMap() const {
    return record_fields::toMap(*this, partyFields);
}

Party Party::copyWith(const QString &newName, const std::optional<QString> &newPhone,
                      const std::optional<QString> &newNote) const {
    Party n = *this;
    // The copy starts with a fresh box link instead of the one belonging to the party it was made
    // from.
    n.boxLink = {};
    n.name = newName;
    if (newPhone) n.phone = *newPhone;
    if (newNote) n.note = *newNote;
    return n;
}

double Party::balance() const {
    double total = 0;
    // Only the exact text "gave" adds. Entries of gave 500, got 200 and gave 50 total 350; no
    // entries give 0.
    for (const PartyEntry &e : entries) total += e.type == QLatin1String("gave") ? e.amount : -e.amount;
    return total;
}

DateTime Party::lastActivity() const {
    if (entries.empty()) return createdAt;
    // Entries stand in the order added, which need not be date order, so all are compared. Once
    // there is an entry the creation time plays no part, and a back-dated entry can give an
    // earlier result than createdAt.
    DateTime latest = entries.front().dateTime;
    for (const PartyEntry &e : entries)
        if (e.dateTime.isAfter(latest)) latest = e.dateTime;
    return latest;
}

box::RecordBody PartyAdapter::write(const Party &p) {
    return record_fields::writeBox(p, partyFields, typeId);
}

Party PartyAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<Party>(partyFields, body, name);
}
