// Two restaurants on one server: nothing one sends, replayed or not, signed in or not, reads,
// changes or fails the other's data. Each case runs in process and over the wire.
#include "raw_link.h"

#include "cloud/engine/access_rules.h"
#include "cloud/engine/staff_standing.h"
#include "cloud/value/document_limits.h"
#include "cloud/wire/wire_protocol.h"

using namespace cloud;
using namespace cloud::engine;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// Wire sends each commit over a connection, InProcess calls the engine directly. Tests written
// against Tenants::commit need not know which is in use.
enum class Route { InProcess, Wire };

// A bill as the till stores it: the store never takes one without its number and lines.
QVariantMap billDoc(const QVariant &total) {
    return {{"billNumber", "ZB0001"}, {"items", QVariantList{}}, {"total", total}};
}
Write deleteDoc(const QString &path) {
    return Write{Write::Kind::Delete, path, {}, false, {}};
}

using Outcome = std::variant<CommitResult, Error>;

// Every test gets a new world with two restaurants, r1 holding a bill, a PIN hash and an account
// record. Requests go through commit, which gives a refusal back as a value on both routes, so one
// expectation serves the engine and the connection alike.
class Tenants : public ::testing::TestWithParam<std::tuple<Backend, Route>> {
protected:
    void SetUp() override {
        if (std::get<0>(GetParam()) == Backend::Postgres) REQUIRE_POSTGRES();
        world = std::make_unique<ServerWorld>(std::get<0>(GetParam()));
        // The rule is in place before the seeding, which is done as kServer: it writes the account
        // record that the tests below see refused even to r1's owner.
        world->engine->setAccessRule(restaurantAccessRule());
        world->engine->commit(kServer, {{setDoc("restaurants/r1", {{"restaurantName", "One"}}),
                                         setDoc("restaurants/r1/bills/b1", billDoc(250)),
                                         setDoc("restaurants/r1/private/security", {{"voidPinHash", "secret"}}),
                                         setDoc("_system/auth/accounts/r1", {{"phoneNumber", "+919800000001"}}),
                                         setDoc("restaurants/r2", {{"restaurantName", "Two"}})},
                                        {},
                                        0});
        // An owner's token carries only a uid, which is the restaurant's id. Staff tokens name
        // their restaurant and role in claims; these two have no staffId, so the test of staff
        // entries issues its own.
        owner1 = world->tokens->issue("r1");
        owner2 = world->tokens->issue("r2");
        waiter1 = world->tokens->issue("w1", {{"restaurantUid", "r1"}, {"role", "waiter"}});
        manager1 = world->tokens->issue("m1", {{"restaurantUid", "r1"}, {"role", "manager"}});
    }

    // Over the wire the link already answers with an Outcome. In process the engine throws, and
    // the catch turns the Error into the same kind of value, including one thrown while the token
    // is verified.
    Outcome commit(const QString &token, const CommitRequest &r) {
        if (std::get<1>(GetParam()) == Route::Wire) {
            return link(token).commit(r);
        }
        try {
            // An empty token stands for a caller who is not signed in and is not verified at all;
            // the probes expect Unauthenticated for it.
            const Caller c = token.isEmpty() ? Caller{} : world->tokens->verify(token);
            return world->engine->commit(c, r);
        } catch (const Error &e) {
            return e;
        }
    }

    // The world is declared before the map of connections, so the connections are destroyed first,
    // while the server they are joined to still exists.
    std::unique_ptr<ServerWorld> world;
    QString owner1, owner2, waiter1, manager1;

    // One connection per token, opened on first use.
    std::map<QString, std::unique_ptr<RawLink>> open;
    // The returned reference stays good when further tokens are added, because the map holds
    // pointers. A test can therefore keep the links of two callers at once.
    RawLink &link(const QString &token) {
        auto &l = open[token];
        if (!l) l = std::make_unique<RawLink>(world->url(), token);
        return *l;
    }
};

