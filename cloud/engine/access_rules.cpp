#include "cloud/engine/access_rules.h"

#include "cloud/value/path.h"
#include "cloud/value/value.h"

#include <QStringList>

#include <optional>

namespace cloud::engine {

namespace {

const QString kStaffRoles[] = {QStringLiteral("admin"), QStringLiteral("manager"), QStringLiteral("cashier")};

// The void PIN hash is short enough to reverse, so only the roles that void or discount read it.
std::vector<Grant> securityGrants() {
    return {
        {Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::ManagingStaff, ops::read | ops::edit}};
}

// Settings documents are deleted by the owner, an admin or a manager only.
std::vector<Grant> rootGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::edit},
            {Audience::FloorStaff, ops::read},
            {Audience::FloorStaff, ops::edit, Guard::KeepsSettingsKeys}};
}

// The staff list grants sign-ins, so only the owner or an admin writes it; a member may only
// flag itself online or offline (the rider's presence).
std::vector<Grant> staffListGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Admin, ops::all},
            {Audience::Staff, ops::read},
            {Audience::Staff, ops::update, Guard::OwnPresenceOnly}};
}

// Bills and orders: every staff member works on them, only the owner, an admin or a manager deletes one.
std::vector<Grant> salesGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::Staff, ops::read | ops::edit}};
}

// The floor plan: every staff member reads it, only the owner, an admin or a manager changes it.
std::vector<Grant> floorGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::Staff, ops::read}};
}

// A segment of a path being matched: a document id, or "any document" for a query.
using Segment = std::optional<QString>;

// The value of the pattern's first {name} when the path matches, else nullopt.
std::optional<Segment> match(const QString &pattern, const std::vector<Segment> &path) {
    const QStringList parts = pattern.split(QLatin1Char('/'));
    std::optional<Segment> scope;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        if (p == QLatin1String("**")) {
            if (qsizetype(path.size()) <= i) return std::nullopt;
            return scope.value_or(Segment());
        }
        if (qsizetype(path.size()) <= i) return std::nullopt;
        const Segment &s = path[size_t(i)];
        if (p.startsWith(QLatin1Char('{'))) {
            if (!scope) scope = s;
            continue;
        }
        if (!s || *s != p) return std::nullopt;
    }
    if (qsizetype(path.size()) != parts.size()) return std::nullopt;
    return scope.value_or(Segment());
}

QString claim(const Caller &c, const char *name) {
    return c.claims.value(QLatin1String(name)).toString();
}

bool isManaging(const Caller &c) {
    const QString role = claim(c, "role");
    for (const auto &r : kStaffRoles)
        if (role == r) return true;
    return false;
}

bool isManager(const Caller &c) {
    const QString role = claim(c, "role");
    return role == QLatin1String("admin") || role == QLatin1String("manager");
}

bool isStaffOf(const Caller &c, const Segment &scope) {
    return scope && !claim(c, "restaurantUid").isEmpty() && claim(c, "restaurantUid") == *scope;
}

bool inAudience(Audience a, const Caller &c, const Segment &scope) {
    switch (a) {
        case Audience::Owner:
        case Audience::Self:
            return scope && c.uid == *scope;
        case Audience::Staff:
            return isStaffOf(c, scope);
        case Audience::ManagingStaff:
            return isStaffOf(c, scope) && isManaging(c);
        case Audience::FloorStaff:
            return isStaffOf(c, scope) && !isManaging(c);
        case Audience::Manager:
            return isStaffOf(c, scope) && isManager(c);
        case Audience::Admin:
            return isStaffOf(c, scope) && claim(c, "role") == QLatin1String("admin");
        case Audience::SignedIn:
            return true;
        case Audience::Superadmin: {
            const QVariant flag = c.claims.value(QStringLiteral("superadmin"));
            return kindOf(flag) == ValueKind::Bool && flag.toBool();
        }
    }
    return false;
}

bool keepsSettingsKeys(const AccessRequest &r) {
    static const QVariantMap kNone;
    const QVariantMap &before = r.before ? *r.before : kNone;
    const QVariantMap &after = r.after ? *r.after : kNone;
    for (const QString &key : settingsKeys()) {
        const bool had = before.contains(key), has = after.contains(key);
        if (had != has) return false;
        if (had && !valuesEqual(before.value(key), after.value(key))) return false;
    }
    return true;
}

bool ownPresenceOnly(const Caller &caller, const AccessRequest &r) {
    const QString staffId = caller.claims.value(QStringLiteral("staffId")).toString();
    if (staffId.isEmpty() || r.path.section(QLatin1Char('/'), -1) != staffId || !r.before || !r.after) return false;
    const QString presence = QStringLiteral("isOnline");
    QSet<QString> keys(r.before->keyBegin(), r.before->keyEnd());
    keys.unite(QSet<QString>(r.after->keyBegin(), r.after->keyEnd()));
    for (const QString &key : keys) {
        if (key == presence) continue;
        if (r.before->contains(key) != r.after->contains(key)) return false;
        if (r.before->contains(key) && !valuesEqual(r.before->value(key), r.after->value(key))) return false;
    }
    return true;
}

