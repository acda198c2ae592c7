#include "cloud/engine/access_rules.h"

#include "cloud/engine/order_access.h"
#include "cloud/engine/sale_amounts.h"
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

// Orders: every staff member works on them, only the owner, an admin or a manager deletes one;
// the floor changes only what its role does to an order (a rider the stage of its delivery).
std::vector<Grant> salesGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::edit},
            {Audience::FloorStaff, ops::read},
            {Audience::FloorStaff, ops::edit, Guard::FloorOrderChange}};
}

// The floor plan: every staff member reads it, only the owner, an admin or a manager changes it.
std::vector<Grant> floorGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::Staff, ops::read}};
}

// Salaries and attendance: the owner, an admin or a manager only.
std::vector<Grant> payrollGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}};
}

// Money accounts, transfers and partner settlements: managers keep them; the counter reads
// them for the drawer's figures.
std::vector<Grant> accountGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::ManagingStaff, ops::read}};
}

// The books the counter writes as it sells and closes (expenses, credit book, purchases, shifts,
// account postings, stock movements): the counter reads and writes, managers also delete.
std::vector<Grant> counterBookGrants() {
    return {{Audience::Owner, ops::all}, {Audience::Manager, ops::all}, {Audience::ManagingStaff, ops::read | ops::edit}};
}

// Stock items: the counter keeps them; the kitchen reads them to ask for stock.
std::vector<Grant> stockGrants() {
    auto grants = counterBookGrants();
    grants.push_back({Audience::FloorStaff, ops::read});
    return grants;
}

// Day closes: the counter closes the day; every device reads the last close, where its business day starts.
std::vector<Grant> dayCloseGrants() {
    auto grants = counterBookGrants();
    grants.push_back({Audience::FloorStaff, ops::read});
    return grants;
}

// Stock requests: the kitchen asks and follows its requests, the admin shell (the owner, managers
// and the counter, who reach Inventory from the settings) answers them; the rest of the floor has
// no business with stock.
std::vector<Grant> stockRequestGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::edit},
            {Audience::Kitchen, ops::read | ops::create}};
}

// The menu: everyone reads it, the counter edits it, only the owner or a manager deletes from it.
std::vector<Grant> menuGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::edit},
            {Audience::FloorStaff, ops::read}};
}

// Bills: the counter makes and changes them; the floor (waiters, kitchen, riders) only reads.
std::vector<Grant> billGrants() {
    return menuGrants();
}

// The claims that keep two tills from taking one counter, one closed seat or one delivery bill:
// the counter takes and lets go of them (a release deletes its own claim); the floor never bills.
std::vector<Grant> counterClaimGrants() {
    return {{Audience::Owner, ops::all}, {Audience::ManagingStaff, ops::all}};
}

// The log of removed and cancelled lines is an audit: the counter adds to it and reads it, only
// the owner, an admin or a manager changes or deletes an entry.
std::vector<Grant> auditGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::create}};
}

// What the customer ordering site leaves (loyalty claims and members): written by the server for the
// customer, read by the counter; the owner or a manager may clear it.
std::vector<Grant> customerSiteGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::read | ops::remove},
            {Audience::ManagingStaff, ops::read}};
}

// Anything else under a restaurant: the counter reads and writes, the floor reads, only the owner,
// an admin or a manager deletes.
std::vector<Grant> restaurantGrants() {
    return {{Audience::Owner, ops::all},
            {Audience::Manager, ops::all},
            {Audience::ManagingStaff, ops::read | ops::edit},
            {Audience::FloorStaff, ops::read}};
}

// The same rule for a collection under the restaurant's root and under each of its businesses,
// its documents and anything below them.
void addCollection(std::vector<PathRule> &rules, const QString &collection, const std::vector<Grant> &grants) {
    rules.push_back({QStringLiteral("restaurants/{restaurant}/%1/**").arg(collection), grants});
    rules.push_back({QStringLiteral("restaurants/{restaurant}/businesses/{business}/%1/**").arg(collection), grants});
}

