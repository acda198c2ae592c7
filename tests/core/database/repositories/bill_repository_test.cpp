/*
 * Exercises the bill repository on a real local box: queries by day, lookups by number and kitchen
 * order, voids, the repair of duplicates, clearing, and how the date lists follow the box. A
 * typical test builds bills with small by-value helpers, saves them through the repository, runs
 * one operation with runTask, then reads the outcome back from the repository, the box, the cloud
 * copy or the log. The fixtures stack: the void fixture adds a recording order service, and the
 * repair fixture adds a fake source of bill numbers on top. Tests often query once before they
 * change something, so that lists already built must follow the change rather than be built fresh.
 */
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/bill_repository.h"

#include "bill_fixture.h"
#include "core/utils/async.h"
#include "models/restaurant_settings.h"

#include <QStringList>

#include <random>
#include <stdexcept>

namespace {

using testing_support::runTask;

// Local time in March 2024, noon unless told otherwise. The last argument is in milliseconds;
// finer steps are added with addMicroseconds.
DateTime at(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
    return DateTime::local(2024, 3, day, hour, minute, second, ms);
}

// The fixed total of 100 turns a sales sum into a count of bills, so 400 means four. The number
// follows from the id: bill "a" gets "ZRBW-a".
Bill makeBill(const QString &id, const DateTime &when) {
    Bill b;
    b.id = id;
    b.billNumber = QStringLiteral("ZRBW-") + id;
    b.dateTime = when;
    b.orderType = QStringLiteral("Dining");
    b.paymentMethod = QStringLiteral("Cash");
    b.total = 100;
    return b;
}

// Works on a copy, so the bill passed in stays live. Without a time the bill is cancelled but has
// no cancelledAt, a state the queries have to cope with.
Bill voided(Bill b, std::optional<DateTime> cancelledAt = std::nullopt) {
    b.isCancelled = true;
    b.cancelledAt = cancelledAt;
    b.cancelledBy = QStringLiteral("Asha");
    b.cancelReason = QStringLiteral("test");
    return b;
}

Bill delivery(Bill b, const QString &order) {
    b.orderType = QStringLiteral("Delivery");
    b.kitchenOrderId = order;
    return b;
}

// Keeps the order of the list, so comparing with an expected list checks the sorting as well as
// the content.
QStringList idsOf(const BillRepository::Bills &bills) {
    QStringList ids;
    for (const auto &b : bills) ids << b->id;
    return ids;
}

class BillRepositoryTest : public LocalStoreTest {
protected:
    // Saves one bill after another through the repository, in the order given. Tests use that to
    // store bills out of key or time order on purpose.
    void store(std::initializer_list<Bill> bills) {
        for (const Bill &b : bills) runTask(repo.save(b));
    }
    // The box the repository itself reads. Writing here skips the repository, which is how tests
    // imitate other writers.
    static box::TypedBox<Bill> &box() { return DatabaseService::billsBox(); }