// A refusal holds no documents, so it counts as showing nothing. A result counts as soon as one of
// its documents has a field in it.
bool holdsDocumentData(const Outcome &o) {
    const auto *r = std::get_if<CommitResult>(&o);
    if (!r) return false;
    for (const auto &d : r->documents)
        if (!d.data.isEmpty()) return true;
    return false;
}

// No value means the commit was accepted. ASSERT_FALSE on the result therefore reads as success,
// and tables can use std::nullopt for a write that is allowed.
std::optional<ErrorCode> refusalOf(const Outcome &o) {
    if (const auto *e = std::get_if<Error>(&o)) return e->code();
    return std::nullopt;
}

TEST_P(Tenants, AReplayIsCheckedForAccessFirstAndKeyedByItsCaller) {
    // r1's till applies batch 7.
    ASSERT_FALSE(refusalOf(commit(owner1, {{setDoc("restaurants/r1/bills/b2", billDoc(40))}, "till-1", 7})));
    // Taken right after the till's batch, this version serves twice: it must not move while the
    // probes are refused, and the till's own replay must be answered with it.
    const qint64 afterTill = world->engine->version();

    struct Probe {
        const char *name;
        QString token;
        QString path;
        ErrorCode refusal;
    };
    // The probes cover callers from outside and inside r1, since a member of the restaurant may
    // not use a replay to reach the account record either.
    const std::vector<Probe> probes = {
        {"another owner replays the till's batch on a bill", owner2, "restaurants/r1/bills/b1",
         ErrorCode::PermissionDenied},
        {"signed out replays on a bill", {}, "restaurants/r1/bills/b1", ErrorCode::Unauthenticated},
        {"another owner replays on the PIN hash", owner2, "restaurants/r1/private/security",
         ErrorCode::PermissionDenied},
        {"the owner replays on his account record", owner1, "_system/auth/accounts/r1", ErrorCode::PermissionDenied},
        {"a waiter replays on the account record", waiter1, "_system/auth/accounts/r1", ErrorCode::PermissionDenied},
    };
    for (const auto &p : probes) {
        for (const auto &w : {setDoc(p.path, {{"x", 1}}), deleteDoc(p.path)}) {
            // Number 1 lies below the 7 already applied for till-1. If the replay were looked up
            // before the access check, it could be answered as an old batch; the refusal shows
            // that access comes first.
            const Outcome o = commit(p.token, {{w}, "till-1", 1});
            EXPECT_EQ(refusalOf(o), p.refusal) << p.name;
            EXPECT_FALSE(holdsDocumentData(o)) << p.name << ": the answer shows another's document";
        }
    }
    EXPECT_EQ(world->engine->version(), afterTill);
    EXPECT_EQ(world->stored("restaurants/r1/bills/b1")->value("total").toInt(), 250);

    // r2 using the same client id and number is not taken for r1's batch: it is stored.
    const Outcome own = commit(owner2, {{setDoc("restaurants/r2/bills/x", billDoc(9))}, "till-1", 7});
    ASSERT_FALSE(refusalOf(own));
    // The version must be the one r2's restaurant now stands at. An answer taken from r1's batch
    // with the same client id and number would bring r1's version instead.
    EXPECT_EQ(std::get<CommitResult>(own).version, world->engine->version("restaurants/r2")) << "stored as its own";
    ASSERT_TRUE(world->stored("restaurants/r2/bills/x"));

    // r1's own batch sent again is answered as the first time and not applied twice.
    const Outcome again = commit(owner1, {{setDoc("restaurants/r1/bills/b2", billDoc(41))}, "till-1", 7});
    // The repeat carries a total of 41 where the first batch had 40. The stored 40 thus proves
    // that the second was not applied, and the version is the earlier one although r2 has written
    // since.
    ASSERT_FALSE(refusalOf(again));
    EXPECT_EQ(std::get<CommitResult>(again).version, afterTill);
    EXPECT_EQ(world->stored("restaurants/r1/bills/b2")->value("total").toInt(), 40);
    // Sent again through a path the caller may no longer write, it is refused, not answered.
    EXPECT_EQ(refusalOf(commit(owner1, {{setDoc("_system/auth/accounts/r1", {{"x", 1}})}, "till-1", 7})),
              ErrorCode::PermissionDenied);
}