// The fields a stored record of a collection always keeps: a write may not leave a bill or an
// order empty or without them.
const QStringList &shapeKeysOf(const std::vector<std::optional<QString>> &path) {
    static const QStringList kNone;
    static const QStringList kBill{QStringLiteral("billNumber"), QStringLiteral("items")};
    static const QStringList kOrder{QStringLiteral("status"), QStringLiteral("items")};
    if (path.size() < 4 || !path[path.size() - 2]) return kNone;
    const QString &collection = *path[path.size() - 2];
    if (collection == QLatin1String("bills")) return kBill;
    if (collection == QLatin1String("waiter_orders")) return kOrder;
    return kNone;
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
    return isManagingRole(claim(c, "role"));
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
        case Audience::Kitchen:
            return isStaffOf(c, scope) && claim(c, "role") == QLatin1String("kitchen");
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

// A staff member reaches the business its entry is under ("businessId" claim; none: the main
// business) and no other of the owner's, nor the main business's books; the restaurant's root
// document, which names the restaurant, every member reads.
bool inOwnBusiness(const Caller &c, const std::vector<std::optional<QString>> &path) {
    const QString restaurant = claim(c, "restaurantUid");
    if (restaurant.isEmpty() || restaurant == c.uid || path.size() < 2 || path[0] != QStringLiteral("restaurants") ||
        path[1] != restaurant)
        return true;
    if (path.size() == 2) return true;
    const bool underBusiness = path.size() >= 4 && path[2] == QStringLiteral("businesses");
    const QString business = underBusiness && path[3] ? *path[3] : QString();
    if (underBusiness && !path[3]) return false;  // the list of the owner's businesses
    return business == claim(c, "businessId").trimmed();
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
        {QStringLiteral("restaurants/{restaurant}/bills/{bill}"), billGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/bills/{bill}"), billGrants()},
        {QStringLiteral("restaurants/{restaurant}/waiter_orders/{order}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/waiter_orders/{order}"), salesGrants()},
        {QStringLiteral("restaurants/{restaurant}/tables/{table}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/tables/{table}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/zones/{zone}"), floorGrants()},
        {QStringLiteral("restaurants/{restaurant}/businesses/{business}/zones/{zone}"), floorGrants()},
    };
    static const std::vector<PathRule> kTable = [] {
        std::vector<PathRule> rules = kRules;
        for (const char *c : {"attendance", "salary_payments"}) addCollection(rules, QLatin1String(c), payrollGrants());
        for (const char *c : {"money_accounts", "fund_transfers", "settlements"})
            addCollection(rules, QLatin1String(c), accountGrants());
        for (const char *c : {"money_movements", "expenses", "parties", "purchase_bills", "inventory_movements",
                              "cash_sessions", "cash_session_locks", "customers"})
            addCollection(rules, QLatin1String(c), counterBookGrants());
        addCollection(rules, QStringLiteral("inventory"), stockGrants());
        addCollection(rules, QStringLiteral("day_closes"), dayCloseGrants());
        addCollection(rules, QStringLiteral("inventory_requests"), stockRequestGrants());
        for (const char *c : {"menu_items", "categories"}) addCollection(rules, QLatin1String(c), menuGrants());
        for (const char *c : {"counter_claims", "close_batch_claims", "delivery_bill_claims"})
            addCollection(rules, QLatin1String(c), counterClaimGrants());
        addCollection(rules, QStringLiteral("order_edits"), auditGrants());
        for (const char *c : {"loyalty_claims", "loyalty_customers"})
            addCollection(rules, QLatin1String(c), customerSiteGrants());
        rules.push_back({QStringLiteral("restaurants/{restaurant}/**"), restaurantGrants()});
        rules.push_back({QStringLiteral("users/{user}"), {{Audience::Self, ops::all}}});
        rules.push_back(
            {QStringLiteral("app_config/**"), {{Audience::SignedIn, ops::read}, {Audience::Superadmin, ops::all}}});
        // The server's own records: accounts, pairing codes, rate-limit counters, file records.
        rules.push_back({QStringLiteral("_system/**"), {}});
        return rules;
    }();
    return kTable;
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
    if (!inOwnBusiness(caller, path)) return refused;
    if (request.access == Access::List) path.emplace_back(std::nullopt);
    if (request.access == Access::Create || request.access == Access::Update) {
        for (const QString &key : shapeKeysOf(path)) {
            const bool kept = request.after && request.after->contains(key) && !request.after->value(key).isNull();
            const bool required = request.access == Access::Create || (request.before && request.before->contains(key));
            if (required && !kept)
                return Error(ErrorCode::PermissionDenied,
                             QStringLiteral("%1 may not leave %2 without \"%3\"").arg(caller.uid, request.path, key));
        }
    }
    const unsigned wanted = 1u << unsigned(request.access);
    for (const auto &rule : rules) {
        const std::optional<Segment> scope = match(rule.pattern, path);
        if (!scope) continue;
        for (const auto &g : rule.grants) {
            if (!(g.operations & wanted) || !inAudience(g.audience, caller, *scope)) continue;
            if (g.guard == Guard::KeepsSettingsKeys && !keepsSettingsKeys(request)) continue;
            if (g.guard == Guard::OwnPresenceOnly && !ownPresenceOnly(caller, request)) continue;
            if (g.guard == Guard::FloorOrderChange && !floorMayChangeOrder(caller, request)) continue;
            // A sale whose numbers are not numbers is refused whoever may write it: nothing reads it back wrong.
            if ((request.access == Access::Create || request.access == Access::Update) && request.after)
                return saleAmountsProblem(request.path, *request.after);
            return std::nullopt;
        }
        return refused;
    }
    return refused;
}

bool isManagingRole(const QString &role) {
    for (const auto &r : kStaffRoles)
        if (role == r) return true;
    return false;
}

AccessRule restaurantAccessRule() {
    return [](const Caller &caller, const AccessRequest &request) {
        return checkAccess(accessRuleTable(), caller, request);
    };
}

}  // namespace cloud::engine
