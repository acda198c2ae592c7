// Who reaches what in the restaurant cloud: the rules table, and the rules enforced by the server.
#include "server_fixture.h"

#include "cloud/engine/access_rules.h"

using namespace cloud;
using namespace cloud::engine;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// An owner carries no claims: the rules know it by its uid, which equals the restaurant's document
// id. So owner("r1") may write restaurants/r1 and is refused restaurants/r2. The last field stays
// false, since true marks the server itself, as in the last row of the first table.
Caller owner(const QString &uid) {
    return Caller{uid, {}, false};
}
// A staff member of the restaurant's main business, or of `business` under it.
Caller staff(const QString &restaurant, const QString &role, const QString &business = {}) {
    // The staffId is built from the role, so staff("r1", "waiter") owns the document
    // restaurants/r1/staff/s-waiter. The rows about a member's own document rely on this link; a
    // change to the "s-" prefix must be made in their paths too. The uid has another prefix, so
    // uid and staffId cannot be mixed up unnoticed.
    Caller c{"staff-" + role, {{"restaurantUid", restaurant}, {"staffId", "s-" + role}, {"role", role}}, false};
    // The claim is left out entirely for the main business rather than set to an empty string, so
    // the rules see a caller that names no business.
    if (!business.isEmpty()) c.claims.insert("businessId", business);
    return c;
}

// One request and the answer expected for it. The rows fill the fields by position, so a field
// added or moved here shifts the meaning of every row in the three tables that use this type.
struct Case {
    const char *name;
    Caller caller;
    Access access;
    QString path;
    // The stored document and the one that would replace it. An empty map here is an empty
    // document; whether there is a document at all is decided by check() from the kind of access.
    QVariantMap before;
    QVariantMap after;
    std::optional<ErrorCode> refusal;  // nullopt: allowed
};

// Runs one case through the rules table without a server or a store. The request only points into
// the case, so the case has to live until checkAccess returns. The query pointer is null, so List
// rows are judged by their path alone.
void check(const Case &c) {
    AccessRequest r{c.access, c.path, &c.before, &c.after, nullptr};
    // A create has nothing stored before and a delete leaves nothing after, which the rules are
    // told with a null pointer. The other kinds of access keep both pointers, even when the row
    // leaves its maps empty.
    if (c.access == Access::Create) r.before = nullptr;
    if (c.access == Access::Delete) r.after = nullptr;
    // The result is empty when access is allowed and holds the error when it is refused, so a true
    // value means no access.
    const auto refusal = checkAccess(accessRuleTable(), c.caller, r);
    if (!c.refusal) {
        EXPECT_FALSE(refusal) << c.name << ": " << (refusal ? refusal->toString().toStdString() : "");
    } else {
        // ASSERT rather than EXPECT, because the next line reads the refusal and there would be
        // none. It leaves only this function, so the loop of the caller goes on to the remaining
        // cases.
        ASSERT_TRUE(refusal) << c.name << " was allowed";
        EXPECT_EQ(refusal->code(), *c.refusal) << c.name;
    }
}

