// The stock requests as both pages see them: order, card texts, the pending purchase list and
// the kitchen's entered quantities.
#include "features/inventory/requests_model.h"

#include <gtest/gtest.h>

using namespace features::inventory;

namespace {

// The id doubles as the item id, so requests with different ids stand for different stock items.
// All are made in the same hour, which leaves the minute to decide their age, and no requester is
// set.
InventoryRequest request(const QString &id, const QString &name, const QString &unit, double qty,
                         const QString &status, int minute) {
    InventoryRequest r;
    r.id = id;
    r.itemId = id;
    r.itemName = name;
    r.unit = unit;
    r.qty = qty;
    r.status = status;
    r.createdAt = DateTime::local(2026, 3, 5, 14, minute);
    return r;
}

QStringList ids(const InventoryRequests &list) {
    QStringList out;
    for (const auto &r : list) out << r.id;
    return out;
}

TEST(RequestsModel, PendingFirstThenNewest) {
    // The "on hold" request is the newest (minute 59) yet stands behind both pending ones: d (30),
    // b (10), then c (59), a (50).
    const InventoryRequests list = {request("a", "X", "kg", 1, "fulfilled", 50), request("b", "X", "kg", 1, "pending", 10),
                                    request("c", "X", "kg", 1, "on hold", 59), request("d", "X", "kg", 1, "pending", 30)};
    EXPECT_EQ(ids(sortedRequests(list)), (QStringList{"d", "b", "c", "a"}));
}

TEST(RequestsModel, CardTexts) {
    struct Case {
        QString status, badge;
        bool answerable;
    };
    // A status that is none of the three exact words still gets the PENDING badge but cannot be
    // answered. The match minds case, so "Pending" is not answerable either.
    for (const Case &c : {Case{"pending", "PENDING", true}, Case{"fulfilled", "FULFILLED", false},
                          Case{"rejected", "REJECTED", false}, Case{"on hold", "PENDING", false},
                          Case{"Pending", "PENDING", false}}) {
        const RequestCard card = requestCard(request("a", "Tomato", "kg", 2.5, c.status, 7));
        EXPECT_EQ(card.badge, c.badge) << c.status.toStdString();
        EXPECT_EQ(card.answerable, c.answerable) << c.status.toStdString();
    }
    // With no requester the line falls back to "Kitchen", and minute 7 must be padded to 2:07.
    InventoryRequest r = request("a", "Tomato", "kg", 2.5, "pending", 7);
    EXPECT_EQ(requestCard(r).title, QStringLiteral("Tomato  ·  2.5 kg"));
    EXPECT_EQ(requestCard(r).byLine, QStringLiteral("By Kitchen  ·  5 Mar, 2:07 PM"));
    r.requestedBy = QStringLiteral("Ravi");
    EXPECT_EQ(requestCard(r).byLine, QStringLiteral("By Ravi  ·  5 Mar, 2:07 PM"));
    EXPECT_EQ(fulfilNote(r), QStringLiteral("Kitchen request · Ravi"));
}

TEST(RequestsModel, PendingListSumsPerNameAndUnit) {
    const InventoryRequests list = {
        request("1", "tomato", "kg", 2, "pending", 1),   request("2", "tomato", "kg", 1.5, "pending", 2),
        request("3", "tomato", "pcs", 12, "pending", 3), request("4", "Onion", "kg", 4, "fulfilled", 4),
        request("5", "Basil", "g", 200, "pending", 5),   request("6", "Onion", "kg", 1, "pending", 6),
        // Another stock item of the same name and unit joins the same row.
        request("7", "tomato", "kg", 0.25, "pending", 7),
    };
    // Tomato in kg sums to 2 + 1.5 + 0.25 = 3.75, while its pcs cannot be added to kg and keep a
    // row of their own. The fulfilled 4 kg of onion are left out, so 1 kg remains.
    const PurchaseRows expected = {{"Basil", "200 g"}, {"Onion", "1 kg"}, {"tomato", "3.75 kg"}, {"tomato", "12 pcs"}};
    EXPECT_EQ(pendingPurchaseList(list), expected);
    EXPECT_TRUE(pendingPurchaseList({request("4", "Onion", "kg", 4, "rejected", 4)}).isEmpty());
    EXPECT_EQ(pendingListTitle(DateTime::local(2026, 3, 5, 23, 59)), QStringLiteral("Pending — 5 Mar 2026"));
}

TEST(RequestsModel, AKitchenQuantityPastItsBoundIsNotEntered) {
    EnteredQuantities entered;
    // The bound itself is accepted; half a unit more is not, so rice is the one entry.
    enterQuantity(entered, "rice", "100000");
    enterQuantity(entered, "salt", "100000.5");
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], (std::pair<QString, double>{"rice", 100000}));
    // A refused figure also removes the 100000 entered before it, so an older quantity is not sent
    // in place of what was typed last.
    enterQuantity(entered, "rice", "99999999999999");
    EXPECT_TRUE(entered.empty()) << "typing past the bound takes the item out";
}

TEST(RequestsModel, KitchenQuantitiesAndTheRequestsOfOneSending) {
    EnteredQuantities entered;
    enterQuantity(entered, "tomato", "2");
    enterQuantity(entered, "onion", "1.5");
    enterQuantity(entered, "tomato", "3");  // replaces, keeps its place
    // Zero and text that is no number enter nothing, so rice and milk leave no trace in the list.
    enterQuantity(entered, "rice", "0.0");
    enterQuantity(entered, "milk", "1.2.3");
    enterQuantity(entered, "salt", "5");
    enterQuantity(entered, "salt", "");  // cleared
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0], (std::pair<QString, double>{"tomato", 3}));
    EXPECT_EQ(entered[1], (std::pair<QString, double>{"onion", 1.5}));

    // The name is the id in capitals, so the checks below can tell that a request takes its name
    // from the stock item and not from the entered key.
    auto stockItem = [](const QString &id, const QString &unit) {
        auto i = std::make_shared<InventoryItem>();
        i->id = id;
        i->name = id.toUpper();
        i->unit = unit;
        return i;
    };
    // Put in directly, this entry has an id that matches no stock item passed below.
    entered.emplace_back("deleted", 2);
    int n = 0;
    const DateTime at = DateTime::local(2026, 3, 5, 14, 7);
    // The stock list starts with onion but the entries start with tomato; the requests follow the
    // entries, so TOMATO gets id-1.
    const auto requests = buildRequests(entered, {stockItem("onion", "kg"), stockItem("tomato", "pcs")}, "Ravi", at,
                                        [&n] { return QStringLiteral("id-%1").arg(++n); });
    ASSERT_EQ(requests.size(), 2u) << "the deleted item is left out";
    EXPECT_EQ(requests[0].itemName, QStringLiteral("TOMATO"));
    EXPECT_EQ(requests[0].unit, QStringLiteral("pcs"));
    EXPECT_EQ(requests[0].id, QStringLiteral("id-1"));
    EXPECT_EQ(requests[1].qty, 1.5);
    for (const auto &r : requests) {
        EXPECT_EQ(r.createdAt, at);
        EXPECT_EQ(r.status, QStringLiteral("pending"));
        EXPECT_EQ(r.requestedBy, QStringLiteral("Ravi"));
    }
}

}  // namespace