TEST_P(Tenants, ARefusedWriteTellsNothingOfWhatExistsOrWhen) {
    // The engine's version is also the bill's version only because the seeding is the one commit
    // so far. A commit added before this line would make the exact-version probe miss.
    const qint64 b1Version = world->stored("restaurants/r1/bills/b1") ? world->engine->version() : 0;
    const auto update = [](const QString &path, Precondition pre) {
        return Write{Write::Kind::Update, path, {{"total", 1}}, false, pre};
    };
    const auto set = [](const QString &path, Precondition pre) {
        return Write{Write::Kind::Set, path, billDoc(1), false, pre};
    };
    struct Probe {
        const char *name;
        Write write;
    };
    // The probes come in contrasts: a bill that exists and one that does not, the right version
    // and a wrong one. An outsider must get the same code for all six, or the difference would
    // tell him what is stored.
    const std::vector<Probe> probes = {
        {"update of a bill that exists", update("restaurants/r1/bills/b1", {})},
        {"update of a bill that does not", update("restaurants/r1/bills/none", {})},
        {"write at the bill's exact version", set("restaurants/r1/bills/b1", Precondition::atVersion(b1Version))},
        {"write at another version", set("restaurants/r1/bills/b1", Precondition::atVersion(b1Version + 7))},
        {"write where the bill must be missing", set("restaurants/r1/bills/b1", Precondition::missing())},
        {"write where a bill must exist", set("restaurants/r1/bills/none", Precondition::exists())},
    };
    for (const auto &p : probes) {
        EXPECT_EQ(refusalOf(commit(owner2, {{p.write}, {}, 0})), ErrorCode::PermissionDenied) << p.name;
        // The same probe is turned round: restaurants/r1/bills/b1 becomes restaurants/r2/bills/b1
        // and is sent by r1's waiter. That bill was never stored, so here too a missing document
        // must not show through.
        EXPECT_EQ(refusalOf(commit(waiter1, {{Write{p.write.kind, QString(p.write.path).replace("r1", "r2"),
                                                    p.write.data, false, p.write.precondition}},
                                             {},
                                             0})),
                  ErrorCode::PermissionDenied)
            << p.name << " (another restaurant's waiter)";
    }
    EXPECT_EQ(world->stored("restaurants/r1/bills/b1")->value("total").toInt(), 250);
    // The restaurant's own owner still hears the precondition's answer.
    EXPECT_EQ(refusalOf(commit(owner1, {{update("restaurants/r1/bills/none", {})}, {}, 0})), ErrorCode::NotFound);
    EXPECT_EQ(refusalOf(commit(owner1, {{set("restaurants/r1/bills/b1", Precondition::missing())}, {}, 0})),
              ErrorCode::AlreadyExists);
}