    BillRepository repo;
};

// ---- windows --------------------------------------------------------------------------------

TEST_F(BillRepositoryTest, DayWindowsRunFromLocalMidnightAndListNewestFirst) {
    // The bills sit on the edges of the days: "a" is the last millisecond of the 4th, "b" the
    // first moment of the 5th, "e" the first of the 6th. "v" is voided and must not appear in any
    // window below.
    store({
        makeBill("a", at(4, 23, 59, 59, 999)),
        makeBill("b", at(5, 0)),
        makeBill("c", at(5, 9)),
        makeBill("d", at(5, 23, 59, 59, 500)),
        makeBill("e", at(6, 0)),
        makeBill("f", at(7, 8)),
        voided(makeBill("v", at(5, 10))),
        // 18:45 UTC on the 4th is 00:15 on the 5th here.
        [] {
            Bill u = makeBill("u", DateTime::utc(2024, 3, 4, 18, 45));
            return u;
        }(),
    });
    // The queries run while this table is built, before the loop compares anything. Day queries
    // ignore the hour they are given: 18:00 on the 5th to 01:00 on the 6th covers both days whole.
    // getBetween takes exact moments instead, so "c" at 09:00 drops out when 09:00 is the start,
    // and starting one microsecond before midnight lets "b" in.
    struct Case {
        const char *what;
        BillRepository::Bills got;
        QStringList expected;
    } cases[] = {
        {"a day, at any hour of it", repo.getByDate(at(5, 15)), {"d", "c", "u", "b"}},
        {"the last moment belongs to the day", repo.getByDate(at(4, 0)), {"a"}},
        {"midnight belongs to the new day", repo.getByDate(at(6, 23)), {"e"}},
        {"a day without bills", repo.getByDate(at(8)), {}},
        {"a time held in UTC names its own day", repo.getByDate(DateTime::utc(2024, 3, 4, 18, 45)), {"a"}},
        {"a range of days", repo.getByDateRange(at(5, 18), at(6, 1)), {"e", "d", "c", "u", "b"}},
        {"all days", repo.getByDateRange(at(4, 12), at(7, 0)), {"f", "e", "d", "c", "u", "b", "a"}},
        {"a range backwards", repo.getByDateRange(at(7), at(5)), {}},
        {"from exclusive, to inclusive", repo.getBetween(at(5, 9), at(5, 23, 59, 59, 500)), {"d"}},
        {"just before the first", repo.getBetween(at(5, 0).addMicroseconds(-1), at(5, 9)), {"c", "u", "b"}},
    };
    for (const Case &c : cases) EXPECT_EQ(idsOf(c.got), c.expected) << c.what;
    // Four live bills on the 5th (b, u, c, d) at 100 each; the voided "v" adds nothing.
    EXPECT_EQ(repo.getTotalSales(at(5)), 400);
    EXPECT_EQ(repo.getTotalSales(at(8)), 0);
}

TEST_F(BillRepositoryTest, VoidedBillsByDayAndVoidedLate) {
    // The names tell when each bill was made or voided as seen from the 5th. "noTime" is voided
    // without a void time.
    store({
        voided(makeBill("yesterday", at(4, 20)), at(5, 10)),
        voided(makeBill("today", at(5, 9)), at(5, 11)),
        voided(makeBill("tomorrowVoid", at(5, 7)), at(6, 9)),
        voided(makeBill("noTime", at(5, 8))),
        makeBill("live", at(5, 12)),
    });
    // The bill's own date picks the day, so "yesterday" is absent although it was voided on the
    // 5th. The order follows the void time, newest first: 6th 09:00, then 5th 11:00, and last the
    // bill that has none. Sorting by bill time would have put "today" first.
    EXPECT_EQ(idsOf(repo.getCancelled(at(5), at(5))), (QStringList{"tomorrowVoid", "today", "noTime"}));
    // Late means voided inside the window but made before the window starts. The window from the
    // 4th to the 6th is therefore empty: it also holds the days on which both bills were made.
    EXPECT_EQ(idsOf(repo.getVoidedLate(at(5), at(5))), QStringList{"yesterday"});
    EXPECT_EQ(idsOf(repo.getVoidedLate(at(6), at(6))), QStringList{"tomorrowVoid"});
    EXPECT_EQ(idsOf(repo.getVoidedLate(at(4), at(6))), QStringList{});
}

// ---- lookups --------------------------------------------------------------------------------

TEST_F(BillRepositoryTest, LookupsTakeTheFirstBillInKeyOrder) {
    auto withOrder = [](Bill b, const QString &number, std::optional<QString> order) {
        b.billNumber = number;
        b.kitchenOrderId = order;
        return b;
    };
    // Stored out of key order: "first" follows the keys, not the order of storing.
    store({
        withOrder(makeBill("b2", at(5, 11)), "N1", QString("K1")),
        withOrder(voided(makeBill("b1", at(5, 10))), "N1", QString("K1")),
        withOrder(voided(makeBill("b3", at(5, 12))), "N9", QString("K3")),
        withOrder(makeBill("b4", at(5, 13)), "N4", QString("")),
        withOrder(makeBill("b5", at(5, 14)), "N5", std::nullopt),
    });
    EXPECT_EQ(repo.getByBillNumber(""), nullptr);
    // "b1" has the lower key but is voided, so the plain lookup passes over it to "b2". With true,
    // voided bills count and the lowest key wins.
    EXPECT_EQ(repo.getByBillNumber("N1")->id, "b2");
    EXPECT_EQ(repo.getByBillNumber("N1", true)->id, "b1");
    EXPECT_EQ(repo.getByBillNumber("N9"), nullptr);
    EXPECT_EQ(repo.getByBillNumber("N9", true)->id, "b3");
    // Numbers match with case.
    EXPECT_EQ(repo.getByBillNumber("n1"), nullptr);

    // The lookup that returns a bill sees live ones, so K3, whose one bill is voided, gives null.
    // The number lookup and hasAnyBillForKitchenOrder also accept voided bills; an unknown order
    // gives an empty number.
    EXPECT_EQ(repo.getByKitchenOrderId("K1")->id, "b2");
    EXPECT_EQ(repo.getByKitchenOrderId("K3"), nullptr);
    EXPECT_EQ(repo.billNumberForKitchenOrder("K1"), "N1");
    EXPECT_EQ(repo.billNumberForKitchenOrder("K3"), "N9");
    EXPECT_EQ(repo.billNumberForKitchenOrder("none"), "");
    EXPECT_TRUE(repo.hasAnyBillForKitchenOrder("K3"));
    EXPECT_FALSE(repo.hasAnyBillForKitchenOrder("none"));
    std::vector<WaiterOrder> asked(3);
    asked[0].id = "K1";
    asked[1].id = "none";
    asked[2].id = "K3";
    EXPECT_EQ(repo.kitchenOrderIdsWithAnyBill(asked), (QSet<QString>{"K1", "K3"}));
    // An order without a bill is left out of the result instead of being mapped to an empty
    // number.
    EXPECT_EQ(repo.billNumberByKitchenOrderId({"K1", "K3", "none"}), (QHash<QString, QString>{{"K1", "N1"}, {"K3", "N9"}}));
    // One entry out of five bills: K3 has no live bill, and the empty order of "b4" and the
    // missing order of "b5" are not keys. The pointers are compared, so the map must hold the
    // stored instance and not a copy.
    const auto live = repo.liveBillByKitchenOrderId();
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.value("K1").get(), repo.getById("b2").get());
    // The stored instance itself is handed out.
    EXPECT_EQ(repo.getById("b2").get(), box().get(box::Key("b2")).get());
    EXPECT_EQ(repo.getById("missing"), nullptr);
}