QString describe(Access a) {
    switch (a) {
        case Access::Get:
            return QStringLiteral("read");
        case Access::List:
            return QStringLiteral("query");
        case Access::Create:
            return QStringLiteral("create");
        case Access::Update:
            return QStringLiteral("update");
        case Access::Delete:
            return QStringLiteral("delete");
    }
    return {};
}

}  // namespace

const std::vector<PathRule> &accessRuleTable() {
    static const std::vector<PathRule> kRules = {
        // Any document of "private" (the security document), and a query over the collection.
        {QStringLiteral("restaurants/{restaurant}/private/{document}"), securityGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/private/{document}"), securityGrants()},
        {QStringLiteral("restaurants/{restaurant}"), rootGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}"), rootGrants()},
        {QStringLiteral("restaurants/{restaurant}/staff/{member}"), staffListGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/staff/{member}"), staffListGrants()},
        {QStringLiteral("restaurants/{restaurant}/bills/{bill}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/bills/{bill}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/waiter_orders/{order}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/waiter_orders/{order}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/tables/{table}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/tables/{table}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/zones/{zone}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/zones/{zone}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/**"), {{Audience::Owner, ops::all}, {Audience::Staff, ops::all}}},
        {QStringLiteral("users/{user}"), {{Audience::Self, ops::all}}},
        {QStringLiteral("app_config/**"), {{Audience::SignedIn, ops::read}, {Audience::Superadmin, ops::all}}},
        // The server's own records: accounts, pairing codes, rate-limit counters, file records.
        {QStringLiteral("_system/**"), {}},
    };
    return kRules;
}

const QSet<QString> &settingsKeys() {
    static const QSet<QString> kKeys = {
        "restaurantName",
        "address",
        "phone",
        "gstin",
        "gstPercentage",
        "numberOfTables",
        "billPrefix",
        "billFooter",
        "paperWidth",
        "seatsPerTable",
        "voidPinHash",
        "splitKotByStation",
        "autoPrintKot",
        "parcelPreBill",
        "kotPrinterDeviceId",
        "kitchenDisplayEnabled",
        "kitchenDisplayEnabledAt",
        "quickBill",
        "customExpenseCategories",
        "upiId",
        "maxDiscountPercent",
        "logoUrl",
        "country",
        "restaurantLat",
        "restaurantLng",
        "deliveryBaseCharge",
        "deliveryPerKm",
        "deliveryFreeRadiusKm",
        "deliveryFlatCharge",
        "vatInclusive",
        "restaurantNameAr",
        "fastAddCashier",
        "businessHours",
        "onlineOrderingEnabled",
        "deliveryOtpRequired",
        "deliveryUseGps",
        "ownerWhatsapp",
        "waShiftCloseReport",
        "waDayCloseReport",
        "waTillAutoOpen",
        "enabledChannels",
        "channelCommission",
        "channelCharges",
        "channelVatMode",
        "customInventoryCategories",
        "customPaymentMethods",
        "loyaltyStampsNeeded",
        "loyaltyEarnItemIds",
        "loyaltyRewardItemId",
        "loyaltyHeadStart",
        "loyaltyExpiryDays",
        "loyaltyReceiptQr",
        "loyaltyScheme",
        "loyaltyMoneyPerPoint",
        "loyaltyPointsNeeded",
        "loyaltyRewardValue",
        "loyaltyResetAt",
    };
    return kKeys;
}

std::optional<Error> checkAccess(const std::vector<PathRule> &rules, const Caller &caller,
                                 const AccessRequest &request) {
    if (caller.privileged) return std::nullopt;
    if (caller.uid.isEmpty())
        return Error(ErrorCode::Unauthenticated,
                     QStringLiteral("sign in to %1 %2").arg(describe(request.access), request.path));
    const Error refused(ErrorCode::PermissionDenied,
                        QStringLiteral("%1 may not %2 %3").arg(caller.uid, describe(request.access), request.path));
    if (request.query && request.query->collectionGroup) return refused;  // they cross every restaurant's tree
    std::vector<Segment> path;
    try {
        for (const auto &s : paths::split(request.path)) path.emplace_back(s);
    } catch (const Error &) {
        return refused;
    }
    if (request.access == Access::List) path.emplace_back(std::nullopt);
    const unsigned wanted = 1u << unsigned(request.access);
    for (const auto &rule : rules) {
        const std::optional<Segment> scope = match(rule.pattern, path);
        if (!scope) continue;
        for (const auto &g : rule.grants) {
            if (!(g.operations & wanted) || !inAudience(g.audience, caller, *scope)) continue;
            if (g.guard == Guard::KeepsSettingsKeys && !keepsSettingsKeys(request)) continue;
            if (g.guard == Guard::OwnPresenceOnly && !ownPresenceOnly(caller, request)) continue;
            return std::nullopt;
        }
        return refused;
    }
    return refused;
}

AccessRule restaurantAccessRule() {
    return [](const Caller &caller, const AccessRequest &request) {
        return checkAccess(accessRuleTable(), caller, request);
    };
}

}  // namespace cloud::engine
