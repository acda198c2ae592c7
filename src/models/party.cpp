#include "models/party.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

PartyEntry PartyEntry::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("party entry ") + textForm(map.value(QStringLiteral("id"))));
    PartyEntry e;
    e.dateTime = loose::isoTextDate(r, QStringLiteral("dateTime")).value_or(DateTime::now());
    e.id = loose::text(r, QStringLiteral("id"));
    e.note = loose::text(r, QStringLiteral("note"));
    e.amount = r.amount(QStringLiteral("amount"));
    e.type = loose::text(r, QStringLiteral("type"), QStringLiteral("gave"));
    return e;
}

QVariantMap PartyEntry::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("type"), type},
            {QStringLiteral("dateTime"), mapval::iso(dateTime)},
            {QStringLiteral("note"), note}};
}

box::RecordBody PartyEntryAdapter::write(const PartyEntry &e) {
    box::RecordWriter w(typeId, 5);
    w.put(0, e.id).put(1, e.amount).put(2, e.type).put(3, e.dateTime).put(4, e.note);
    return std::move(w).finish();
}

PartyEntry PartyEntryAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 2, 3});
    return PartyEntry{r.text(0), r.number(1), r.text(2), r.dateTime(3), r.text(4)};
}

Party Party::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("party ") + textForm(map.value(QStringLiteral("id"))));
    Party p;
    p.createdAt = loose::isoTextDate(r, QStringLiteral("createdAt")).value_or(DateTime::now());
    const QVariantList entries = r.list(QStringLiteral("entries"));
    p.id = loose::text(r, QStringLiteral("id"));
    p.name = loose::text(r, QStringLiteral("name"));
    p.phone = loose::text(r, QStringLiteral("phone"));
    p.note = loose::text(r, QStringLiteral("note"));
    for (const QVariant &e : entries)
        if (e.typeId() == QMetaType::QVariantMap) p.entries.push_back(PartyEntry::fromMap(e.toMap()));
    return p;
}

QVariantMap Party::toMap() const {
    QVariantList list;
    for (const PartyEntry &e : entries) list << e.toMap();
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("note"), note},
            {QStringLiteral("createdAt"), mapval::iso(createdAt)},
            {QStringLiteral("entries"), list}};
}

Party Party::copyWith(const QString &newName, const std::optional<QString> &newPhone,
                      const std::optional<QString> &newNote) const {
    Party n = *this;
    n.boxLink = {};
    n.name = newName;
    if (newPhone) n.phone = *newPhone;
    if (newNote) n.note = *newNote;
    return n;
}

double Party::balance() const {
    double total = 0;
    for (const PartyEntry &e : entries) total += e.type == QLatin1String("gave") ? e.amount : -e.amount;
    return total;
}

DateTime Party::lastActivity() const {
    if (entries.empty()) return createdAt;
    DateTime latest = entries.front().dateTime;
    for (const PartyEntry &e : entries)
        if (e.dateTime.isAfter(latest)) latest = e.dateTime;
    return latest;
}

box::RecordBody PartyAdapter::write(const Party &p) {
    std::vector<box::RecordBody> entries;
    for (const PartyEntry &e : p.entries) entries.push_back(PartyEntryAdapter::write(e));
    box::RecordWriter w(typeId, 6);
    w.put(0, p.id).put(1, p.name).put(2, p.phone).put(3, p.note).put(4, p.createdAt);
    w.putRecords(5, std::move(entries));
    return std::move(w).finish();
}

Party PartyAdapter::read(const box::RecordBody &body) {
    const box::RecordReader r(body, name);
    r.require({0, 1, 4});
    Party p;
    p.id = r.text(0);
    p.name = r.text(1);
    p.phone = r.text(2);
    p.note = r.text(3);
    p.createdAt = r.dateTime(4);
    p.entries = r.records<PartyEntry>(5, PartyEntryAdapter::typeId, &PartyEntryAdapter::read);
    return p;
}