TEST_F(BillRepositoryTest, PendingBillsAreLiveAndNewestFirst) {
    auto pending = [](Bill b, const QString &method) {
        b.paymentMethod = method;
        return b;
    };
    store({pending(makeBill("p1", at(5, 9)), "Pending"), pending(makeBill("p2", at(5, 11)), "Pending"),
           pending(voided(makeBill("p3", at(5, 12))), "Pending"), pending(makeBill("p4", at(5, 13)), "pending"),
           pending(makeBill("p5", at(4, 13)), "Pending")});
    // No day limit applies, so "p5" from the day before is listed last. "p3" is voided, and
    // "pending" in lower case is a different method.
    EXPECT_EQ(idsOf(repo.getPendingBills()), (QStringList{"p2", "p1", "p5"}));
}

TEST_F(BillRepositoryTest, PartnerReferenceMatchesTrimmedAndLowerCasedOnTheSameDay) {
    auto partner = [](Bill b, const QString &channel, std::optional<QString> ref) {
        b.channel = channel;
        b.aggregatorRef = ref;
        return b;
    };
    // The stored references differ in case and padding, so both sides of the comparison have to be
    // normalised: " AB12 " must find "ab12", and "AB12" must find " Ab12 ".
    store({partner(makeBill("x1", at(5, 10)), "talabat", QString("ab12")),
           partner(voided(makeBill("x2", at(5, 10))), "talabat", QString("AB99")),
           partner(makeBill("x3", at(5, 10)), "deliveroo", QString(" Ab12 ")),
           partner(makeBill("x4", at(5, 10)), "talabat", std::nullopt)});
    // The channel, unlike the reference, must match exactly. A reference that is blank after
    // trimming finds nothing, not even "x4", which has none. The voided "x2" is not found, and
    // "x1" is not found from the next day.
    struct Case {
        QString channel, ref;
        DateTime day;
        const char *expected;
    } cases[] = {
        {"talabat", " AB12 ", at(5, 23), "x1"}, {"talabat", "ab12", at(6, 1), nullptr},
        {"Talabat", "ab12", at(5), nullptr},    {"talabat", "   ", at(5), nullptr},
        {"talabat", "ab99", at(5), nullptr},    {"deliveroo", "AB12", at(5, 0), "x3"},
        {"noon", "ab12", at(5), nullptr},
    };
    for (const Case &c : cases) {
        const auto found = repo.findByAggregatorRef(c.channel, c.ref, c.day);
        // No match and an expected nullptr both become an empty string, which works because no
        // stored bill here has an empty id.
        EXPECT_EQ(found ? found->id.toStdString() : std::string(), c.expected ? std::string(c.expected) : std::string())
            << c.channel.toStdString() << "/" << c.ref.toStdString();
    }
}

// ---- void -----------------------------------------------------------------------------------

struct CancelCall {
    QString orderId, by, reason;
    // Memberwise equality lets a whole list of recorded calls be compared at once, which checks
    // their number and order too.
    bool operator==(const CancelCall &) const = default;
};

// Adds an order service that records what it is asked to cancel and can be told to fail. Handing
// it over is up to each test: a void without these options has no order service.
class VoidTest : public BillRepositoryTest {
protected:
    // The options of a void that cancels through this test's order service.
    VoidOptions withOrderService(VoidOptions options = {}) {
        // The call is recorded before the failure is thrown, so a test can see that a cancel was
        // tried even when it failed. The exception leaves through the task and reaches whoever
        // awaits it. The lambda holds this, so the options must not outlive the fixture.
        options.cancelOrder = [this](QString id, QString by, QString reason) -> QCoro::Task<utils::Result<>> {
            calls.push_back({id, by, reason});
            if (cancelFails) throw std::runtime_error("order service down");
            co_return utils::Result<>();
        };
        return options;
    }
    std::vector<CancelCall> calls;
    bool cancelFails = false;
};

