/*
 * Keeps the credit book's parties in step between the local box, the provider state and the cloud.
 * Each edit passes through `inTurn`, which waits at the shared gate, runs the body and opens the
 * gate for the next caller. Inside its turn an edit reads the stored party, writes a changed copy
 * to the box and then reloads the state; apart from `removeParty`, it also sends the cloud a small
 * change. Reading has to happen inside the turn, because a copy taken earlier could overwrite what
 * the previous edit stored.
 */
#include "features/credit/parties_providers.h"
#include "core/region/phone_number.h"
#include "core/region/region_config.h"
#include "core/state/business_scoped.h"

#include "cloud/value/field_value.h"
#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/sync/back_office_mirrors.h"
#include "core/utils/async.h"

#include <QUuid>

namespace features::credit {

namespace {

const QString kEntries = QStringLiteral("entries");

// Appending and removing both build their maps here, so an entry is written the same way in either
// change; `arrayRemove` takes out only elements equal to the ones it is given.
QVariantList mapsOf(const std::vector<PartyEntry> &entries) {
    QVariantList maps;
    for (const auto &entry : entries) maps << entry.toMap();
    return maps;
}

// The cloud change of one party; its push runs on without the caller, like every record push.
void sendChange(const QString &partyId, QVariantMap fields) {
    async::fireAndForget(FirebaseService::syncPartyFields(partyId, std::move(fields)), QStringLiteral("PartySync"));
}

QVariantMap appended(const QString &partyId, const std::vector<PartyEntry> &entries) {
    return {{QStringLiteral("id"), partyId}, {kEntries, cloud::FieldValue::arrayUnion(mapsOf(entries))}};
}

// A new party's document: its fields and its entries, appended to whatever is there.
QVariantMap wholeNewParty(const Party &party) {
    QVariantMap fields = party.toMap();
    // `insert` replaces any value `toMap` left under this key, so the list is merged into the
    // cloud's rather than written over it.
    fields.insert(kEntries, cloud::FieldValue::arrayUnion(mapsOf(party.entries)));
    return fields;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs `body` when the gate lets it through, and lets the next one in however it ends.
template <typename Body>
QCoro::Task<> inTurn(std::shared_ptr<OneAtATime> gate, Body body) {
    // `body` is a parameter, so the closure lives in this coroutine's frame until the work ends.
    // That matters because a coroutine lambda reads its captures from the closure, not from its
    // own frame.
    co_await gate->enter();
    auto work = async::thenAlways(body(), [gate] { gate->leave(); });
    co_await std::move(work);
}

}  // namespace

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        // `isDigit` also accepts digits of other scripts, and the limit of 128 keeps just 0 to 9:
        // "+91 98765" gives "9198765".
        if (c.isDigit() && c.unicode() < 128) digits.append(c);
    }
    return digits;
}

// The base is initialised before `repository_`, so `getAll` still reads the parameter before it is
// moved from.
PartiesNotifier::PartiesNotifier(PartiesRepository repository)
    : state::StateNotifier<Parties>(repository.getAll()), repository_(std::move(repository)) {}

Parties PartiesNotifier::reload() {
    setState(repository_.getAll());
    return state();
}

QCoro::Task<> PartiesNotifier::store(std::shared_ptr<Party> party) {
    // The key is built in its own statement because the next one moves `party` away, and the order
    // in which call arguments are evaluated is not fixed.
    box::Key key(party->id);
    auto write = DatabaseService::partiesBox().put(std::move(key), std::move(party));
    co_await std::move(write);
}

QCoro::Task<> PartiesNotifier::addParty(Party party) {
    // Keeps the notifier alive while the call waits for its turn, since the queued lambda holds
    // only a raw `this`. The other operations do the same.
    auto self = shared_from_this();
    auto turn = inTurn(gate_, [this, party]() -> QCoro::Task<> {
        // Looked up before the store, while the answer still tells a new party from an edit.
        const bool known = bool(repository_.getById(party.id));
        auto stored = std::make_shared<Party>(party);
        co_await store(stored);
        if (known) {
            sendChange(party.id, {{QStringLiteral("name"), party.name},
                                  {QStringLiteral("phone"), party.phone},
                                  {QStringLiteral("note"), party.note}});
        } else {
            sendChange(party.id, wholeNewParty(party));
        }
        reload();
    });
    co_await std::move(turn);
}

QCoro::Task<> PartiesNotifier::removeParty(QString partyId) {
    auto self = shared_from_this();
    auto turn = inTurn(gate_, [this, partyId]() -> QCoro::Task<> {
        auto removal = repository_.remove(partyId);
        co_await std::move(removal);
        reload();
    });
    co_await std::move(turn);
}

