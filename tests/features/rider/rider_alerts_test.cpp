// The rider shell's alert runs: seeding, one run at a time, a re-run after, offers only while
// online, assignments also while offline, nothing unless the shell is on top.
#include "features/rider/rider_alerts.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace features::rider;

namespace {

WaiterOrder order(const char *id, int minute) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderType = QStringLiteral("Delivery");
    o.status = OrderStatus::ready;
    o.createdAt = DateTime::local(2026, 3, 10, 12, minute);
    return o;
}

class RiderAlertsTest : public ::testing::Test {
protected:
    RiderAlertsTest() : alerts(hooks()) {}

    RiderAlerts::Hooks hooks() {
        RiderAlerts::Hooks h;
        h.online = [this] { return online; };
        h.onTop = [this] { return onTop; };
        h.activeLoaded = [this] { return loaded; };
        h.offers = [this] { return offers; };
        h.assigned = [this] { return assigned; };
        h.askToTakeOffer = [this](WaiterOrder o) -> QCoro::Task<bool> {
            shown << QStringLiteral("offer ") + o.id;
            co_await gate.wait();
            gate.open = false;
            co_return take;
        };
        h.presentAssigned = [this](WaiterOrder o) -> QCoro::Task<> {
            shown << QStringLiteral("assigned ") + o.id;
            co_await gate.wait();
            gate.open = false;
        };
        return h;
    }
    void answer() {
        gate.release();
        testing_support::drainEvents();
    }
    void newOffers(std::vector<WaiterOrder> list) {
        offers = std::move(list);
        alerts.offersChanged(offers);
    }
    void newAssigned(std::vector<WaiterOrder> list) {
        assigned = std::move(list);
        alerts.assignedChanged(assigned);
    }

    bool online = false;
    bool onTop = true;
    bool loaded = true;
    bool take = false;
    std::vector<WaiterOrder> offers;
    std::vector<WaiterOrder> assigned;
    QStringList shown;
    testing_support::Gate gate;
    RiderAlerts alerts;
};

}  // namespace

TEST_F(RiderAlertsTest, OffersPresentWhenGoingOnlineNeverAlertALaterOneAlertsOnce) {
    newOffers({order("early", 0)});
    EXPECT_TRUE(shown.isEmpty()) << "offline: not even remembered";
    online = true;
    alerts.onlineChanged(true);
    newOffers({order("early", 0)});
    EXPECT_TRUE(shown.isEmpty());
    newOffers({order("early", 0), order("late", 5)});
    EXPECT_EQ(shown, QStringList{"offer late"});
    answer();
    newOffers({order("early", 0), order("late", 5)});
    EXPECT_EQ(shown.size(), 1) << "a declined offer never alerts again";
}

TEST_F(RiderAlertsTest, TwoOffersOlderFirstAndAnAcceptedOneEndsTheRun) {
    online = true;
    alerts.onlineChanged(true);
    newOffers({order("b", 5), order("a", 1)});
    EXPECT_EQ(shown, QStringList{"offer a"});
    EXPECT_TRUE(alerts.alerting());
    newOffers({order("b", 5), order("a", 1), order("c", 9)});  // during the run: not lost, not doubled
    answer();
    EXPECT_EQ(shown, (QStringList{"offer a", "offer b"}));
    take = true;
    answer();
    // Taken: the run ends, and the offer that came during it starts a run of its own.
    EXPECT_EQ(shown, (QStringList{"offer a", "offer b", "offer c"}));
    take = false;
    answer();
    EXPECT_FALSE(alerts.alerting());
    newOffers(offers);
    EXPECT_EQ(shown.size(), 3);
}

TEST_F(RiderAlertsTest, AssignmentsAlertOfflineButNotUnderAnotherPage) {
    newAssigned({order("mine", 0)});
    EXPECT_TRUE(shown.isEmpty()) << "seeded by the first list";
    onTop = false;
    newAssigned({order("mine", 0), order("new", 3)});
    EXPECT_TRUE(shown.isEmpty());
    onTop = true;
    newAssigned({order("mine", 0), order("new", 3)});
    EXPECT_EQ(shown, QStringList{"assigned new"});
    answer();
    alerts.markAssignedSeen(QStringLiteral("claimed"));
    newAssigned({order("mine", 0), order("new", 3), order("claimed", 4)});
    EXPECT_EQ(shown.size(), 1) << "claimed from an offer: no second alert";
}

// A card claim confirmed while its PIN sheet was still up: no later change comes, so the sheet's
// closing is when it alerts; an offer that came under an order screen alerts as that closes.
TEST_F(RiderAlertsTest, WhatArrivedUnderTheShellsOwnSheetAlertsAsItCloses) {
    newAssigned({});
    online = true;
    alerts.onlineChanged(true);
    onTop = false;
    newAssigned({order("claimed", 2)});
    alerts.backOnTop();
    EXPECT_TRUE(shown.isEmpty()) << "the sheet is still up";
    onTop = true;
    alerts.backOnTop();
    EXPECT_EQ(shown, QStringList{"assigned claimed"});
    alerts.backOnTop();
    EXPECT_EQ(shown.size(), 1) << "one run at a time";
    answer();
    alerts.backOnTop();
    EXPECT_EQ(shown.size(), 1) << "seen once, alerted once";

    onTop = false;
    newOffers({order("offer", 5)});
    onTop = true;
    alerts.backOnTop();
    EXPECT_EQ(shown.last(), "offer offer");
    answer();
}

// A rider who goes online, or a shell that opens, before the live list has loaded: the loaded
// list, even an empty one, is the first list; what comes after it alerts.
TEST_F(RiderAlertsTest, BeforeTheListLoadsTheLoadedListIsTheFirstOne) {
    loaded = false;
    online = true;
    alerts.onlineChanged(true);
    newAssigned({});  // the shell's first look, while loading
    loaded = true;
    assigned = {order("mine", 0)};
    alerts.listLoaded();
    newOffers({order("new", 2)});
    EXPECT_EQ(shown, QStringList{"offer new"}) << "the first offer after an empty loaded list alerts";
    answer();
    newAssigned({order("mine", 0)});
    EXPECT_EQ(shown.size(), 1) << "an own delivery present at the load does not alert";
    newAssigned({order("mine", 0), order("next", 4)});
    EXPECT_EQ(shown, (QStringList{"offer new", "assigned next"}));
}