TEST_F(VoidTest, VoidStoresPushesAndCascadesAsAsked) {
    // An automatic void is refused for money already collected, here Cash and Card, and goes
    // through for COD, Pending and a blank method. A manual void goes through whatever the method.
    // The order is cancelled when the void happens, the cascade is asked for and the bill has a
    // non-empty order id, so the two manual Card rows without an order cancel nothing.
    struct Case {
        const char *method;
        bool automatic, cascade;
        std::optional<QString> order;
        bool voids, cancels;
    } cases[] = {
        {"Cash", false, true, QString("K1"), true, true},   {"Cash", true, false, QString("K1"), false, false},
        {"Card", true, false, std::nullopt, false, false},  {"COD", true, false, QString("K1"), true, false},
        {"Pending", true, true, QString("K1"), true, true}, {"  ", true, false, std::nullopt, true, false},
        {"Card", false, true, std::nullopt, true, false},   {"Card", false, true, QString(""), true, false},
        {"UPI", false, false, QString("K1"), true, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QStringLiteral("v%1").arg(++n);
        Bill b = makeBill(id, at(5, 9));
        b.paymentMethod = c.method;
        b.kitchenOrderId = c.order;
        store({b});
        calls.clear();
        // The minute moves with each case, so v3 must be stamped 13:03. A stamp left over from
        // another case or taken from another clock would not match.
        clock->setNowMicros(at(5, 13, n).microsecondsSinceEpoch());
        runTask(repo.voidBill(id, "Asha", "Wrong table",
                              withOrderService(VoidOptions{.cascadeToOrder = c.cascade, .automatic = c.automatic})));
        const auto stored = repo.getById(id);
        const auto doc = inCloud("bills/" + id);
        const std::string what = std::string(c.method) + (c.automatic ? " automatic" : " manual");
        EXPECT_EQ(stored->isCancelled, c.voids) << what;
        // A refused void leaves no cloud document. This also relies on the save above not pushing
        // the bill: the document can then come from the void alone.
        EXPECT_EQ(doc.has_value(), c.voids) << what;
        if (c.voids) {
            EXPECT_EQ(stored->cancelledBy, QString("Asha"));
            EXPECT_EQ(stored->cancelReason, QString("Wrong table"));
            EXPECT_EQ(stored->cancelledAt, at(5, 13, n)) << what;
            EXPECT_EQ(doc->value("isCancelled"), true) << what;
            EXPECT_EQ(doc->value("cancelReason"), "Wrong table") << what;
        }
        const std::vector<CancelCall> expected =
            c.cancels ? std::vector<CancelCall>{{"K1", "Asha", "Wrong table"}} : std::vector<CancelCall>{};
        // The order service must get the same person and reason as the bill. For a refused void
        // the list stays empty.
        EXPECT_EQ(calls, expected) << what;
    }
    EXPECT_TRUE(
        log.contains("[voidBill] REFUSED automatic void of ZRBW-v2 — paid by Cash. A collected sale is "
                     "reversed at the counter with a refund, never by a cancelled kitchen order."));
}

// Neither case throws. The first void keeps its name and time, nothing is pushed, and the order of
// the voided bill is not cancelled again.
TEST_F(VoidTest, UnknownOrVoidedBillsChangeNothing) {
    Bill old = voided(makeBill("old", at(5, 9)), at(5, 10));
    old.kitchenOrderId = "K1";
    store({old});
    runTask(repo.voidBill("old", "Ravi", "again", withOrderService()));
    runTask(repo.voidBill("missing", "Ravi", "again", withOrderService()));
    EXPECT_EQ(repo.getById("old")->cancelledBy, QString("Asha"));
    EXPECT_EQ(repo.getById("old")->cancelledAt, at(5, 10));
    EXPECT_FALSE(inCloud("bills/old"));
    EXPECT_TRUE(calls.empty());
}

// The void is stored locally whatever happens to the two steps around it. A failed push does not
// keep the cancel from being tried once, and its error is logged, not thrown.
TEST_F(VoidTest, TheLocalVoidStandsWhenPushAndCancelFail) {
    Bill b = makeBill("b", at(5, 9));
    b.kitchenOrderId = "K1";
    store({b});
    cancelFails = true;
    cloud.setOffline(true);
    runTask(repo.voidBill("b", "Asha", "Wrong table", withOrderService()));
    EXPECT_TRUE(repo.getById("b")->isCancelled);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(log.contains("order service down"));
    cloud.setOffline(false);
    // Nothing voids the bill a second time: the write made while offline is there once the cloud
    // is back.
    EXPECT_EQ(inCloud("bills/b")->value("isCancelled"), true);
}

TEST_F(BillRepositoryTest, VoidWithoutOrderServiceSaysSo) {
    Bill b = makeBill("b", at(5, 9));
    b.kitchenOrderId = "K7";
    store({b});
    runTask(repo.voidBill("b", "Asha", "Wrong table"));
    EXPECT_TRUE(repo.getById("b")->isCancelled);
    // The void still stands, and the log names the order that was left uncancelled so that someone
    // can find it.
    EXPECT_TRUE(log.contains("K7"));
}

// ---- repair ---------------------------------------------------------------------------------

class RepairTest : public VoidTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because countersOn and the tests write to its
        // store.
        VoidTest::SetUp();
        BillNumbering &h = numbering;
        // Hands out ZRBW100, ZRBW101 and so on, counting from the numbers already minted. With
        // failAfter at 1 the first request succeeds and the second throws; a negative value never
        // fails. Nothing is added to minted on a failure.
        h.nextBillNumber = [this]() -> QCoro::Task<QString> {
            if (failAfter >= 0 && int(minted.size()) >= failAfter) throw std::runtime_error("settings box full");
            minted << QStringLiteral("ZRBW%1").arg(100 + minted.size());
            co_return minted.last();
        };
        h.activeSeriesMarker = [this](const RestaurantSettings &) { return ownMarker; };
        // Reads the series from the text after the prefix: with prefix "ZRB", "ZRBC30004" gives
        // "C3" and "ZRBW0005" gives "W". A number without the prefix, such as "X-1", gives "?", as
        // does one with nothing after its counter digit.
        h.markerOfBillNumber = [](const QString &number, const QString &prefix) -> QString {
            if (!number.startsWith(prefix)) return "?";
            const QString rest = number.mid(prefix.size());
            if (rest.startsWith('W')) return "W";
            if (rest.size() > 2 && rest.startsWith('C')) return rest.left(2);
            return "?";
        };
    }
    // Stores default settings with this number of billing counters. The tests use 3 for several
    // counters and 1 for the case where series are not told apart.
    void countersOn(int64_t counters) {
        RestaurantSettings s = RestaurantSettings::defaults();
        s.billingCounters = counters;
        runTask(DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), std::move(s)));
    }
    static Bill numbered(Bill b, const QString &number) {
        b.billNumber = number;
        return b;
    }

    BillNumbering numbering;
    QStringList minted;
    QString ownMarker = "C2";
    int failAfter = -1;
};

