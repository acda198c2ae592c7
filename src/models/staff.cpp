/*
 * Converts staff members, tables and zones to and from document maps, and holds their small rules:
 * copying with changes, role wording, PIN checks, customer links and zone charges. Three field
 * lists pair keys with members, and the record_fields helpers walk the same list for reading and
 * for writing, so both directions stay in step. Members that need special conversion name a Form
 * struct, whose toMap and fromMap do the work; the role and kitchen scope forms pass on to the Ext
 * namespaces.
 */
#include "models/staff.h"

#include "core/security/pin_hash.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/ordering_host.h"
#include "models/record_fields.h"

#include <QUrl>

#include <array>

namespace {

struct RoleWords {
    StaffRole role;
    const char *word;
    const char *label;
    const char *name;
};

// The stored word and the enumerator name differ for one role: deliveryBoy is stored as "delivery"
// but printed by toString as "StaffRole.deliveryBoy". Changing a word here would make documents
// already holding the old one read back as waiter.
const std::array<RoleWords, 6> kRoles = {{{StaffRole::waiter, "waiter", "Waiter", "waiter"},
                                          {StaffRole::kitchen, "kitchen", "Kitchen", "kitchen"},
                                          {StaffRole::manager, "manager", "Manager", "manager"},
                                          {StaffRole::cashier, "cashier", "Cashier", "cashier"},
                                          {StaffRole::deliveryBoy, "delivery", "Delivery Boy", "deliveryBoy"},
                                          {StaffRole::other, "other", "Other", "other"}}};

// A role without a row gets the first row, so waiter must stay first to agree with the fallback in
// fromStorageValue. A new role needs its own row, or it would be stored as "waiter".
const RoleWords &wordsOf(StaffRole role) {
    for (const RoleWords &w : kRoles)
        if (w.role == role) return w;
    return kRoles[0];
}

using namespace record_fields;

// Milliseconds since the epoch, read back as a local date-time; now when missing.
struct EpochMsForm : Form {
    static QVariant toMap(const DateTime &d) { return mapval::whole(d.millisecondsSinceEpoch()); }
    static DateTime fromMap(const MapReader &r, const char *key) {
        const auto ms = loose::optionalInteger(r, key);
        // The fallback is taken at the moment of reading, so reading the same map twice without
        // this key can give two different times and records that compare unequal.
        return ms ? DateTime::fromMillisecondsSinceEpoch(*ms) : DateTime::now();
    }
};

struct RoleForm : Form {
    static QVariant toMap(StaffRole role) { return StaffRoleExt::storageValue(role); }
    static StaffRole fromMap(const MapReader &r, const char *key) {
        return StaffRoleExt::fromStorageValue(r.optionalText(key));
    }
};

struct KitchenScopeForm : Form {
    static QVariant toMap(KitchenScope scope) { return KitchenScopeExt::storageValue(scope); }
    static KitchenScope fromMap(const MapReader &r, const char *key) {
        return KitchenScopeExt::fromStorageValue(r.optionalText(key));
    }
};

// Each element in its text form; anything but a list fails the read.
QStringList textsOf(const MapReader &r, const char *key) {
    QStringList out;
    for (const QVariant &e : r.list(key)) out << textForm(e);
    return out;
}

// Screens a member may open: written only when set.
struct ScreenListForm : Form {
    // Dereferences without a check, so it relies on the omitUnset flag in staffFields to keep an
    // unset list from getting here.
    static QVariant toMap(const std::optional<QStringList> &screens) { return mapval::texts(*screens); }
    static std::optional<QStringList> fromMap(const MapReader &r, const char *key) {
        // A missing key stays distinct from a stored empty list: the first gives no value, which
        // means the role's default screens, the second an empty list.
        if (!r.has(key)) return std::nullopt;
        return textsOf(r, key);
    }
};

struct TableNumbersForm : Form {
    static QVariant toMap(const std::vector<int64_t> &numbers) {
        QVariantList out;
        for (int64_t n : numbers) out << mapval::whole(n);
        return out;
    }
    static std::vector<int64_t> fromMap(const MapReader &r, const char *key) {
        std::vector<int64_t> out;
        for (const QVariant &e : r.list(key)) {
            const auto number = loose::truncated(e);
            // One unreadable element fails the whole read instead of being skipped. The
            // dereference below depends on fail throwing.
            if (!number) r.fail(key, "a list of numbers");
            out.push_back(*number);
        }
        return out;
    }
};

// The third argument is either the default for a missing key or the Form that converts the member.
// The defaults repeat the initialisers in StaffMember, so change both together; otherwise a new
// record and one read from a sparse map would differ.
constexpr auto staffFields = [](auto &m, auto &&field) {
    field({"id"}, m.id);
    field({"name"}, m.name, "Staff");
    field({"mobile"}, m.mobile);
    field({"pinHash"}, m.pinHash);
    field({"assignedZoneIds", looseForm}, m.assignedZoneIds);
    field({"isActive"}, m.isActive, true);
    field({"createdAt"}, m.createdAt, EpochMsForm{});
    field({"role"}, m.role, RoleForm{});
    field({"kitchenScope"}, m.kitchenScope, KitchenScopeForm{});
    field({"salaryAmount"}, m.salaryAmount);
    field({"salaryType"}, m.salaryType, "monthly");
    field({"designation"}, m.designation);
    field({"isOnline", omitUnset}, m.isOnline);
    field({"allowedScreens", omitUnset}, m.allowedScreens, ScreenListForm{});
};

// The defaults match RestaurantTable's own initialisers: number 1, four seats and the
// "default-main-hall" zone. A table stored without a zone therefore lands in that one.
constexpr auto tableFields = [](auto &t, auto &&field) {
    field({"id"}, t.id);
    field({"number", looseForm}, t.number, 1);
    field({"name"}, t.name, "Table");
    field({"seatCount", looseForm}, t.seatCount, 4);
    field({"zoneId"}, t.zoneId, "default-main-hall");
    field({"isActive"}, t.isActive, true);
    field({"createdAt"}, t.createdAt, EpochMsForm{});
};

// Gives no default for id or name, because Zone::fromJson insists on both before this list is
// used.
constexpr auto zoneFields = [](auto &z, auto &&field) {
    field({"id"}, z.id);
    field({"name"}, z.name);
    field({"sortOrder", looseForm}, z.sortOrder);
    field({"tableNumbers"}, z.tableNumbers, TableNumbersForm{});
    field({"charge"}, z.charge);
    field({"chargePercent"}, z.chargePercent, true);
};

}  // namespace