TEST_P(Tenants, StaffAccessEndsWithTheStaffEntry) {
    // The clock is a plain variable that the standing reads by reference, so the test can move
    // time on without waiting.
    qint64 nowMs = 1'000'000;
    world->engine->setAccessRule(withStaffStanding(
        restaurantAccessRule(), std::make_shared<StaffStanding>(world->engine->storage(), [&] { return nowMs; })));
    // The entry s2 has no isActive field and s3 has no entry at all. The writes below show that a
    // missing field counts as active, while a missing entry is refused.
    world->engine->commit(kServer, {{setDoc("restaurants/r1/staff/s1", {{"name", "Ravi"}, {"isActive", true}}),
                                     setDoc("restaurants/r1/staff/s2", {{"name", "Anu"}})},
                                    {},
                                    0});
    const QString removed = world->tokens->issue("p1", {{"restaurantUid", "r1"}, {"staffId", "s1"}, {"role", "cashier"}});
    const QString deactivated =
        world->tokens->issue("p2", {{"restaurantUid", "r1"}, {"staffId", "s2"}, {"role", "manager"}});
    const QString neverListed =
        world->tokens->issue("p3", {{"restaurantUid", "r1"}, {"staffId", "s3"}, {"role", "waiter"}});
    const QString bill = "restaurants/r1/bills/b1";
    EXPECT_FALSE(refusalOf(commit(removed, {{setDoc(bill, billDoc(251))}, {}, 0})));
    EXPECT_FALSE(refusalOf(commit(deactivated, {{setDoc(bill, billDoc(252))}, {}, 0})));
    EXPECT_EQ(refusalOf(commit(neverListed, {{setDoc(bill, billDoc(1))}, {}, 0})), ErrorCode::PermissionDenied);

    // One commit ends both kinds of access, by deleting s1 and by setting isActive to false on s2.
    // The tokens stay as they were issued, so a later refusal can come only from the entries.
    world->engine->commit(kServer, {{deleteDoc("restaurants/r1/staff/s1"),
                                     setDoc("restaurants/r1/staff/s2", {{"name", "Anu"}, {"isActive", false}})},
                                    {},
                                    0});
    // Without this step the standing learned from the earlier writes could still be in use. Moving
    // the clock by kRecheckMs makes the entries due to be read again.
    nowMs += StaffStanding::kRecheckMs;
    for (const auto &token : {removed, deactivated}) {
        EXPECT_EQ(refusalOf(commit(token, {{setDoc(bill, billDoc(1))}, {}, 0})), ErrorCode::PermissionDenied);
        EXPECT_EQ(refusalOf(commit(token, {{setDoc("restaurants/r1/waiter_orders/x", {{"status", "placed"}})}, {}, 0})),
                  ErrorCode::PermissionDenied);
    }
    // The last accepted write was 252 and each refused one carries 1, so this total shows that
    // none of them got through.
    EXPECT_EQ(world->stored(bill)->value("total").toInt(), 252);
    // The owner is never taken for staff of his own restaurant.
    EXPECT_FALSE(refusalOf(commit(owner1, {{setDoc(bill, billDoc(253))}, {}, 0})));
}

TEST_P(Tenants, TheBackOfficeIsTheManagersAndTheBooksTheCounters) {
    const QString manager2 = world->tokens->issue("m2", {{"restaurantUid", "r2"}, {"role", "manager"}});
    // The staff of the business the documents are under.
    const auto member = [&](const char *uid, const char *role, const QString &business) {
        // The main business is expressed by leaving businessId out, not by an empty claim. The uid
        // gets the business added, so m1 becomes m1b2 and the members of the two businesses stay
        // apart.
        QVariantMap claims{{"restaurantUid", "r1"}, {"role", role}};
        if (!business.isEmpty()) claims.insert("businessId", business);
        return world->tokens->issue(QString::fromLatin1(uid) + business, claims);
    };
    struct Row {
        const char *collection;
        bool manager, cashier, waiter, kitchen;  // who may write a document there
    };
    // Each row is tried at the restaurant itself and under business b2, by six callers, so a row
    // added here brings twelve writes. The two loyalty collections are closed to all four roles.
    const std::vector<Row> rows = {
        {"salary_payments", true, false, false, false}, {"attendance", true, false, false, false},
        {"money_accounts", true, false, false, false},  {"fund_transfers", true, false, false, false},
        {"expenses", true, true, false, false},         {"parties", true, true, false, false},
        // The kitchen only makes its stock requests (d1 is there by its turn); waiters have no part in them.
        {"purchase_bills", true, true, false, false},   {"inventory_requests", true, true, false, false},
        {"menu_items", true, true, false, false},       {"bills", true, true, false, false},
        {"counter_claims", true, true, false, false},   {"delivery_bill_claims", true, true, false, false},
        {"customers", true, true, false, false},        {"day_closes", true, true, false, false},
        {"loyalty_claims", false, false, false, false}, {"loyalty_customers", false, false, false, false},
        {"unlisted_notes", true, true, false, false},
    };
    for (const auto &row : rows) {
        for (const QString business : {"", "b2"}) {
            // The same collection lies at two depths: restaurants/r1/expenses/d1 for the main
            // business and restaurants/r1/businesses/b2/expenses/d1 for the other.
            const QString root = business.isEmpty() ? QString("restaurants/r1") : "restaurants/r1/businesses/" + business;
            const QString path = root + "/" + row.collection + "/d1";
            // A bill needs its number and lines to be stored, so it gets a full document;
            // otherwise a permitted write could be refused for its content instead of its caller.
            const QVariantMap data = QString(row.collection) == "bills" ? billDoc(10) : QVariantMap{{"amount", 10}};
            // The order matters. The manager and the cashier write before the kitchen, so where
            // they are allowed the kitchen meets a document that exists. The owner and manager of
            // r2 come last and are refused in every row.
            const std::vector<std::pair<QString, bool>> who = {
                {member("m1", "manager", business), row.manager}, {member("c1", "cashier", business), row.cashier},
                {member("w1", "waiter", business), row.waiter},   {member("k1", "kitchen", business), row.kitchen},
                {owner2, false},                                  {manager2, false}};
            for (const auto &[token, may] : who) {
                const auto refusal = refusalOf(commit(token, {{setDoc(path, data)}, {}, 0}));
                EXPECT_EQ(refusal, may ? std::nullopt : std::optional(ErrorCode::PermissionDenied))
                    << path.toStdString() << " by " << world->tokens->verify(token).uid.toStdString();
            }
        }
    }
}