TEST_F(RepairTest, LaterDeliveryBillsOfOneOrderAreVoidedWithoutCancellingTheOrder) {
    // Age decides and not the key: "z-old" is kept although "a-young" sorts first. The voided
    // "m-void" is older than both but does not count as the bill to keep, otherwise the order
    // would end up with no live bill. Dining bills may share an order, as the two on K3 do.
    store({
        delivery(makeBill("a-young", at(5, 11)), "K1"),
        delivery(makeBill("z-old", at(5, 10)), "K1"),
        delivery(voided(makeBill("m-void", at(5, 9))), "K1"),
        delivery(makeBill("single", at(5, 10)), "K2"),
        makeBill("dine1", at(5, 10)),
        makeBill("dine2", at(5, 11)),
    });
    repo.getById("dine1")->kitchenOrderId = "K3";
    repo.getById("dine2")->kitchenOrderId = "K3";

    // The result counts the bills changed, here one.
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 1);
    const auto young = repo.getById("a-young");
    EXPECT_TRUE(young->isCancelled);
    EXPECT_EQ(young->cancelledBy, QString("System"));
    EXPECT_EQ(young->cancelReason, QString("Duplicate bill (auto-repair)"));
    EXPECT_FALSE(repo.getById("z-old")->isCancelled);
    EXPECT_FALSE(repo.getById("dine2")->isCancelled);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(inCloud("bills/a-young")->value("isCancelled"), true);
}

TEST_F(RepairTest, LaterLiveBillsOfANumberAreRenumberedAndPushed) {
    // The oldest holder keeps the number even when it is voided, so the live "a-younger" must
    // move. "c-youngest" is later still but voided, and voided bills are not renumbered. Two empty
    // numbers do not count as a shared number.
    store({
        numbered(voided(makeBill("b-oldest", at(5, 9))), "ZRBW0005"),
        numbered(makeBill("a-younger", at(5, 10)), "ZRBW0005"),
        numbered(voided(makeBill("c-youngest", at(5, 11))), "ZRBW0005"),
        numbered(makeBill("solo", at(5, 11)), "ZRBW0006"),
        numbered(makeBill("e1", at(5, 12)), ""),
        numbered(makeBill("e2", at(5, 12)), ""),
    });
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 1);
    EXPECT_EQ(repo.getById("b-oldest")->billNumber, "ZRBW0005");
    EXPECT_EQ(repo.getById("a-younger")->billNumber, "ZRBW100");
    EXPECT_EQ(repo.getById("c-youngest")->billNumber, "ZRBW0005");
    EXPECT_EQ(repo.getById("e2")->billNumber, "");
    // The new number must reach the cloud and the lookup by number, not just the stored bill.
    EXPECT_EQ(inCloud("bills/a-younger")->value("billNumber"), "ZRBW100");
    EXPECT_EQ(repo.getByBillNumber("ZRBW100")->id, "a-younger");
}

