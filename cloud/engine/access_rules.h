#pragma once

#include "cloud/engine/access.h"

#include <QSet>
#include <QString>

#include <vector>

namespace cloud::engine {

// Who a grant is for. The first {name} of a rule's pattern names whose tree the path is
// (the restaurant's or the user's uid).
enum class Audience {
    Owner,          // the account whose uid names the tree
    Staff,          // a staff token of that restaurant ("restaurantUid" claim), any role
    ManagingStaff,  // a staff token with role "admin", "manager" or "cashier"
    FloorStaff,     // any other staff role: waiters, kitchen, riders
    Manager,        // a staff token with role "admin" or "manager"
    Admin,          // a staff token with role "admin"
    Kitchen,        // a staff token with role "kitchen"
    Self,           // the account whose uid names the document
    SignedIn,       // any signed-in account
    Superadmin,     // an account with the claim "superadmin" true
};

namespace ops {
constexpr unsigned get = 1u << unsigned(Access::Get);
constexpr unsigned list = 1u << unsigned(Access::List);
constexpr unsigned create = 1u << unsigned(Access::Create);
constexpr unsigned update = 1u << unsigned(Access::Update);
constexpr unsigned remove = 1u << unsigned(Access::Delete);
constexpr unsigned read = get | list;
constexpr unsigned write = create | update | remove;
constexpr unsigned edit = create | update;  // every write but a delete
constexpr unsigned all = read | write;
}  // namespace ops

// A further condition of a grant.
enum class Guard {
    None,
    KeepsSettingsKeys,  // the write leaves every shared settings key of the document as it was
    OwnPresenceOnly,    // an update of the caller's own staff document ("staffId" claim) that changes "isOnline" only
    FloorOrderChange,   // a change of an order that a floor role may make (see floorMayChangeOrder)
};

struct Grant {
    Audience audience;
    unsigned operations;
    Guard guard = Guard::None;
};

// Paths are matched segment by segment: a literal, a {name} for any one segment, or a final
// "**" for one or more further segments. A query is matched as a document of its collection.
// No grants: reachable by the server only.
struct PathRule {
    QString pattern;
    std::vector<Grant> grants;
};

// The rules of the restaurant cloud, most specific first: the first rule whose pattern
// matches a path decides, and a path no rule matches is refused.
const std::vector<PathRule> &accessRuleTable();

// The shared settings keys of a restaurant's (or business's) root document.
const QSet<QString> &settingsKeys();

// nullopt when `rules` let the caller make the access; else permission-denied (or
// unauthenticated for a caller who is not signed in).
std::optional<Error> checkAccess(const std::vector<PathRule> &rules, const Caller &caller,
                                 const AccessRequest &request);

// "admin", "manager" and "cashier": the roles that work the counter and the back office.
bool isManagingRole(const QString &role);

// The engine's access rule over accessRuleTable().
AccessRule restaurantAccessRule();

}  // namespace cloud::engine
