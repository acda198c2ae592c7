#include "models/staff.h"

#include "core/security/pin_hash.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/ordering_host.h"

#include <QUrl>

#include <array>

namespace {

struct RoleWords {
    StaffRole role;
    const char *word;
    const char *label;
    const char *name;
};

const std::array<RoleWords, 6> kRoles = {{{StaffRole::waiter, "waiter", "Waiter", "waiter"},
                                          {StaffRole::kitchen, "kitchen", "Kitchen", "kitchen"},
                                          {StaffRole::manager, "manager", "Manager", "manager"},
                                          {StaffRole::cashier, "cashier", "Cashier", "cashier"},
                                          {StaffRole::deliveryBoy, "delivery", "Delivery Boy", "deliveryBoy"},
                                          {StaffRole::other, "other", "Other", "other"}}};

const RoleWords &wordsOf(StaffRole role) {
    for (const RoleWords &w : kRoles)
        if (w.role == role) return w;
    return kRoles[0];
}

// Milliseconds since the epoch, read back as a local date-time; now when missing.
DateTime createdAtOf(const MapReader &r) {
    const auto ms = loose::optionalInteger(r, QStringLiteral("createdAt"));
    return ms ? DateTime::fromMillisecondsSinceEpoch(*ms) : DateTime::now();
}

QStringList textsOf(const MapReader &r, const QString &key) {
    QStringList out;
    for (const QVariant &e : r.list(key)) out << textForm(e);
    return out;
}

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
            break;
    }
    return QStringLiteral("all");
}

QString toString(KitchenScope scope) {
    return QStringLiteral("KitchenScope.") + storageValue(scope);
}

KitchenScope fromStorageValue(const std::optional<QString> &word) {
    if (word == QStringLiteral("dining")) return KitchenScope::dining;
    if (word == QStringLiteral("parcel")) return KitchenScope::parcel;
    return KitchenScope::all;
}

}  // namespace KitchenScopeExt

StaffMember StaffMember::fromJson(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("staff ") + textForm(map.value(QStringLiteral("id"))));
    StaffMember m;
    m.id = r.text(QStringLiteral("id"));
    m.name = r.text(QStringLiteral("name"), m.name);
    m.mobile = r.text(QStringLiteral("mobile"));
    m.pinHash = r.text(QStringLiteral("pinHash"));
    m.assignedZoneIds = textsOf(r, QStringLiteral("assignedZoneIds"));
    m.isActive = r.flag(QStringLiteral("isActive"), true);
    m.createdAt = createdAtOf(r);
    m.role = StaffRoleExt::fromStorageValue(r.optionalText(QStringLiteral("role")));
    m.kitchenScope = KitchenScopeExt::fromStorageValue(r.optionalText(QStringLiteral("kitchenScope")));
    m.salaryAmount = r.amount(QStringLiteral("salaryAmount"));
    m.salaryType = r.text(QStringLiteral("salaryType"), m.salaryType);
    m.designation = r.text(QStringLiteral("designation"));
    m.isOnline = r.flag(QStringLiteral("isOnline"));
    if (r.has(QStringLiteral("allowedScreens"))) m.allowedScreens = textsOf(r, QStringLiteral("allowedScreens"));
    return m;
}

QVariantMap StaffMember::toJson() const {
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("pinHash"), pinHash},
        {QStringLiteral("assignedZoneIds"), mapval::texts(assignedZoneIds)},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("createdAt"), mapval::whole(createdAt.millisecondsSinceEpoch())},
        {QStringLiteral("role"), StaffRoleExt::storageValue(role)},
        {QStringLiteral("kitchenScope"), KitchenScopeExt::storageValue(kitchenScope)},
        {QStringLiteral("salaryAmount"), salaryAmount},
        {QStringLiteral("salaryType"), salaryType},
        {QStringLiteral("designation"), designation},
    };
    if (isOnline) map.insert(QStringLiteral("isOnline"), true);
    if (allowedScreens) map.insert(QStringLiteral("allowedScreens"), mapval::texts(*allowedScreens));
    return map;
}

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
    const MapReader r(map, QStringLiteral("table ") + textForm(map.value(QStringLiteral("id"))));
    RestaurantTable t;
    t.id = r.text(QStringLiteral("id"));
    t.number = loose::integer(r, QStringLiteral("number"), t.number);
    t.name = r.text(QStringLiteral("name"), t.name);
    t.seatCount = loose::integer(r, QStringLiteral("seatCount"), t.seatCount);
    t.zoneId = r.text(QStringLiteral("zoneId"), t.zoneId);
    t.createdAt = createdAtOf(r);
    t.isActive = r.flag(QStringLiteral("isActive"), true);
    return t;
}

QVariantMap RestaurantTable::toJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("number"), mapval::whole(number)},
        {QStringLiteral("name"), name},
        {QStringLiteral("seatCount"), mapval::whole(seatCount)},
        {QStringLiteral("zoneId"), zoneId},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("createdAt"), mapval::whole(createdAt.millisecondsSinceEpoch())},
    };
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
    return ordering_host::customerLink(restaurantKey, QStringLiteral("t/") + QString::number(number), businessId);
}

Zone Zone::fromJson(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("zone ") + textForm(map.value(QStringLiteral("id"))));
    for (const char *required : {"id", "name"})
        if (!r.has(QString::fromLatin1(required))) r.fail(QString::fromLatin1(required), "a text");
    Zone z;
    z.id = r.text(QStringLiteral("id"));
    z.name = r.text(QStringLiteral("name"));
    z.sortOrder = loose::integer(r, QStringLiteral("sortOrder"));
    for (const QVariant &e : r.list(QStringLiteral("tableNumbers"))) {
        const auto number = loose::truncated(e);
        if (!number) r.fail(QStringLiteral("tableNumbers"), "a list of numbers");
        z.tableNumbers.push_back(*number);
    }
    z.charge = r.amount(QStringLiteral("charge"));
    z.chargePercent = r.flag(QStringLiteral("chargePercent"), true);
    return z;
}

QVariantMap Zone::toJson() const {
    QVariantList numbers;
    for (int64_t n : tableNumbers) numbers << mapval::whole(n);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("sortOrder"), mapval::whole(sortOrder)},
        {QStringLiteral("tableNumbers"), numbers},
        {QStringLiteral("charge"), charge},
        {QStringLiteral("chargePercent"), chargePercent},
    };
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
    if (!(charge > 0)) return 0;
    return chargePercent ? subtotal * charge / 100 : charge;
}