TEST_F(RepairTest, WithCountersOnOnlyThisDevicesSeriesAndUnreadableNumbersAreRenumbered) {
    countersOn(3);
    store({
        numbered(makeBill("c3-old", at(5, 9)), "ZRBC30004"),
        numbered(makeBill("c3-new", at(5, 10)), "ZRBC30004"),
        numbered(makeBill("c2-old", at(5, 9)), "ZRBC20004"),
        numbered(makeBill("c2-new", at(5, 10)), "ZRBC20004"),
        numbered(makeBill("odd-old", at(5, 9)), "X-1"),
        numbered(makeBill("odd-new", at(5, 10)), "X-1"),
    });
    // This device's series is C2. The second C2 bill and the second unreadable one are renumbered,
    // in that order, hence 100 and 101. The C3 pair is left as it is, because another counter
    // issued those numbers and repairs them itself.
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 2);
    EXPECT_EQ(repo.getById("c3-new")->billNumber, "ZRBC30004");
    EXPECT_EQ(repo.getById("c2-new")->billNumber, "ZRBW100");
    EXPECT_EQ(repo.getById("odd-new")->billNumber, "ZRBW101");
    EXPECT_TRUE(
        log.contains("[repairBillData] left ZRBC30004 alone — issued by series \"C3\", this device mints "
                     "\"C2\". That series repairs its own numbers."));
}

TEST_F(RepairTest, WithCountersOffEverySeriesIsRenumbered) {
    // The device still reports C2 as its own series, yet the C3 pair is repaired: with one counter
    // the series is not compared.
    countersOn(1);
    store({numbered(makeBill("c3-old", at(5, 9)), "ZRBC30004"), numbered(makeBill("c3-new", at(5, 10)), "ZRBC30004")});
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 1);
    EXPECT_EQ(repo.getById("c3-new")->billNumber, "ZRBW100");
}

// After a restart the repair reads the bills that share a kitchen order or a number, no others.
TEST_F(RepairTest, ARepairReadsOnlyTheBillsThatShareAnOrderOrANumber) {
    store({
        numbered(delivery(makeBill("d-new", at(5, 10)), "K1"), "ZRBW0002"),
        numbered(delivery(makeBill("d-old", at(5, 9)), "K1"), "ZRBW0001"),
        numbered(makeBill("n-new", at(5, 10)), "ZRBW0003"),
        numbered(makeBill("n-old", at(5, 9)), "ZRBW0003"),
        numbered(delivery(makeBill("alone", at(5, 11)), "K2"), "ZRBW0004"),
        numbered(makeBill("other", at(5, 12)), "ZRBW0005"),
    });
    // The index file has to be written before the store is reopened, since the repair afterwards
    // is meant to find the shared orders and numbers without decoding the other bills.
    BillIndex::of(box()).waitForFile();
    reopenStore();
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 2);
    // Collected before the getById calls below, so that those reads cannot add to the list.
    // "alone" and "other" must be missing from it.
    QStringList decoded;
    for (const box::Key &key : box().keys())
        if (box().isDecoded(key)) decoded << key.text();
    EXPECT_EQ(decoded, QStringList({"d-new", "d-old", "n-new", "n-old"}));
    EXPECT_TRUE(repo.getById("d-new")->isCancelled);
    EXPECT_FALSE(repo.getById("d-old")->isCancelled);
    EXPECT_EQ(repo.getById("n-new")->billNumber, "ZRBW100");
    EXPECT_EQ(repo.getById("n-old")->billNumber, "ZRBW0003");
}

TEST_F(RepairTest, AFailedAllocationEndsTheRepairAndKeepsEarlierChanges) {
    failAfter = 1;
    store({
        numbered(makeBill("a-old", at(5, 9)), "ZRBW0001"),
        numbered(makeBill("a-new", at(5, 10)), "ZRBW0001"),
        numbered(makeBill("b-old", at(5, 9)), "ZRBW0002"),
        numbered(makeBill("b-new", at(5, 10)), "ZRBW0002"),
    });
    // The error reaches the caller and nothing is rolled back: "a-new" already has ZRBW100, while
    // "b-new" keeps its old number.
    EXPECT_THROW(runTask(repo.repairBillData(numbering)), std::runtime_error);
    EXPECT_EQ(repo.getById("a-new")->billNumber, "ZRBW100");
    EXPECT_EQ(repo.getById("b-new")->billNumber, "ZRBW0002");
}

