// A staff member whose entry is removed or deactivated is refused by every server function,
// file operation and HTTP function once the standing is read again, as the documents refuse it.
#include "access_world.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

using namespace access_testing;

const QString kNote = QStringLiteral("restaurants/r1/voice_orders/WO-1/note.m4a");

// The slashes are encoded too, so the whole file path travels as one segment after "/storage/o/"
// or "/storage/meta/".
QString encoded(const QString &path) {
    return QString::fromLatin1(QUrl::toPercentEncoding(path));
}

// An operation of one staff member: "" when it is served, else what refused it.
using Operation = std::function<QString(Client &)>;

QString refusalOfCall(Client &c, const QString &name, const QVariantMap &data) {
    return c.callRefusal(name, data);
}

// Gives plain HTTP answers the form an Operation returns: 200 becomes the empty string, 403
// becomes "403".
QString statusOf(const cloud::web::Response &r) {
    return r.status == 200 ? QString() : QString::number(r.status);
}

cloud::web::Request request(const QByteArray &method, const QString &path, const QByteArray &body = {}) {
    cloud::web::Request r;
    r.method = method;
    r.path = path;
    r.body = body;
    return r;
}

class StandingEverywhere : public AccessWorld {};

// The same clients act before and after the members lose their standing, so their tokens stay as
// issued and only the stored entries differ. The first pass shows that each operation is open to
// the role; without it, a refusal in the second pass could have some other cause.
TEST_P(StandingEverywhere, ARemovedOrDeactivatedMemberIsRefusedByFunctionsAndFiles) {
    put("restaurants/r1", {{"restaurantName", "Spice Hut"}});
    put("restaurants/r1/waiter_orders/WO-1", {{"status", "placed"}, {"items", QVariantList{}},
                                              {"createdAt", "2026-03-01T10:00:00.000"}});
    for (const auto &[id, role] : {std::pair{"m1", "manager"}, std::pair{"d1", "delivery"}, std::pair{"c1", "cashier"}})
        put(QStringLiteral("restaurants/r1/staff/%1").arg(id), {{"name", id}, {"role", role}, {"isActive", true}});
    // A dry run, so the manager and later the owner can repeat it without changing the order.
    const Operation clearStale = [](Client &c) {
        return refusalOfCall(c, "clearStaleKitchenOrders", {{"apply", false}, {"cutoff", "2026-03-02T00:00:00.000"}});
    };
    const Operation voidPin = [](Client &c) { return refusalOfCall(c, "verifyVoidPin", {{"pin", "1234"}}); };
    // This test stores no order WO-9. A delivery member in good standing still meets no refusal,
    // and that is all the test compares.
    const Operation claim = [](Client &c) { return refusalOfCall(c, "claimDelivery", {{"orderId", "WO-9"}}); };
    const Operation upload = [](Client &c) {
        auto r = request("POST", "/storage/o/" + encoded(kNote), QByteArray(64, 'a'));
        r.headers.insert("content-type", "audio/mp4");
        return statusOf(c.send(r));
    };
    const Operation meta = [](Client &c) { return statusOf(c.send(request("GET", "/storage/meta/" + encoded(kNote)))); };
    const Operation presence = [](Client &c) {
        const QJsonObject body{{"restaurantId", "r1"}, {"staffId", "d1"}, {"name", "d1"}, {"online", true}};
        return statusOf(c.send(request("POST", "/functions/setDriverPresence", QJsonDocument(body).toJson())));
    };
    struct Member {
        QString id, role;
        std::vector<Operation> operations;
    };
    // In each list upload stands before meta, because meta asks about the file that the upload
    // stores.
    const std::vector<Member> members = {{"m1", "manager", {clearStale, voidPin, upload, meta}},
                                         {"d1", "delivery", {claim, upload, meta, presence}},
                                         {"c1", "cashier", {voidPin, upload, meta}}};
    std::vector<Client> clients;
    // Built in the order of members, since the loops below pair members[i] with clients[i].
    for (const auto &m : members) clients.push_back(client(staffToken(m.id, m.role)));
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t op = 0; op < members[i].operations.size(); ++op)
            EXPECT_EQ(members[i].operations[op](clients[i]), "") << members[i].id.toStdString() << " op " << op;

    // Covers both ways to lose standing: no entry at all, and an entry kept with isActive false.
    // The merge leaves c1's name and role in place, so the flag alone has to refuse him.
    cloud::server_docs::commit(*engine, {cloud::server_docs::deleteWrite("restaurants/r1/staff/m1"),
                                         cloud::server_docs::deleteWrite("restaurants/r1/staff/d1"),
                                         cloud::server_docs::mergeWrite("restaurants/r1/staff/c1", {{"isActive", false}})});
    // A standing already read may be used again until kRecheckMs has passed. Moving the time by
    // exactly that much makes the next operation read the entries anew.
    nowMs += cloud::engine::StaffStanding::kRecheckMs;
    for (size_t i = 0; i < members.size(); ++i) {
        for (size_t op = 0; op < members[i].operations.size(); ++op) {
            const QString refusal = members[i].operations[op](clients[i]);
            // Callable functions refuse with a code name, the file routes and the HTTP function
            // with a status, so either form is accepted.
            EXPECT_TRUE(refusal == "permission-denied" || refusal == "403")
                << members[i].id.toStdString() << " op " << op << ": " << refusal.toStdString();
        }
    }
    // The owner is never taken for staff of his own restaurant.
    Client owner = client(token("r1"));
    // The owner's uid is the restaurant's id, and this test stores no staff entry for it. A
    // missing entry must not refuse him as it refuses m1 and d1.
    EXPECT_EQ(meta(owner), "");
    EXPECT_EQ(clearStale(owner), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, StandingEverywhere, ::testing::ValuesIn(kWays), wayName);

}  // namespace