namespace StaffRoleExt {

QString storageValue(StaffRole role) {
    return QString::fromLatin1(wordsOf(role).word);
}
QString label(StaffRole role) {
    return QString::fromLatin1(wordsOf(role).label);
}
QString toString(StaffRole role) {
    return QStringLiteral("StaffRole.") + QString::fromLatin1(wordsOf(role).name);
}

StaffRole fromStorageValue(const std::optional<QString> &word) {
    if (!word) return StaffRole::waiter;
    // Compares with the stored word only, so "deliveryBoy" or "Delivery" is not recognised and
    // gives waiter.
    for (const RoleWords &w : kRoles)
        if (*word == QLatin1String(w.word)) return w.role;
    return StaffRole::waiter;
}

}  // namespace StaffRoleExt

namespace KitchenScopeExt {

QString storageValue(KitchenScope scope) {
    switch (scope) {
        case KitchenScope::dining:
            return QStringLiteral("dining");
        case KitchenScope::parcel:
            return QStringLiteral("parcel");
        case KitchenScope::all:
            // Leaves the switch for the shared return below, which also covers a value outside the
            // enumeration.
            break;
    }
    return QStringLiteral("all");
}

QString toString(KitchenScope scope) {
    return QStringLiteral("KitchenScope.") + storageValue(scope);
}

KitchenScope fromStorageValue(const std::optional<QString> &word) {
    // An empty optional never equals a text, so a missing word passes both tests and ends as all.
    if (word == QStringLiteral("dining")) return KitchenScope::dining;
    if (word == QStringLiteral("parcel")) return KitchenScope::parcel;
    return KitchenScope::all;
}

}  // namespace KitchenScopeExt