QCoro::Task<> PartiesNotifier::addEntry(QString partyId, PartyEntry entry) {
    auto self = shared_from_this();
    auto turn = inTurn(gate_, [this, partyId, entry]() -> QCoro::Task<> {
        const auto current = repository_.getById(partyId);
        // A party removed while this call was waiting ends the turn quietly: nothing is stored or
        // sent, and the gate still opens.
        if (!current) co_return;
        // The party found is shared with other holders, so the change goes into a copy, which
        // starts without the original's `boxLink`.
        auto next = std::make_shared<Party>(*current);
        next->boxLink = {};
        next->entries.push_back(entry);
        co_await store(next);
        sendChange(partyId, appended(partyId, {entry}));
        reload();
    });
    co_await std::move(turn);
}

QCoro::Task<> PartiesNotifier::removeEntry(QString partyId, QString entryId) {
    auto self = shared_from_this();
    auto turn = inTurn(gate_, [this, partyId, entryId]() -> QCoro::Task<> {
        const auto current = repository_.getById(partyId);
        if (!current) co_return;
        auto next = std::make_shared<Party>(*current);
        next->boxLink = {};
        std::vector<PartyEntry> removed;
        next->entries.clear();
        // Splits the entries in one pass and keeps their order. When no id matches, the party is
        // stored unchanged and the cloud is sent nothing.
        for (const auto &entry : current->entries) (entry.id == entryId ? removed : next->entries).push_back(entry);
        co_await store(next);
        // The stored maps of the entries leave the cloud's list; entries other devices added stay.
        if (!removed.empty()) sendChange(partyId, {{kEntries, cloud::FieldValue::arrayRemove(mapsOf(removed))}});
        reload();
    });
    co_await std::move(turn);
}

QCoro::Task<> PartiesNotifier::addCreditForCustomer(QString name, QString note, QString phone, double amount,
                                                    const RegionConfig *region) {
    auto self = shared_from_this();
    // Written as a negation so that NaN is turned away along with zero and negative amounts.
    // `region` is read later, inside the turn, so it must outlive the wait.
    if (!(amount > 0)) co_return;
    // In turn, so a second call for the same new phone finds the party the first one made.
    auto turn = inTurn(gate_, [this, name, note, phone, amount, region]() -> QCoro::Task<> {
        // One customer one party, however the number was written ("+91 98765 43210", "9876543210").
        const QString key = phone::keyOf(phone, *region);
        PartiesRepository::PartyPtr matched;
        // A phone without a key matches nobody, so each such sale opens a party of its own.
        // Otherwise the first party with the same key is taken.
        if (!key.isEmpty()) {
            for (const auto &party : repository_.getAll()) {
                if (phone::keyOf(party->phone, *region) == key) {
                    matched = party;
                    break;
                }
            }
        }
        const DateTime now = DateTime::now();
        const QString givenName = name.trimmed();
        auto party = std::make_shared<Party>();
        bool renamed = false;
        if (matched) {
            *party = *matched;
            party->boxLink = {};
            // A stored name is never overwritten; the given one only fills a blank. `renamed` then
            // adds the name to the cloud change, which otherwise carries just the id and the new
            // entry.
            if (party->name.trimmed().isEmpty() && !givenName.isEmpty()) {
                *party = party->copyWith(givenName);
                renamed = true;
            }
        } else {
            party->id = newId();
            party->name = givenName.isEmpty() ? QStringLiteral("Customer") : givenName;
            party->phone = phone.trimmed();
            party->createdAt = now;
        }
        PartyEntry entry;
        entry.id = newId();
        entry.amount = amount;
        entry.type = QStringLiteral("gave");
        entry.dateTime = now;
        entry.note = note;
        party->entries.push_back(entry);
        co_await store(party);
        if (!matched) {
            sendChange(party->id, wholeNewParty(*party));
        } else {
            QVariantMap change = appended(party->id, {entry});
            if (renamed) change.insert(QStringLiteral("name"), party->name);
            sendChange(party->id, change);
        }
        reload();
    });
    co_await std::move(turn);
}

const state::Provider<void> partyLiveSyncProvider("partyLiveSync", [](state::Ref &ref) {
    // The refresh may arrive after this provider is gone, hence the `mounted` check. `reload`
    // takes no turn at the gate, as it only reads the repository and sets the state.
    livesync::runPartyLiveSync(ref, [ref]() mutable {
        if (ref.mounted()) ref.notifier(partiesProvider).reload();
    });
});
ZERBANO_BUSINESS_SCOPED(partyLiveSyncProvider, state::ScopedSlot::partyLiveSync);

}  // namespace features::credit