TEST_P(Tenants, AStaffMemberReachesOnlyTheBusinessItsEntryIsUnder) {
    // Both businesses get a bill with the same id, x, so only the business in the path separates
    // what a member reaches from what he does not.
    world->engine->commit(kServer, {{setDoc("restaurants/r1/businesses/b1/bills/x", billDoc(1)),
                                     setDoc("restaurants/r1/businesses/b2/bills/x", billDoc(2)),
                                     setDoc("restaurants/r1/businesses/b2/expenses/x", {{"amount", 5}})},
                                    {},
                                    0});
    const QString cashierB1 =
        world->tokens->issue("cb1", {{"restaurantUid", "r1"}, {"businessId", "b1"}, {"role", "cashier"}});
    const QString waiterB1 = world->tokens->issue("wb1", {{"restaurantUid", "r1"}, {"businessId", "b1"}, {"role", "waiter"}});
    struct Case {
        QString token;
        QString path;
        bool reaches;
    };
    // A member of business b1 does not reach the main business's bills, and the main business's
    // manager does not reach those of b2: neither place includes the other. In the main business's
    // path, b1 is a bill's id.
    const std::vector<Case> cases = {
        {cashierB1, "restaurants/r1/businesses/b1/bills/x", true},
        {cashierB1, "restaurants/r1/businesses/b2/bills/x", false},
        {cashierB1, "restaurants/r1/businesses/b2/expenses/x", false},
        {cashierB1, "restaurants/r1/bills/b1", false},
        {waiterB1, "restaurants/r1/businesses/b2/bills/x", false},
        {waiterB1, "restaurants/r1/bills/b1", false},
        {manager1, "restaurants/r1/businesses/b2/bills/x", false},  // a main-business manager
        {manager1, "restaurants/r1/bills/b1", true},
        {cashierB1, "restaurants/r1", true},  // the restaurant's name, which every member reads
    };
    // Over the wire the read goes through a client device and asks for Source::Server, so the rule
    // is judged by the server and not met by a local copy.
    const auto readOf = [&](const QString &token, const QString &path) -> std::optional<ErrorCode> {
        try {
            if (std::get<1>(GetParam()) == Route::Wire) {
                NetDevice device = world->device(token);
                testing_support::runTask(device.db.doc(path).get(cloud::Source::Server));
            } else {
                world->engine->getDocument(world->tokens->verify(token), path);
            }
        } catch (const Error &e) {
            return e.code();
        }
        return std::nullopt;
    };
    for (const auto &c : cases) {
        const auto read = readOf(c.token, c.path);
        EXPECT_EQ(read, c.reaches ? std::nullopt : std::optional(ErrorCode::PermissionDenied)) << c.path.toStdString();
        // The restaurant's own document is here for reading alone, so no bill is written over it.
        if (c.path == "restaurants/r1") continue;
        const auto write = refusalOf(commit(c.token, {{setDoc(c.path, billDoc(9))}, {}, 0}));
        // Only the refusals are judged. A write that reaches its place may store the 9, and no
        // expectation follows it.
        if (!c.reaches) {
            EXPECT_EQ(write, std::optional(ErrorCode::PermissionDenied)) << c.path.toStdString();
        }
    }
    EXPECT_EQ(world->stored("restaurants/r1/businesses/b2/bills/x")->value("total").toInt(), 2);
}