TEST_F(RepairTest, AFailedBoxWriteEndsTheRepairWithTheNumberTheBoxHolds) {
    store({numbered(makeBill("a-old", at(5, 9)), "ZRBW0001")});
    // A bill held under a key other than its id: the box refuses to store that instance under its id.
    runTask(box().put(box::Key("k-new"), numbered(makeBill("a-new", at(5, 10)), "ZRBW0001")));
    EXPECT_ANY_THROW(runTask(repo.repairBillData(numbering)));
    // A number was taken before the write failed and stays used up. The bill in memory goes back
    // to the number the box holds, and the lookup must not know ZRBW100.
    EXPECT_EQ(minted.size(), 1);
    EXPECT_EQ(box().get(box::Key("k-new"))->billNumber, "ZRBW0001");
    EXPECT_EQ(repo.getByBillNumber("ZRBW100"), nullptr);
}

TEST_F(RepairTest, APushThatFailsDoesNotStopTheRepair) {
    store({numbered(makeBill("a-old", at(5, 9)), "ZRBW0001"), numbered(makeBill("a-new", at(5, 10)), "ZRBW0001"),
           numbered(makeBill("b-old", at(5, 9)), "ZRBW0002"), numbered(makeBill("b-new", at(5, 10)), "ZRBW0002")});
    // Without a store each push fails. "b-new" getting 101 shows that the repair went on after the
    // first failed push.
    FirebaseService::setStore(nullptr);
    EXPECT_EQ(runTask(repo.repairBillData(numbering)), 2);
    EXPECT_EQ(repo.getById("b-new")->billNumber, "ZRBW101");
}

// ---- clearing and the cloud ------------------------------------------------------------------

TEST_F(BillRepositoryTest, ClearAllForgetsTheIssuedNumbers) {
    store({makeBill("a", at(5, 9)), makeBill("b", at(5, 10))});
    const uint64_t issuedBefore = DatabaseService::issuedNumbersGeneration();
    runTask(repo.clearAll());
    // The counter must move on, so that code which remembered issued numbers can tell that they
    // are out of date.
    EXPECT_GT(DatabaseService::issuedNumbersGeneration(), issuedBefore);
    EXPECT_EQ(box().count(), 0);
    EXPECT_TRUE(repo.getByDate(at(5)).empty());
}

TEST_F(BillRepositoryTest, AVoidedBillReadsBackFromTheCloudAsStored) {
    // The odd 250 milliseconds and 17 microseconds would reveal any rounding of times on the way
    // to the cloud and back.
    Bill b = makeBill("rt", at(5, 9, 30, 15, 250).addMicroseconds(17));
    b.kitchenOrderId = "K1";
    b.items = {BillItem{"m1", "Tea", 20, 2, true}};
    store({b});
    runTask(repo.voidBill("rt", "Asha", "Wrong table", VoidOptions{.cascadeToOrder = false}));
    const auto doc = inCloud("bills/rt");
    ASSERT_TRUE(doc);
    std::optional<Bill> back = FirebaseService::billFromCloud(*doc, "rt");
    ASSERT_TRUE(back);
    Bill local = *repo.getById("rt");
    // The link to the box belongs to the local copy and is no part of the bill's data, so it is
    // cleared before comparing.
    local.boxLink = {};
    EXPECT_EQ(*back, local);
}

TEST_F(BillRepositoryTest, VoidsOutliveARestartOfTheStore) {
    store({makeBill("a", at(5, 9)), makeBill("b", at(5, 10)), makeBill("c", at(6, 10))});
    // This query makes the lists exist before the void, so the void has to update them and the
    // reopened store has to agree.
    ASSERT_EQ(idsOf(repo.getByDate(at(5))), (QStringList{"b", "a"}));
    runTask(repo.voidBill("b", "Asha", "Wrong table", VoidOptions{.cascadeToOrder = false}));
    reopenStore();
    EXPECT_EQ(idsOf(repo.getByDate(at(5))), QStringList{"a"});
    const auto voidedBills = repo.getCancelled(at(5), at(6));
    ASSERT_EQ(idsOf(voidedBills), QStringList{"b"});
    // Exact equality depends on the fixture's clock standing still between the void and this line.
    EXPECT_EQ(voidedBills[0]->cancelledAt, DateTime::now());
    EXPECT_EQ(voidedBills[0]->cancelReason, QString("Wrong table"));
    EXPECT_EQ(voidedBills[0].get(), box().get(box::Key("b")).get());
}