TEST(AccessRules, TableOfAllowedAndRefusedCases) {
    // The stored settings against which the updates of a root are measured. It holds one key the
    // floor may change, activeMealPeriod, beside others it may not, such as billPrefix.
    const QVariantMap root{{"restaurantName", "Zerbano"}, {"billPrefix", "ZB"}, {"activeMealPeriod", "lunch"}};
    // Copies the root and sets a single key, so before and after differ in that key alone and the
    // verdict can be put down to it. For example with("activeMealPeriod", "dinner") leaves
    // billPrefix at "ZB", and a waiter may write it; with("upiId", ...) adds a key and is refused
    // to a rider.
    auto with = [&](const QString &key, const QVariant &v) {
        QVariantMap m = root;
        m.insert(key, v);
        return m;
    };
    // A key that disappears is a change as well. A rule that looked only at the keys present
    // afterwards would find nothing altered here and let the kitchen drop the prefix.
    QVariantMap withoutPrefix = root;
    withoutPrefix.remove("billPrefix");
    const Caller superadmin{"founder", {{"superadmin", true}}, false};
    // The claim must be the boolean true. QVariant turns the text "true" into true when asked for
    // a bool, so a rule that merely converted the claim would let this caller in.
    const Caller textSuperadmin{"pretender", {{"superadmin", "true"}}, false};
    // Belongs to r1 but has no role claim. A missing role has to end in the rights of floor staff,
    // not in those of the counter or of a manager.
    const Caller noRole{"staff-x", {{"restaurantUid", "r1"}}, false};
    const auto denied = ErrorCode::PermissionDenied;
    // Rows come in contrasting pairs where possible: the same request from a role that may and one
    // that may not, or the same caller on its own restaurant and on another. A signed-out caller
    // expects Unauthenticated, other refusals expect PermissionDenied. On a staff document a
    // member may switch only its own isOnline: adding or removing that key passes, while changing
    // pinHash along with it is refused.
    const std::vector<Case> cases = {
        {"owner reads its root", owner("r1"), Access::Get, "restaurants/r1", root, {}, std::nullopt},
        {"owner writes a bill",
         owner("r1"),
         Access::Create,
         "restaurants/r1/bills/b1",
         {},
         {{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", 1}},
         std::nullopt},
        {"owner queries its bills", owner("r1"), Access::List, "restaurants/r1/bills", {}, {}, std::nullopt},
        {"owner changes settings", owner("r1"), Access::Update, "restaurants/r1", root, with("billPrefix", "X"),
         std::nullopt},
        {"owner of a business", owner("r1"), Access::Update, "restaurants/r1/businesses/b2", root,
         with("gstPercentage", 5.0), std::nullopt},
        {"owner reads another restaurant", owner("r1"), Access::Get, "restaurants/r2", {}, {}, denied},
        {"owner queries another's bills", owner("r1"), Access::List, "restaurants/r2/bills", {}, {}, denied},
        {"owner lists every restaurant", owner("r1"), Access::List, "restaurants", {}, {}, denied},
        {"owner's own user document",
         owner("r1"),
         Access::Update,
         "users/r1",
         {},
         {{"lastBusiness", "b2"}},
         std::nullopt},
        {"another user's document", owner("r1"), Access::Get, "users/r2", {}, {}, denied},
        {"every user", owner("r1"), Access::List, "users", {}, {}, denied},
        {"waiter places an order",
         staff("r1", "waiter"),
         Access::Create,
         "restaurants/r1/waiter_orders/WO-1",
         {},
         {{"status", "placed"}, {"items", QVariantList{}}},
         std::nullopt},
        {"waiter sets the meal period", staff("r1", "waiter"), Access::Update, "restaurants/r1", root,
         with("activeMealPeriod", "dinner"), std::nullopt},
        {"waiter changes the bill prefix", staff("r1", "waiter"), Access::Update, "restaurants/r1", root,
         with("billPrefix", "X"), denied},
        {"kitchen removes a settings key", staff("r1", "kitchen"), Access::Update, "restaurants/r1", root,
         withoutPrefix, denied},
        {"rider adds a settings key", staff("r1", "delivery"), Access::Update, "restaurants/r1", root,
         with("upiId", "me@upi"), denied},
        {"rider deletes the root", staff("r1", "delivery"), Access::Delete, "restaurants/r1", root, {}, denied},
        {"waiter of a business root", staff("r1", "waiter"), Access::Update, "restaurants/r1/businesses/b2", root,
         with("gstPercentage", 5.0), denied},
        {"waiter writes the void PIN hash",
         staff("r1", "waiter"),
         Access::Update,
         "restaurants/r1/private/security",
         {{"voidPinHash", "a"}},
         {{"voidPinHash", "b"}},
         denied},
        {"kitchen writes a business's PIN hash",
         staff("r1", "kitchen"),
         Access::Create,
         "restaurants/r1/businesses/b2/private/security",
         {},
         {{"voidPinHash", "b"}},
         denied},
        {"staff without a role is floor staff", noRole, Access::Update, "restaurants/r1", root, with("billPrefix", "X"),
         denied},
        {"manager changes settings", staff("r1", "manager"), Access::Update, "restaurants/r1", root,
         with("billPrefix", "X"), std::nullopt},
        {"cashier sets the void PIN hash",
         staff("r1", "cashier"),
         Access::Update,
         "restaurants/r1/private/security",
         {{"voidPinHash", "a"}},
         {{"voidPinHash", "b"}},
         std::nullopt},
        {"waiter of another restaurant", staff("r2", "waiter"), Access::Get, "restaurants/r1/bills/b1", {}, {}, denied},
        {"manager of another restaurant",
         staff("r2", "manager"),
         Access::List,
         "restaurants/r1/waiter_orders",
         {},
         {},
         denied},
        {"signed out", Caller{}, Access::Get, "restaurants/r1", {}, {}, ErrorCode::Unauthenticated},
        {"signed out app config", Caller{}, Access::Get, "app_config/demo_videos", {}, {}, ErrorCode::Unauthenticated},
        {"staff reads app config", staff("r1", "waiter"), Access::Get, "app_config/demo_videos", {}, {}, std::nullopt},
        {"owner queries products", owner("r1"), Access::List, "app_config/products/items", {}, {}, std::nullopt},
        {"owner writes app config", owner("r1"), Access::Update, "app_config/demo_videos", {}, {{"a", 1}}, denied},
        {"superadmin writes app config",
         superadmin,
         Access::Create,
         "app_config/products/items/p1",
         {},
         {{"a", 1}},
         std::nullopt},
        {"superadmin as text", textSuperadmin, Access::Create, "app_config/demo_videos", {}, {{"a", 1}}, denied},
        {"owner reads accounts", owner("r1"), Access::Get, "_system/auth/accounts/r1", {}, {}, denied},
        {"superadmin reads pairing codes", superadmin, Access::List, "_system/pairing/codes", {}, {}, denied},
        {"unknown top collection", owner("r1"), Access::Get, "bills/b1", {}, {}, denied},
        {"waiter deletes a bill", staff("r1", "waiter"), Access::Delete, "restaurants/r1/bills/b1", {{"total", 1}}, {},
         denied},
        {"cashier deletes a business's bill", staff("r1", "cashier"), Access::Delete,
         "restaurants/r1/businesses/b2/bills/b1", {{"total", 1}}, {}, denied},
        {"waiter edits a bill", staff("r1", "waiter"), Access::Update, "restaurants/r1/bills/b1", {{"total", 1}},
         {{"total", 2}}, denied},
        {"kitchen deletes an order", staff("r1", "kitchen"), Access::Delete, "restaurants/r1/waiter_orders/WO-1",
         {{"status", "placed"}}, {}, denied},
        {"waiter reads the tables", staff("r1", "waiter"), Access::List, "restaurants/r1/tables", {}, {}, std::nullopt},
        {"waiter adds a table", staff("r1", "waiter"), Access::Create, "restaurants/r1/tables/table-1", {},
         {{"number", 1}}, denied},
        {"cashier renames a zone", staff("r1", "cashier"), Access::Update, "restaurants/r1/businesses/b2/zones/z1",
         {{"name", "Hall"}}, {{"name", "Patio"}}, denied},
        {"manager adds a table", staff("r1", "manager"), Access::Create, "restaurants/r1/tables/table-1", {},
         {{"number", 1}}, std::nullopt},
        {"admin deletes a zone", staff("r1", "admin"), Access::Delete, "restaurants/r1/zones/z1", {{"name", "Hall"}},
         {}, std::nullopt},
        {"owner edits a business's table", owner("r1"), Access::Update, "restaurants/r1/businesses/b2/tables/t1",
         {{"number", 1}}, {{"number", 2}}, std::nullopt},
        {"manager deletes an order", staff("r1", "manager"), Access::Delete, "restaurants/r1/waiter_orders/WO-1",
         {{"status", "placed"}}, {}, std::nullopt},
        {"admin deletes a bill", staff("r1", "admin"), Access::Delete, "restaurants/r1/bills/b1", {{"total", 1}}, {},
         std::nullopt},
        {"owner deletes a bill", owner("r1"), Access::Delete, "restaurants/r1/bills/b1", {{"total", 1}}, {},
         std::nullopt},
        {"cashier deletes the settings", staff("r1", "cashier"), Access::Delete, "restaurants/r1", root, {}, denied},
        {"cashier deletes the void PIN hash", staff("r1", "cashier"), Access::Delete,
         "restaurants/r1/private/security", {{"voidPinHash", "a"}}, {}, denied},
        {"manager deletes the void PIN hash", staff("r1", "manager"), Access::Delete,
         "restaurants/r1/private/security", {{"voidPinHash", "a"}}, {}, std::nullopt},
        {"waiter deletes a root without settings", staff("r1", "waiter"), Access::Delete, "restaurants/r1",
         {{"activeMealPeriod", "lunch"}}, {}, denied},
        {"manager deletes a business", staff("r1", "manager", "b2"), Access::Delete, "restaurants/r1/businesses/b2", root,
         {}, std::nullopt},
        {"manager of another deletes a bill", staff("r2", "manager"), Access::Delete, "restaurants/r1/bills/b1",
         {{"total", 1}}, {}, denied},
        {"waiter adds a staff member", staff("r1", "waiter"), Access::Create, "restaurants/r1/staff/s9", {},
         {{"mobile", "9876543210"}}, denied},
        {"manager edits a business's staff member", staff("r1", "manager"), Access::Update,
         "restaurants/r1/businesses/b2/staff/s1", {{"role", "waiter"}}, {{"role", "admin"}}, denied},
        {"waiter reads the staff list", staff("r1", "waiter"), Access::List, "restaurants/r1/staff", {}, {},
         std::nullopt},
        {"owner adds a staff member", owner("r1"), Access::Create, "restaurants/r1/staff/s9", {},
         {{"mobile", "9876543210"}}, std::nullopt},
        {"admin token adds a staff member", staff("r1", "admin"), Access::Create, "restaurants/r1/staff/s9", {},
         {{"mobile", "9876543210"}}, std::nullopt},
        {"rider goes online", staff("r1", "delivery"), Access::Update, "restaurants/r1/staff/s-delivery",
         {{"role", "delivery"}}, {{"role", "delivery"}, {"isOnline", true}}, std::nullopt},
        {"rider goes offline in a business", staff("r1", "delivery", "b2"), Access::Update,
         "restaurants/r1/businesses/b2/staff/s-delivery", {{"role", "delivery"}, {"isOnline", true}},
         {{"role", "delivery"}}, std::nullopt},
        {"waiter rewrites its own role", staff("r1", "waiter"), Access::Update, "restaurants/r1/staff/s-waiter",
         {{"role", "waiter"}}, {{"role", "admin"}}, denied},
        {"waiter rewrites its own PIN hash", staff("r1", "waiter"), Access::Update, "restaurants/r1/staff/s-waiter",
         {{"pinHash", "aaaa"}}, {{"pinHash", "bbbb"}, {"isOnline", true}}, denied},
        {"rider flags another member online", staff("r1", "delivery"), Access::Update, "restaurants/r1/staff/s-waiter",
         {{"role", "waiter"}}, {{"role", "waiter"}, {"isOnline", true}}, denied},
        {"rider creates its own document", staff("r1", "delivery"), Access::Create, "restaurants/r1/staff/s-delivery",
         {}, {{"isOnline", true}}, denied},
        {"waiter deletes its own document", staff("r1", "waiter"), Access::Delete, "restaurants/r1/staff/s-waiter",
         {{"role", "waiter"}}, {}, denied},
        {"the server itself", Caller{{}, {}, true}, Access::Update, "_system/auth/accounts/r1", {}, {}, std::nullopt},
    };
    // Rows do not depend on each other, as nothing is stored between them; a new one can go
    // anywhere in the table.
    for (const auto &c : cases) check(c);
}

// The void PIN hash is read only by the owner and the roles that void or discount.
TEST(AccessRules, SecurityDocumentIsReadByTheRolesThatVoid) {
    const auto denied = ErrorCode::PermissionDenied;
    // The same document under the restaurant's root and under a business. Both are tried, because
    // a rule written for the shorter path alone would leave the hash of a business open to the
    // floor.
    const QString top = "restaurants/r1/private/security";
    const QString business = "restaurants/r1/businesses/b2/private/security";
    // Reading the document and querying its collection must agree: a query returns the documents
    // themselves, so a waiter refused the Get but allowed the List would still obtain the hash.
    // The last row shows that the refusal is confined to the private collection and the waiter
    // keeps its access to the root.
    const std::vector<Case> cases = {
        {"owner reads", owner("r1"), Access::Get, top, {}, {}, std::nullopt},
        {"admin reads", staff("r1", "admin"), Access::Get, top, {}, {}, std::nullopt},
        {"manager reads", staff("r1", "manager"), Access::Get, top, {}, {}, std::nullopt},
        {"cashier reads", staff("r1", "cashier"), Access::Get, top, {}, {}, std::nullopt},
        {"cashier reads a business's", staff("r1", "cashier", "b2"), Access::Get, business, {}, {}, std::nullopt},
        {"waiter reads", staff("r1", "waiter"), Access::Get, top, {}, {}, denied},
        {"kitchen reads", staff("r1", "kitchen"), Access::Get, top, {}, {}, denied},
        {"rider reads", staff("r1", "delivery"), Access::Get, top, {}, {}, denied},
        {"staff without a role reads",
         Caller{"staff-x", {{"restaurantUid", "r1"}}, false},
         Access::Get,
         top,
         {},
         {},
         denied},
        {"waiter reads a business's", staff("r1", "waiter"), Access::Get, business, {}, {}, denied},
        {"waiter queries the private collection",
         staff("r1", "waiter"),
         Access::List,
         "restaurants/r1/private",
         {},
         {},
         denied},
        {"rider queries a business's private collection",
         staff("r1", "delivery"),
         Access::List,
         "restaurants/r1/businesses/b2/private",
         {},
         {},
         denied},
        {"manager queries the private collection",
         staff("r1", "manager"),
         Access::List,
         "restaurants/r1/private",
         {},
         {},
         std::nullopt},
        {"cashier of another restaurant reads", staff("r2", "cashier"), Access::Get, top, {}, {}, denied},
        {"owner of another restaurant reads", owner("r2"), Access::Get, top, {}, {}, denied},
        {"waiter still reads the root", staff("r1", "waiter"), Access::Get, "restaurants/r1", {}, {}, std::nullopt},
    };
    for (const auto &c : cases) check(c);
}

TEST(AccessRules, CollectionGroupQueriesAreTheServersOnly) {
    // A group query is not tied to the path of one restaurant, so owning r1 is no ground for
    // allowing it.
    QuerySpec group;
    group.collectionId = "staff";
    group.collectionGroup = true;
    // Here the request carries the query itself, unlike in check(), because the path alone does
    // not tell the rules that a group is asked for. The request keeps a pointer to the spec, which
    // therefore has to outlive it.
    const AccessRequest r{Access::List, group.collectionPath(), nullptr, nullptr, &group};
    // A set result is a refusal, so this expects the owner to be turned away.
    ASSERT_TRUE(checkAccess(accessRuleTable(), owner("r1"), r));
    // A copy, so that the first request keeps pointing at an unchanged spec. Owners may list under
    // app_config by path, as the first table shows; a group that merely bears that name must not
    // inherit the permission.
    QuerySpec appConfig = group;
    appConfig.collectionId = "app_config";
    const AccessRequest r2{Access::List, appConfig.collectionPath(), nullptr, nullptr, &appConfig};
    EXPECT_TRUE(checkAccess(accessRuleTable(), owner("r1"), r2)) << "a group named like a shared collection";
}

// Who may read (r), create or change (w), only create (c) and delete (d) in each collection, role by role, under the
// restaurant's root and under a business. Rows are where a new collection adds its line.
TEST(AccessRules, RolesPerCollection) {
    // The rights of each role in one collection, as letters. An empty string means no access at
    // all, and "rc" means get, list and create but neither update nor delete.
    struct Row {
        const char *collection;
        // The order of these columns is the order of the strings in every row, and the compiler
        // cannot notice two that are swapped, since they share one type.
        const char *owner, *admin, *manager, *cashier, *waiter, *kitchen, *rider;
    };
    // Letters are independent of each other: "rd" on loyalty_claims lets an admin read and delete
    // while creating and updating are refused, and only the owner has the full "rwd" there.
    const std::vector<Row> rows = {
        {"attendance", "rwd", "rwd", "rwd", "", "", "", ""},
        {"salary_payments", "rwd", "rwd", "rwd", "", "", "", ""},
        {"money_accounts", "rwd", "rwd", "rwd", "r", "", "", ""},
        {"fund_transfers", "rwd", "rwd", "rwd", "r", "", "", ""},
        {"settlements", "rwd", "rwd", "rwd", "r", "", "", ""},
        {"money_movements", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"expenses", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"parties", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"purchase_bills", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"inventory_movements", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"cash_sessions", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"day_closes", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        {"cash_session_locks", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"customers", "rwd", "rwd", "rwd", "rw", "", "", ""},
        {"counter_claims", "rwd", "rwd", "rwd", "rwd", "", "", ""},
        {"close_batch_claims", "rwd", "rwd", "rwd", "rwd", "", "", ""},
        {"delivery_bill_claims", "rwd", "rwd", "rwd", "rwd", "", "", ""},
        {"order_edits", "rwd", "rwd", "rwd", "rc", "", "", ""},
        {"loyalty_claims", "rwd", "rd", "rd", "r", "", "", ""},
        {"loyalty_customers", "rwd", "rd", "rd", "r", "", "", ""},
        {"tables", "rwd", "rwd", "rwd", "r", "r", "r", "r"},
        {"zones", "rwd", "rwd", "rwd", "r", "r", "r", "r"},
        // Whatever has no row of its own: the counter writes, the floor reads.
        {"notes_of_the_day", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        {"inventory", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        // The kitchen asks for stock, the admin shell answers; the rest of the floor has no part in it.
        {"inventory_requests", "rwd", "rwd", "rwd", "rw", "", "rc", ""},
        {"menu_items", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        {"categories", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        {"bills", "rwd", "rwd", "rwd", "rw", "r", "r", "r"},
        // A rider writes only the stage of a delivery it carries (its own tests).
        {"waiter_orders", "rwd", "rwd", "rwd", "rw", "rw", "rw", "r"},
    };
    // One document serves every collection, so it has to satisfy the strictest of them. Without
    // billNumber, items and status, the writes to bills and waiter_orders would be refused for
    // their shape and not for the role, and the table would report the wrong thing.
    const QVariantMap doc{{"billNumber", "ZB0001"}, {"status", "placed"}, {"items", QVariantList{}}, {"name", "x"}};
    // Turns the refusal around: true means that the rules found nothing against the request.
    const auto allowed = [](const Caller &c, Access a, const QString &path, const QVariantMap &d) {
        // An update passes the same document as before and after, so nothing in it changes. That
        // tests the right to write in the collection at all; limits on single fields need rows
        // with differing maps, as in the first table.
        AccessRequest r{a, path, a == Access::Create ? nullptr : &d, a == Access::Delete ? nullptr : &d, nullptr};
        return !checkAccess(accessRuleTable(), c, r);
    };
    for (const auto &row : rows) {
        // Each row is tried under the main business, written as the empty string, and under b2.
        // The outsiders at the end of the list have no rights in either round. The last of them
        // switches: a manager of b3 for the main business, and a manager of the main business for
        // b2, so staff rights do not carry over in either direction.
        for (const QString business : {"", "b2"}) {
            // Each business's own staff: its entry is under that business.
            const std::vector<std::pair<Caller, const char *>> roles = {
                {owner("r1"), row.owner},
                {staff("r1", "admin", business), row.admin},
                {staff("r1", "manager", business), row.manager},
                {staff("r1", "cashier", business), row.cashier},
                {staff("r1", "waiter", business), row.waiter},
                {staff("r1", "kitchen", business), row.kitchen},
                {staff("r1", "delivery", business), row.rider},
                {owner("r2"), ""},
                {staff("r2", "manager"), ""},
                {staff("r1", "manager", business.isEmpty() ? "b3" : ""), ""},  // another business's
            };
            // For bills this gives restaurants/r1/bills/d1 in the first round and
            // restaurants/r1/businesses/b2/bills/d1 in the second.
            const QString root = business.isEmpty() ? QString("restaurants/r1") : "restaurants/r1/businesses/" + business;
            const QString collection = root + "/" + row.collection;
            const QString path = collection + "/d1";
            for (const auto &[caller, may] : roles) {
                // The loops share the same assertions, so the message has to name the failing
                // cell. An owner has no role claim and shows up with nothing after the slash.
                const std::string who = caller.uid.toStdString() + "/" +
                                        caller.claims.value("role").toString().toStdString() + " on " +
                                        path.toStdString();
                const QString m = QString::fromLatin1(may);
                EXPECT_EQ(allowed(caller, Access::Get, path, doc), m.contains('r')) << who << " get";
                // A List is asked of the collection, the other kinds of access of the document in
                // it. Both reading rights hang on the same letter, so a role can never list what
                // it may not get.
                EXPECT_EQ(allowed(caller, Access::List, collection, doc), m.contains('r')) << who << " list";
                // Creating is granted by either letter, updating by "w" alone. With "rc" the
                // kitchen may file an inventory request but not alter it afterwards.
                EXPECT_EQ(allowed(caller, Access::Create, path, doc), m.contains('w') || m.contains('c')) << who << " create";
                EXPECT_EQ(allowed(caller, Access::Update, path, doc), m.contains('w')) << who << " update";
                EXPECT_EQ(allowed(caller, Access::Delete, path, doc), m.contains('d')) << who << " delete";
            }
        }
    }
}

TEST(AccessRules, ABillOrAnOrderIsNeverLeftWithoutItsShape) {
    // A complete bill and a complete order, used as the stored state. The rows then take away one
    // part or all of it.
    const QVariantMap bill{{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", 10}};
    const QVariantMap order{{"status", "placed"}, {"items", QVariantList{}}};
    const auto denied = ErrorCode::PermissionDenied;
    // These refusals hit roles that may otherwise write the collection, the owner included, so
    // they come from the content alone. A field set to null counts as missing. An update is
    // measured against what was stored: WO-2 never had items and may go to "served" without them,
    // while the full order may not lose its own.
    const std::vector<Case> cases = {
        {"owner empties a bill", owner("r1"), Access::Update, "restaurants/r1/bills/b1", bill, {}, denied},
        {"cashier writes a bill without a number", staff("r1", "cashier"), Access::Create, "restaurants/r1/bills/b1", {},
         {{"items", QVariantList{}}, {"total", 1}}, denied},
        {"manager drops a bill's lines", staff("r1", "manager"), Access::Update, "restaurants/r1/businesses/b2/bills/b1",
         bill, {{"billNumber", "ZB0001"}, {"total", 10}}, denied},
        {"waiter empties an order", staff("r1", "waiter"), Access::Update, "restaurants/r1/waiter_orders/WO-1", order,
         {}, denied},
        {"kitchen nulls an order's status", staff("r1", "kitchen"), Access::Update, "restaurants/r1/waiter_orders/WO-1",
         order, {{"status", QVariant()}, {"items", QVariantList{}}}, denied},
        {"cashier voids a bill", staff("r1", "cashier"), Access::Update, "restaurants/r1/bills/b1", bill,
         {{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", 10}, {"isCancelled", true}}, std::nullopt},
        {"kitchen moves an order on", staff("r1", "kitchen"), Access::Update, "restaurants/r1/waiter_orders/WO-1",
         order, {{"status", "ready"}, {"items", QVariantList{}}}, std::nullopt},
        // A record stored before it had a field is not held to that field.
        {"an old order without lines", staff("r1", "waiter"), Access::Update, "restaurants/r1/waiter_orders/WO-2",
         {{"status", "placed"}}, {{"status", "served"}}, std::nullopt},
    };
    for (const auto &c : cases) check(c);
}

// The server enforces the rules on every read, write, query and listener of a device.
TEST(AccessRules, ServerRefusesOverTheWire) {
    ServerWorld world(Backend::Sqlite);
    // The rule has to be in place before the first device writes, since everything below, the
    // seeding included, is meant to pass through it.
    world.engine->setAccessRule(restaurantAccessRule());
    NetDevice r1 = world.device(world.tokens->issue("r1"));
    NetDevice r2 = world.device(world.tokens->issue("r2"));
    // The rights of a device come from the claims in its token. This one names a restaurant and a
    // role but no business, so it is a waiter of the main business of r1.
    NetDevice waiter = world.device(world.tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "waiter"}}));
    // Both documents are seeded by the owner and awaited. The waiter's later writes to the root
    // are thus updates of existing settings, and the other owner is refused a bill that really
    // exists.
    await(r1.db.doc("restaurants/r1").set({{"billPrefix", "ZB"}}));
    await(r1.db.doc("restaurants/r1/bills/b1").set({{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", 10}}));

    // Source::Server makes the device ask the server, so the error is the server's answer and not
    // the state of a local copy.
    EXPECT_EQ(failure(r2.db.doc("restaurants/r1/bills/b1").get(Source::Server)), ErrorCode::PermissionDenied);
    EXPECT_EQ(failure(r2.db.collection("restaurants/r1/bills").get(Source::Server)), ErrorCode::PermissionDenied);
    EXPECT_EQ(failure(r2.db.doc("restaurants/r1/bills/b2").set({{"total", 1}})), ErrorCode::PermissionDenied);
    // Looks into the store directly: an error on the device alone would not prove that nothing was
    // written.
    EXPECT_FALSE(world.stored("restaurants/r1/bills/b2"));
    QueryEvents refused;
    auto reg = r2.db.collection("restaurants/r1/bills").listen(refused.onNext(), refused.onError());
    // The refusal of a listener arrives later, through its error callback, so the test has to wait
    // for it. ASSERT stops here if none comes, because the next line reads the first error.
    ASSERT_TRUE(waitUntil([&] { return !refused.errors.empty(); }));
    EXPECT_EQ(refused.errors[0].code(), ErrorCode::PermissionDenied);
    // A refused listener is finished, not waiting for a later permission.
    EXPECT_FALSE(reg.isActive());

    // The waiter's order goes through, the settings change is refused and not queued again.
    await(waiter.db.doc("restaurants/r1/waiter_orders/WO-1").set({{"status", "placed"}, {"items", QVariantList{}}}));
    // A merge sends only the key to change, so the rules have to judge the merged result against
    // the stored root, where billPrefix would turn from "ZB" into "XX".
    EXPECT_EQ(failure(waiter.db.doc("restaurants/r1").set({{"billPrefix", "XX"}}, SetOptions::merge())),
              ErrorCode::PermissionDenied);
    // The same device and the same document, now with the one key a waiter may set. That it
    // completes also shows that the refused write before it does not hold up the ones that follow.
    await(waiter.db.doc("restaurants/r1").set({{"activeMealPeriod", "dinner"}}, SetOptions::merge()));
    // Both keys are checked, since the merge must bring in "dinner" and leave the prefix as the
    // owner set it.
    EXPECT_EQ(world.stored("restaurants/r1")->value("billPrefix").toString(), "ZB");
    EXPECT_EQ(world.stored("restaurants/r1")->value("activeMealPeriod").toString(), "dinner");
    // Read through the waiter's own device and not from the store: a refused change that was still
    // pending there would be laid over the server's answer and show "XX".
    const auto seen = await(waiter.db.doc("restaurants/r1").get(Source::Server));
    EXPECT_EQ(seen.get("billPrefix").toString(), "ZB") << "the refused write still shows on the waiter's device";
}

}  // namespace