TEST_P(Tenants, OnlyOwnersAndManagersDeleteBillsOrdersAndSettings) {
    world->engine->commit(kServer, {{setDoc("restaurants/r1/waiter_orders/WO-1", {{"status", "placed"}})}, {}, 0});
    const QString cashier1 = world->tokens->issue("c1", {{"restaurantUid", "r1"}, {"role", "cashier"}});
    struct Case {
        const char *name;
        QString token;
        QString path;
        std::optional<ErrorCode> refusal;
    };
    // The refused deletions stand first and the two allowed ones last, because those remove the
    // order and the bill the earlier cases are about. A new refused case belongs above them.
    const std::vector<Case> cases = {
        {"waiter deletes a bill", waiter1, "restaurants/r1/bills/b1", ErrorCode::PermissionDenied},
        {"waiter deletes an order", waiter1, "restaurants/r1/waiter_orders/WO-1", ErrorCode::PermissionDenied},
        {"waiter deletes the settings", waiter1, "restaurants/r1", ErrorCode::PermissionDenied},
        {"cashier deletes the settings", cashier1, "restaurants/r1", ErrorCode::PermissionDenied},
        {"cashier deletes a bill", cashier1, "restaurants/r1/bills/b1", ErrorCode::PermissionDenied},
        {"waiter deletes another's order", world->tokens->issue("w2", {{"restaurantUid", "r2"}, {"role", "manager"}}),
         "restaurants/r1/waiter_orders/WO-1", ErrorCode::PermissionDenied},
        {"another owner deletes a bill", owner2, "restaurants/r1/bills/b1", ErrorCode::PermissionDenied},
        {"manager deletes an order", manager1, "restaurants/r1/waiter_orders/WO-1", std::nullopt},
        {"owner deletes a bill", owner1, "restaurants/r1/bills/b1", std::nullopt},
    };
    for (const auto &c : cases) {
        // Whether the document is there is noted before the attempt, so the check after a refusal
        // compares with the state this case met and not with the seeded one.
        const bool existed = world->stored(c.path).has_value();
        const Outcome o = commit(c.token, {{deleteDoc(c.path)}, {}, 0});
        EXPECT_EQ(refusalOf(o), c.refusal) << c.name;
        if (c.refusal) EXPECT_EQ(world->stored(c.path).has_value(), existed) << c.name;
    }
}

