/*
 * Runs the purchase repository and the providers on top of it against an in-process cloud with
 * simulated devices and a simulated clock. A call is started, the clock is moved by settle() or
 * advance(), and then the result and the stored documents are compared. Numbers come from a
 * counter on the restaurant's root document, with a number made from the local time when the
 * counter cannot be used. Bills then flow back through the live list, the month's figures and the
 * item rates. Latency and connection are set per device, which lets a test choose how late an
 * answer comes.
 */
#include "features/purchases/purchases_providers.h"

#include "core/firebase/client_cloud_store.h"
#include "support/engine_world.h"

using namespace features::purchases;

namespace {

const QString kRoot = QStringLiteral("restaurants/u1");

// The tax is taken as a 21st of the grand total, the share of 5 % tax inside an inclusive amount:
// 420 / 21 = 20 on a net 400.
PurchaseBill billOf(const QString &id, const DateTime &date, const DateTime &created, double grand,
                    const QString &payment = QStringLiteral("Cash"), const QString &supplier = QString()) {
    PurchaseBill bill;
    bill.id = id;
    bill.number = QStringLiteral("PI-") + id;
    bill.date = date;
    bill.createdAt = created;
    bill.grandTotal = grand;
    bill.vatTotal = grand / 21;
    bill.paymentType = payment;
    bill.supplierName = supplier;
    return bill;
}

class PurchaseRepositoryTest : public testing_support::EngineWorld {
protected:
    // The seconds matter: 09:15:02 reappears in the fallback number PI-260314-091502.
    PurchaseRepositoryTest() : EngineWorld(DateTime::local(2026, 3, 14, 9, 15, 2).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    ~PurchaseRepositoryTest() override {
        settle();
        FirebaseService::setStore(nullptr);
    }
    // Returns an empty string, besides failing the test, when no number came, so callers can
    // compare without checking first.
    QString number() {
        auto result = start(PurchaseRepository(till.db).nextNumber());
        settle();
        EXPECT_TRUE(result->has_value());
        return result->value_or(QString());
    }
    // Gives an invalid QVariant when the root document or the field is absent, which is how a test
    // sees that no counter was written.
    QVariant counter() { return stored(kRoot).value_or(QVariantMap{}).value(QStringLiteral("lastPurchaseNumber")); }

    firebase::ClientCloudStore gateway;
    testing_support::EngineDevice till;
};

TEST_F(PurchaseRepositoryTest, NumbersFollowTheRootCounter) {
    EXPECT_EQ(number(), QStringLiteral("PI-0001")) << "no counter yet";
    EXPECT_EQ(counter().toLongLong(), 1);
    EXPECT_EQ(number(), QStringLiteral("PI-0002"));

    // Four digits are a minimum, so 9999 is followed by PI-10000. A fraction is dropped before
    // counting on: 12.7 gives 13, not 14. A counter that is no number is left as it stands and the
    // clock supplies the number instead.
    struct Case {
        QVariant stored;
        QString expected;
        QVariant after;
    } cases[] = {
        {qlonglong(9999), QStringLiteral("PI-10000"), qlonglong(10000)},
        {12.7, QStringLiteral("PI-0013"), qlonglong(13)},
        {QStringLiteral("seven"), QStringLiteral("PI-260314-091502"), QStringLiteral("seven")},
    };
    for (const Case &c : cases) {
        put(kRoot, {{QStringLiteral("lastPurchaseNumber"), c.stored}, {QStringLiteral("name"), QStringLiteral("Spice Route")}});
        EXPECT_EQ(number(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(counter(), c.after);
        EXPECT_EQ(stored(kRoot)->value(QStringLiteral("name")), QStringLiteral("Spice Route")) << "a merge, not a set";
    }
}

// Both calls are under way before the clock runs, so they compete for the same counter. Either may
// win, hence the sorting before the comparison.
TEST_F(PurchaseRepositoryTest, TwoDevicesNumberingAtOnceGetTwoNumbers) {
    testing_support::EngineDevice counter2 = device();
    auto first = start(PurchaseRepository(till.db).nextNumber());
    use(counter2);
    auto second = start(PurchaseRepository(counter2.db).nextNumber());
    settle();
    ASSERT_TRUE(first->has_value() && second->has_value());
    EXPECT_NE(**first, **second);
    QStringList both = {**first, **second};
    both.sort();
    EXPECT_EQ(both, QStringList({QStringLiteral("PI-0001"), QStringLiteral("PI-0002")}));
    EXPECT_EQ(counter().toLongLong(), 2);
}

TEST_F(PurchaseRepositoryTest, WithoutAnAnswerIn4SecondsTheFallbackIsUsedAndTheCounterStays) {
    put(kRoot, {{QStringLiteral("lastPurchaseNumber"), 41}});
    till.link->setLatencyMs(5'000);
    auto result = start(PurchaseRepository(till.db).nextNumber());
    // Stops one millisecond short of the limit, so the next single step proves that the wait is
    // exactly 4 s. Giving up at 09:15:06 rather than 09:15:02 is what the number then shows.
    advance(3'999);
    EXPECT_FALSE(result->has_value());
    advance(1);
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, QStringLiteral("PI-260314-091506")) << "the local time when it gave up";
    advance(20'000);  // the late answer arrives and must not raise the counter
    EXPECT_EQ(counter().toLongLong(), 41);
    EXPECT_TRUE(log.contains(QStringLiteral("[purchases] purchase nextNumber failed: no answer within 4 s")));

    till.link->setLatencyMs(0);
    // Only the date part is compared, because the time in the number depends on how long the call
    // took to give up.
    till.link->setOnline(false);
    EXPECT_TRUE(number().startsWith(QStringLiteral("PI-260314-"))) << "offline";
}

TEST_F(PurchaseRepositoryTest, SignedOutNothingIsWrittenAndTheListIsEmpty) {
    signedIn = false;
    EXPECT_FALSE(PurchaseRepository(till.db).saveBill(billOf("a", DateTime::now(), DateTime::now(), 10)));
    // The number still carries the starting second, so being signed out does not cost the 4 s
    // wait.
    EXPECT_EQ(number(), QStringLiteral("PI-260314-091502"));
    state::ProviderContainer container;
    auto sub = container.listen(
        purchaseBillsProvider, state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
    container.flush();
    settle();
    const auto &bills = container.read(purchaseBillsProvider);
    ASSERT_TRUE(bills.hasValue());
    EXPECT_TRUE(bills.value().empty());
    EXPECT_FALSE(counter().isValid());
}

// Two devices in one process: a container's repository writes through the client its
// cloudClientProvider gives, whichever client the process holds.
TEST_F(PurchaseRepositoryTest, AContainersRepositoryWritesThroughItsOwnDevicesClient) {
    testing_support::EngineDevice office = device();
    office.link->setOnline(false);
    // The override captures a copy of the office's client, so this container never asks for the
    // process-wide one, which is the till's here.
    state::ProviderContainer officeState({cloudClientProvider.overrideWith([db = office.db](state::Ref &) { return db; })});
    ASSERT_TRUE(officeState.read(purchaseRepositoryProvider).saveBill(billOf("o1", DateTime::now(), DateTime::now(), 90)));
    settle();
    EXPECT_EQ(office.db.unsentWriteCount(), 1) << "queued on the office's client";
    EXPECT_EQ(till.db.unsentWriteCount(), 0) << "the process's client, the till's, wrote nothing";
    // Offline, the save is accepted and queued, but the cloud has nothing until the link returns
    // below.
    EXPECT_FALSE(stored(kRoot + QStringLiteral("/purchase_bills/o1")));
    office.link->setOnline(true);
    settle();
    EXPECT_TRUE(stored(kRoot + QStringLiteral("/purchase_bills/o1")));
}

TEST_F(PurchaseRepositoryTest, TheLiveListHoldsThe200NewestByCreation) {
    const DateTime day = DateTime::local(2026, 3, 1, 10);
    for (int i = 0; i < 205; ++i) {
        // The bills share one date and differ by a second in creation, so the order can come from
        // creation alone. Of b000 to b204 the newest 200 are b204 down to b005. The padded ids
        // keep the names readable in order.
        PurchaseBill bill = billOf(QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0')), day, day.addSeconds(i), 10);
        ASSERT_TRUE(PurchaseRepository(till.db).saveBill(bill));
    }
    settle();
    state::ProviderContainer container;
    auto sub = container.listen(
        purchaseBillsProvider, state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
    settle();
    const auto &bills = container.read(purchaseBillsProvider);
    ASSERT_TRUE(bills.hasValue());
    ASSERT_EQ(bills.value().size(), 200u);
    EXPECT_EQ(bills.value().front().id, QStringLiteral("b204"));
    EXPECT_EQ(bills.value().back().id, QStringLiteral("b005"));
    // Falling out of the live list does not delete a bill: the oldest is still stored, field for
    // field.
    EXPECT_EQ(stored(kRoot + QStringLiteral("/purchase_bills/b000")), billOf("b000", day, day, 10).toMap());
}

TEST_F(PurchaseRepositoryTest, ABillSavedOnOneDeviceShowsInTheOthersList) {
    testing_support::EngineDevice office = device();
    use(office);
    state::ProviderContainer officeState;
    auto sub = officeState.listen(
        purchaseBillsProvider, state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
    // The office receives its empty first answer before the till saves, so what shows later must
    // have come in as an update.
    settle();
    ASSERT_TRUE(officeState.read(purchaseBillsProvider).hasValue());
    EXPECT_TRUE(officeState.read(purchaseBillsProvider).value().empty());

    use(till);
    till.link->setLatencyMs(50);  // each way, for both desks
    office.link->setLatencyMs(50);
    ASSERT_TRUE(PurchaseRepository(till.db).saveBill(billOf("b1", DateTime::now(), DateTime::now(), 420)));
    // The result is the simulated time that passed; a negative one means the condition never came
    // true, so the lower bound is checked as well as the upper.
    const int64_t shown = msUntil([&] {
        const auto *list = officeState.read(purchaseBillsProvider).valueOrNull();
        return list && list->size() == 1u;
    });
    EXPECT_GE(shown, 0);
    EXPECT_LE(shown, 1'000);
    const auto &seen = officeState.read(purchaseBillsProvider);
    ASSERT_EQ(seen.value().size(), 1u);
    EXPECT_EQ(seen.value().front().id, QStringLiteral("b1"));
    EXPECT_EQ(officeState.read(purchaseItemRatesProvider).size(), 0) << "a bill without linked lines gives no rate";
}

// March runs from its first midnight up to, but not including, the first of April. 210 + 105 + 420
// = 735, and tax is 735 / 21 = 35. The bill marked "credit" in small letters counts as paid: 735 -
// 210 = 525. Suppliers are listed by amount, largest first, with 210 + 105 = 315 for Fresh Farms.
TEST_F(PurchaseRepositoryTest, AMonthCountsBillsDatedWithinItsBounds) {
    const DateTime created = DateTime::now();
    const std::vector<PurchaseBill> bills = {
        billOf("feb", DateTime::local(2026, 2, 28, 23, 59, 59, 999), created, 1000, "Credit", "Fresh Farms"),
        billOf("m1", DateTime::local(2026, 3, 1), created, 210, "Credit", "Fresh Farms"),
        billOf("m2", DateTime::local(2026, 3, 31, 23, 59, 59, 999), created, 105, "credit", "Fresh Farms"),
        billOf("m3", DateTime::local(2026, 3, 10), created, 420, "Cash"),
        billOf("apr", DateTime::local(2026, 4, 1), created, 5000, "Cash"),
    };
    for (const auto &bill : bills) ASSERT_TRUE(PurchaseRepository(till.db).saveBill(bill));
    settle();
    auto march = start(loadPurchasePeriod(PurchaseRepository(till.db), DateTime::local(2026, 3, 1)));
    settle();
    ASSERT_TRUE(march->has_value());
    const PurchasePeriodData &data = **march;
    EXPECT_EQ(data.billCount, 3);
    EXPECT_DOUBLE_EQ(data.totalPurchased, 735);
    EXPECT_DOUBLE_EQ(data.inputTax, 735.0 / 21);
    EXPECT_DOUBLE_EQ(data.onCredit, 210) << "only \"Credit\" exactly";
    EXPECT_DOUBLE_EQ(data.paidCash, 525);
    ASSERT_EQ(data.bySupplier.size(), 2u);
    EXPECT_EQ(data.bySupplier[0], (SupplierPurchases{1, QStringLiteral("(no supplier)"), 420}));
    EXPECT_EQ(data.bySupplier[1], (SupplierPurchases{2, QStringLiteral("Fresh Farms"), 315}));

    // December's end and the month before January both cross into another year.
    EXPECT_EQ(monthBounds(DateTime::local(2026, 12, 1)).second, DateTime::local(2027, 1, 1));
    EXPECT_EQ(shiftMonth(DateTime::local(2026, 1, 1), -1), DateTime::local(2025, 12, 1));
}

TEST_F(PurchaseRepositoryTest, AMonthThatDoesNotAnswerIn8SecondsIsEmpty) {
    // This bill lies in March, so the empty result below comes from the time limit and not from an
    // empty month.
    ASSERT_TRUE(PurchaseRepository(till.db).saveBill(billOf("m1", DateTime::local(2026, 3, 2), DateTime::now(), 50)));
    settle();
    till.link->setLatencyMs(9'000);
    auto march = start(loadPurchasePeriod(PurchaseRepository(till.db), DateTime::local(2026, 3, 1)));
    advance(8'000);
    ASSERT_TRUE(march->has_value());
    EXPECT_EQ(**march, PurchasePeriodData{});
    advance(2'000);
}

// A rate is (total - tax) / quantity: (420 - 20) / 10 = 40 for onion and (1050 - 50) / 25 = 40 for
// rice. For equal dates the bill met first wins, and within a bill the first line, so onion at 99
// or 30 is ignored. The unlinked line and the oil with quantity 0 give no rate.
TEST(PurchaseItemRates, TheLatestBillDateWinsAndOnlyLinkedLinesCount) {
    auto line = [](const char *id, double qty, double total, double vat, const char *unit) {
        PurchaseItem item;
        if (*id) item.inventoryItemId = QString::fromUtf8(id);
        item.qty = qty;
        item.total = total;
        item.vatAmount = vat;
        item.unit = QString::fromUtf8(unit);
        return item;
    };
    const DateTime d1 = DateTime::local(2026, 3, 1), d2 = DateTime::local(2026, 3, 5);
    // Newest created first, as the live list gives them.
    PurchaseBill createdLast = billOf("c", d1, d2, 0);
    createdLast.items = {line("onion", 10, 420, 20, "kg"), line("onion", 1, 99, 0, "kg"), line("", 5, 50, 0, "kg")};
    PurchaseBill laterDate = billOf("b", d2, d1, 0);
    laterDate.items = {line("rice", 25, 1050, 50, "bag"), line("oil", 0, 10, 0, "tin")};
    PurchaseBill sameDateOlder = billOf("a", d1, d1.addSeconds(-60), 0);
    sameDateOlder.items = {line("onion", 10, 300, 0, "kg"), line("rice", 2, 100, 0, "kg")};

    const PurchaseItemRates rates = itemRatesOf({createdLast, laterDate, sameDateOlder});
    EXPECT_EQ(rates.size(), 2);
    EXPECT_EQ(rates.value("onion"), (PurchaseRate{d1, 40, QStringLiteral("kg")}));
    EXPECT_EQ(rates.value("rice"), (PurchaseRate{d2, 40, QStringLiteral("bag")}));
}

}  // namespace