StaffMember StaffMember::fromJson(const QVariantMap &map) {
    return record_fields::readMapNamed<StaffMember>(staffFields, map, QStringLiteral("staff"));
}

QVariantMap StaffMember::toJson() const {
    return record_fields::toMap(*this, staffFields);
}

// Starts from a full copy, so members that Changes lacks carry over. An empty text or a zero in a
// change is still a change: it replaces the old value, and only an unset field keeps it.
StaffMember StaffMember::copyWith(const Changes &c) const {
    StaffMember n = *this;
    if (c.name) n.name = *c.name;
    if (c.mobile) n.mobile = *c.mobile;
    if (c.pinHash) n.pinHash = *c.pinHash;
    if (c.assignedZoneIds) n.assignedZoneIds = *c.assignedZoneIds;
    if (c.isActive) n.isActive = *c.isActive;
    if (c.role) n.role = *c.role;
    if (c.kitchenScope) n.kitchenScope = *c.kitchenScope;
    if (c.salaryAmount) n.salaryAmount = *c.salaryAmount;
    if (c.salaryType) n.salaryType = *c.salaryType;
    if (c.designation) n.designation = *c.designation;
    // The target is itself optional, which is why this change is a Clearable and not a plain
    // std::optional like the others.
    if (c.allowedScreens) n.allowedScreens = *c.allowedScreens;
    return n;
}

QString StaffMember::displayRole() const {
    return designation.isEmpty() ? StaffRoleExt::label(role) : designation;
}

bool StaffMember::verifyPin(const QString &pin) const {
    return PinHash::verify(pin, pinHash);
}

RestaurantTable RestaurantTable::fromJson(const QVariantMap &map) {
    return record_fields::readMapNamed<RestaurantTable>(tableFields, map, QStringLiteral("table"));
}

QVariantMap RestaurantTable::toJson() const {
    return record_fields::toMap(*this, tableFields);
}

RestaurantTable RestaurantTable::copyWith(const QString &newName, int64_t newNumber, int64_t newSeatCount,
                                          const QString &newZoneId) const {
    RestaurantTable n = *this;
    n.name = newName;
    n.number = newNumber;
    n.seatCount = newSeatCount;
    n.zoneId = newZoneId;
    return n;
}

QString RestaurantTable::customerUrl(const QString &restaurantKey, const std::optional<QString> &businessId) const {
    // The link carries the table's number, not its id: table 7 gives "/t/7". Renumbering a table
    // therefore changes its link, and a QR code printed earlier keeps the old number.
    return ordering_host::customerLink(restaurantKey, QStringLiteral("/t/") + QString::number(number), businessId);
}

Zone Zone::fromJson(const QVariantMap &map) {
    // The reader is labelled with the zone's id before that id is checked. The same reader then
    // serves the required-key checks and the field list.
    const MapReader r(map, QStringLiteral("zone ") + textForm(map.value(QStringLiteral("id"))));
    // Both keys are checked before any field is read, unlike staff and tables, which go straight
    // to their field lists.
    for (const char *required : {"id", "name"})
        if (!r.has(QString::fromLatin1(required))) r.fail(QString::fromLatin1(required), "a text");
    Zone z;
    record_fields::readMap(z, zoneFields, r);
    return z;
}

QVariantMap Zone::toJson() const {
    return record_fields::toMap(*this, zoneFields);
}

Zone Zone::copyWith(const Changes &c) const {
    Zone n = *this;
    if (c.name) n.name = *c.name;
    if (c.tableNumbers) n.tableNumbers = *c.tableNumbers;
    if (c.charge) n.charge = *c.charge;
    if (c.chargePercent) n.chargePercent = *c.chargePercent;
    return n;
}

double Zone::chargeOn(double subtotal) const {
    // Written as a negation so that a NaN charge also gives 0; `charge <= 0` would let it through.
    if (!(charge > 0)) return 0;
    // A charge of 10 on a subtotal of 250 gives 25 as a percentage, but 10 as a flat amount, which
    // applies even when the subtotal is 0.
    return chargePercent ? subtotal * charge / 100 : charge;
}