TEST_P(Tenants, ABadWriteInACommitGroupFailsOnlyItsOwnBatch) {
    // r2 sends a write the store could not keep (a NUL in its id) among r1's writes.
    std::vector<CommitRequest> requests;
    // Every request has one bill of its own, g0 to g19, so a bill lost along with the bad write
    // can be told by its index.
    for (int i = 0; i < 20; ++i)
        requests.push_back({{setDoc(QStringLiteral("restaurants/r1/bills/g%1").arg(i), billDoc(i))}, {}, 0});
    const CommitRequest bad{{setDoc(QStringLiteral("restaurants/r2/bills/x") + QChar(0) + "y", billDoc(1))}, {}, 0};
    std::vector<Outcome> outcomes;
    Outcome badOutcome;
    if (std::get<1>(GetParam()) == Route::Wire) {
        // Sent together, so the server takes them in one group.
        RawLink &r1 = link(owner1), &r2 = link(owner2);
        // Posting does not wait for the answer. The bad write goes first and the twenty good ones
        // follow before any answer is read; each answer is then fetched by its id.
        const qint64 badId = r2.post({wire::kind::commit, 0, wire::encodeCommitRequest(bad)});
        std::vector<qint64> ids;
        for (const auto &r : requests) ids.push_back(r1.post({wire::kind::commit, 0, wire::encodeCommitRequest(r)}));
        badOutcome = RawLink::outcomeOf(r2.answerTo(badId));
        for (qint64 id : ids) outcomes.push_back(RawLink::outcomeOf(r1.answerTo(id)));
    } else {
        // The bad call is put at index 0, which is why its outcome is taken from there and the
        // rest are copied from the second on. Outcome i then belongs to bill g followed by i on
        // both routes.
        std::vector<Engine::CommitCall> calls{{world->tokens->verify(owner2), bad}};
        for (const auto &r : requests) calls.push_back({world->tokens->verify(owner1), r});
        auto all = world->engine->commitGroup(calls);
        badOutcome = all[0];
        outcomes.assign(all.begin() + 1, all.end());
    }
    ASSERT_TRUE(std::holds_alternative<Error>(badOutcome));
    EXPECT_EQ(std::get<Error>(badOutcome).code(), ErrorCode::InvalidArgument);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_FALSE(refusalOf(outcomes[i])) << i;
        EXPECT_TRUE(world->stored(QStringLiteral("restaurants/r1/bills/g%1").arg(i)));
    }
    EXPECT_FALSE(std::get<Error>(badOutcome).message().contains("r1")) << "r2 hears nothing of r1";
}