// ---- the index by date ------------------------------------------------------------------------

TEST_F(BillRepositoryTest, ChangesMadeBehindTheRepositoryAreSeen) {
    store({makeBill("a", at(5, 9))});
    ASSERT_EQ(idsOf(repo.getByDate(at(5))), QStringList{"a"});
    // The live bill sync and the restore write the box directly.
    runTask(box().put(box::Key("b"), makeBill("b", at(5, 10))));
    EXPECT_EQ(idsOf(repo.getByDate(at(5))), (QStringList{"b", "a"}));
    // The same key with a new date: the bill must leave the 5th as well as appear on the 6th.
    runTask(box().put(box::Key("a"), makeBill("a", at(6, 9))));
    EXPECT_EQ(idsOf(repo.getByDate(at(5))), QStringList{"b"});
    EXPECT_EQ(idsOf(repo.getByDate(at(6))), QStringList{"a"});
    runTask(box().put(box::Key("b"), voided(makeBill("b", at(5, 10)), at(5, 11))));
    EXPECT_TRUE(repo.getByDate(at(5)).empty());
    EXPECT_EQ(idsOf(repo.getCancelled(at(5), at(5))), QStringList{"b"});
    runTask(box().clear());
    EXPECT_TRUE(repo.getByDate(at(6)).empty());
    EXPECT_EQ(repo.getByBillNumber("ZRBW-a"), nullptr);
}

// A save the box refuses leaves the lists as they were: they never show a bill the box lacks.
TEST_F(BillRepositoryTest, ASaveTheBoxRefusesLeavesTheListsAlone) {
    store({makeBill("a", at(5, 9))});
    ASSERT_EQ(idsOf(repo.getByDate(at(5))), QStringList{"a"});
    Bill refused = makeBill(QString(300, QChar('x')), at(5, 10));  // a key longer than a box takes
    refused.billNumber = QStringLiteral("ZRBW-77");
    EXPECT_ANY_THROW(runTask(repo.save(refused)));
    EXPECT_FALSE(box().containsKey(box::Key(refused.id)));
    EXPECT_EQ(idsOf(repo.getByDate(at(5))), QStringList{"a"});
    EXPECT_EQ(repo.getByBillNumber("ZRBW-77"), nullptr);
    // The next save still lands in the lists.
    store({makeBill("b", at(5, 11))});
    EXPECT_EQ(idsOf(repo.getByDate(at(5))), (QStringList{"b", "a"}));
}

TEST_F(BillRepositoryTest, ListsAgreeWithAWalkOverEveryBillAfterMixedWrites) {
    // The fixed seed repeats the same draws, so a failing step can be reached again.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // The plain answer to compare with: it reads the whole box and keeps live bills in [start,
    // start + 24 hours), where 86,400,000,000 is one day in microseconds, newest first.
    auto walk = [&](int day) {
        BillRepository::Bills live;
        const int64_t start = at(day, 0).microsecondsSinceEpoch();
        for (const auto &b : box().values()) {
            const int64_t t = b->dateTime.microsecondsSinceEpoch();
            if (!b->isCancelled && t >= start && t < start + 86'400'000'000LL) live.push_back(b);
        }
        std::stable_sort(live.begin(), live.end(), [](const auto &x, const auto &y) {
            return x->dateTime.microsecondsSinceEpoch() > y->dateTime.microsecondsSinceEpoch();
        });
        return live;
    };
    for (int step = 0; step < 300; ++step) {
        // Sixty ids over 300 steps make repeats common, so bills get replaced, moved between days
        // and voided twice.
        const QString id = QStringLiteral("b%1").arg(pick(60));
        // Whole minutes keep every time distinct enough that ties do not decide the order.
        const DateTime when = at(4 + pick(4), pick(24), pick(60), step % 60);
        switch (pick(4)) {
            case 0:
                runTask(repo.save(makeBill(id, when)));
                break;
            case 1:
                if (auto stored = repo.getById(id)) {
                    // The instance is shared with the box, so its old time is gone before save
                    // runs. The index has to remember by itself where the bill was listed.
                    stored->dateTime = when;  // changed in place, then stored again
                    runTask(repo.save(stored));
                }
                break;
            case 2:
                runTask(repo.voidBill(id, "Asha", "mix", VoidOptions{.cascadeToOrder = false}));
                break;
            default:
                // Writes past the repository and puts a live bill in place, even where a voided
                // one was.
                runTask(box().put(box::Key(id), makeBill(id, when)));
        }
        const int day = 4 + pick(4);
        ASSERT_EQ(idsOf(repo.getByDate(at(day))), idsOf(walk(day))) << "step " << step;
    }
}

}  // namespace