TEST_P(Tenants, DocumentsOverTheLimitsAreRefusedAsInvalid) {
    QVariantMap wide;
    // The names run from f0 to f20000, one field more than is allowed. Taking f20000 away further
    // down leaves exactly 20,000.
    for (int i = 0; i < 20'001; ++i) wide.insert(QStringLiteral("f%1").arg(i), i);
    QVariantMap deep{{"leaf", 1}};
    // The innermost map counts as well: 21 wrappings around it make 22 maps, one inside the other.
    for (int i = 0; i < 21; ++i) deep = QVariantMap{{"in", deep}};
    QVariantMap nulField{{QStringLiteral("a") + QChar(0), 1}};
    struct Case {
        const char *name;
        CommitRequest request;
    };
    // Each request breaks a limit in a place of its own: field count, size, depth, field name,
    // document id, collection id or client id. In the second, the note alone has 1,048,576
    // characters, so the field's name already takes it over 1 MiB.
    const std::vector<Case> cases = {
        {"more than 20,000 fields", {{setDoc("restaurants/r1/bills/wide", wide)}, {}, 0}},
        {"over 1 MiB", {{setDoc("restaurants/r1/bills/big", {{"note", QString(1024 * 1024, 'n')}})}, {}, 0}},
        {"nested too deep", {{setDoc("restaurants/r1/bills/deep", deep)}, {}, 0}},
        {"a NUL in a field name", {{setDoc("restaurants/r1/bills/nul", nulField)}, {}, 0}},
        {"an id of 1,501 bytes", {{setDoc("restaurants/r1/bills/" + QString(1501, 'i'), {{"a", 1}})}, {}, 0}},
        {"a NUL in a collection id", {{setDoc(QStringLiteral("restaurants/r1/bi") + QChar(0) + "lls/b", {{"a", 1}})}, {}, 0}},
        {"a NUL in the client id", {{setDoc("restaurants/r1/bills/ok", {{"a", 1}})}, QStringLiteral("c") + QChar(0), 1}},
    };
    const qint64 before = world->engine->version();
    for (const auto &c : cases) EXPECT_EQ(refusalOf(commit(owner1, c.request)), ErrorCode::InvalidArgument) << c.name;
    // An unchanged version shows that no refused request was stored, not even in part.
    EXPECT_EQ(world->engine->version(), before);

    // The widest document allowed is stored and read back whole (by r2, whose write budget is untouched).
    wide.remove("f20000");
    ASSERT_FALSE(refusalOf(commit(owner2, {{setDoc("restaurants/r2/customers/wide", wide)}, {}, 0})));
    EXPECT_EQ(world->stored("restaurants/r2/customers/wide")->size(), 20'000);
}

TEST_P(Tenants, EveryPathAndFieldPathWithinTheLimitsIsStoredIndexedAndFound) {
    // Ids and nested names that fill a document path and a field path to their limits: every
    // such document fits the storage's indexes (PostgreSQL's b-tree entries included).
    const QString prefix = QStringLiteral("restaurants/r1/customers/");
    // The prefix is 25 bytes long and the id takes all that remains, so the whole path ends
    // exactly at the limit. All characters are ASCII, so lengths in characters and in bytes agree.
    const QString longId(int(limits::kMaxPathBytes) - int(prefix.size()), QLatin1Char('i'));
    const QString outer(int(limits::kMaxFieldPathBytes / 2) - 1, QLatin1Char('o'));
    // One byte is left for the separator between the two names. Were the limit 100, outer would
    // have 49 bytes and inner 50, and 49 + 1 + 50 fills it exactly.
    const QString inner(int(limits::kMaxFieldPathBytes - outer.size() - 1), QLatin1Char('n'));
    const QString value(400, QLatin1Char('v'));  // past the index key's cut
    const QVariantMap widest{{outer, QVariantMap{{inner, value}}}, {"total", 5}};
    ASSERT_FALSE(refusalOf(commit(owner1, {{setDoc(prefix + longId, widest)}, {}, 0})));
    ASSERT_TRUE(world->stored(prefix + longId));
    QuerySpec byField;
    byField.parentPath = QStringLiteral("restaurants/r1");
    byField.collectionId = QStringLiteral("customers");
    // The filter asks for the full value of 400 characters. Finding the document shows that
    // neither the longest field path nor a key cut short hides it from a query.
    byField.filters.push_back(Filter{FieldPath::fromSegments({outer, inner}), Op::Equal, value});
    const QueryResult found = world->engine->runQuery(kServer, byField);
    ASSERT_EQ(found.documents.size(), 1u);
    EXPECT_EQ(found.documents[0].path, prefix + longId);

    struct Case {
        const char *name;
        CommitRequest request;
    };
    // The limits hold for the whole path and not for each name. The two ids of 400 bytes make a
    // path of 832, and the three nested names of 300 make a field path of 902.
    const std::vector<Case> cases = {
        {"two ids of 400 bytes in one path",
         {{setDoc("restaurants/r1/customers/" + QString(400, 'a') + "/lines/" + QString(400, 'b'), {{"a", 1}})}, {}, 0}},
        {"a path one byte past", {{setDoc(prefix + longId + "i", {{"a", 1}})}, {}, 0}},
        {"a field path one byte past", {{setDoc(prefix + "x", {{outer, QVariantMap{{inner + "n", 1}}}})}, {}, 0}},
        {"nested names each short, their path long",
         {{setDoc(prefix + "y", {{QString(300, 'a'), QVariantMap{{QString(300, 'b'), QVariantMap{{QString(300, 'c'), 1}}}}}})}, {}, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(refusalOf(commit(owner1, c.request)), ErrorCode::InvalidArgument) << c.name;
}

// GoogleTest needs a distinct name of letters, digits or underscores for each combination; Sqlite
// with Wire becomes SqliteOverTheWire.
std::string routeName(const ::testing::TestParamInfo<std::tuple<Backend, Route>> &info) {
    return std::string(std::get<0>(info.param) == Backend::Sqlite ? "Sqlite" : "Postgres") +
           (std::get<1>(info.param) == Route::Wire ? "OverTheWire" : "InProcess");
}

// Two backends and two routes make four runs of every test above, so a new test has to hold for
// all of them.
INSTANTIATE_TEST_SUITE_P(Backends, Tenants,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::Values(Route::InProcess, Route::Wire)),
                         routeName);

}  // namespace
