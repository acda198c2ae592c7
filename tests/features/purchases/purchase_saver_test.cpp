/*
 * Follows a purchase from a draft through the saver into the cloud, the stock, the supplier's
 * credit book and the day's figures. A save takes a number, stores the bill, books its lines into
 * stock and, for credit with a supplier, adds what is owed to that party. An edit takes back the
 * old effects before it makes new ones, and a progress object lets a stopped save go on where it
 * ended. The tests share one container, so the saver and the providers they read see the same
 * state. Two stock items and two suppliers are in place before each test.
 */
#include "features/purchases/purchases_providers.h"

#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "features/credit/parties_providers.h"
#include "features/dayclose/session_figures.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/purchase_tabs_model.h"
#include "models/money_account.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <cmath>
#include <limits>

using namespace features::purchases;
using features::credit::partiesProvider;
using features::inventory::inventoryItemsProvider;

namespace {

// The total includes the tax, so qty × unitCost is the net worth. Any tax above zero marks the
// line as taxed at 5 %, whatever the amount.
PurchaseItem line(const QString &name, const QString &unit, double qty, double unitCost,
                  std::optional<QString> id = std::nullopt, double vat = 0) {
    PurchaseItem item;
    item.inventoryItemId = std::move(id);
    item.name = name;
    item.unit = unit;
    item.qty = qty;
    item.unitCost = unitCost;
    item.vatAmount = vat;
    item.total = qty * unitCost + vat;
    item.taxRate = vat > 0 ? 0.05 : 0;
    return item;
}

class PurchaseSaverTest : public testing_support::EngineWorld {
protected:
    PurchaseSaverTest() : EngineWorld(DateTime::local(2026, 3, 14, 9, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
        // Onion starts at 10 kg costing 30 and rice at 2 bags costing 1000; the averages and
        // quantities expected below build on these.
        onion = stockItem("onion-1", "Onion", "kg", 10, 30);
        rice = stockItem("rice-1", "Rice", "bag", 2, 1000);
        supplier.id = QStringLiteral("sup-1");
        supplier.name = QStringLiteral("Fresh Farms");
        supplier.note = QStringLiteral("Supplier");
        run(container.notifier(partiesProvider).addParty(supplier));
        other = supplier;
        other.id = QStringLiteral("sup-2");
        other.name = QStringLiteral("Metro Cash");
        run(container.notifier(partiesProvider).addParty(other));
    }
    ~PurchaseSaverTest() override {
        settle();
        FirebaseService::setStore(nullptr);
    }
    InventoryItem stockItem(const char *id, const char *name, const char *unit, double qty, double rate) {
        InventoryItem item;
        item.id = QString::fromUtf8(id);
        item.name = QString::fromUtf8(name);
        item.category = QStringLiteral("Vegetables");
        item.unit = QString::fromUtf8(unit);
        item.quantity = qty;
        item.costRate = rate;
        item.updatedAt = DateTime::now();
        run(InventoryRepository().saveItem(item));
        // The item was written straight to the box, past the provider, so its list has to be read
        // again by hand.
        container.notifier(inventoryItemsProvider).reload();
        return item;
    }
    // Adds up the totals from the lines the way a form would: the subtotal is net, and the grand
    // total adds the tax back. The date is two days before the clock's, so a test can tell the
    // bill's date from the time of saving.
    PurchaseDraft draft(std::vector<PurchaseItem> items, const QString &payment, std::optional<Party> from) {
        PurchaseDraft d;
        d.date = DateTime::local(2026, 3, 12, 18, 30);
        d.items = std::move(items);
        d.paymentType = payment;
        d.creditDays = payment == QLatin1String("Credit") ? 15 : 0;
        d.supplier = std::move(from);
        // Set for credit drafts too, so that the saver has to drop the shift itself when the bill
        // is not paid in cash.
        d.tillSessionId = QStringLiteral("shift-7");
        for (const auto &i : d.items) {
            d.subtotal += i.total - i.vatAmount;
            d.vatTotal += i.vatAmount;
        }
        d.grandTotal = d.subtotal + d.vatTotal;
        return d;
    }
    PurchaseSaver &saver() { return *container.read(purchaseSaverProvider); }
    // The id must exist: the result is dereferenced without a check. It is a fresh copy, so call
    // it again after each booking.
    InventoryItem item(const QString &id) { return *InventoryRepository().getItemById(id); }
    // Turns the repository's order round so that back() is the latest movement, as the tests
    // expect.
    std::vector<StockMovement> movementsOf(const QString &id) {
        std::vector<StockMovement> list;
        for (const auto &m : InventoryRepository().getItemMovements(id)) list.push_back(*m);
        std::reverse(list.begin(), list.end());
        return list;
    }
    // An unknown party gives an empty list as well, so an empty result alone does not prove that
    // the party exists.
    std::vector<PartyEntry> entriesOf(const QString &partyId) {
        for (const auto &p : container.read(partiesProvider))
            if (p->id == partyId) return p->entries;
        return {};
    }
    std::optional<QVariantMap> cloudBill(const PurchaseBill &bill) {
        return stored(QStringLiteral("restaurants/u1/purchase_bills/") + bill.id);
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    state::ProviderContainer container;
    InventoryItem onion, rice;
    Party supplier, other;
};

// Covers how lines find their stock item: by id, by name and unit, by an item made earlier in the
// same bill, or by a new one.
TEST_F(PurchaseSaverTest, ACashBillTiesItsLinesToStockAndBooksThemAtNetCost) {
    const std::vector<PurchaseItem> lines = {
        line("Rice", "bag", 1, 1200, rice.id), line("  onion ", "KG", 10, 40, std::nullopt, 21),  // net 400 for 10 kg
        line("Tomato", "kg", 2, 25),           line("tomato ", "kg", 3, 30),
        line("Onion", "pcs", 12, 5),           line("Ginger", "kg", 0, 80),  // nothing to book
    };
    const std::optional<PurchaseBill> bill = run(saver().save(draft(lines, "Cash", supplier)));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->number, QStringLiteral("PI-0001"));
    EXPECT_EQ(bill->tillSessionId, QStringLiteral("shift-7"));
    EXPECT_FALSE(bill->ledgerEntryId);
    // Exact equality works because the simulated clock has not moved since the save.
    EXPECT_EQ(bill->createdAt, DateTime::now());
    // The cloud copy is compared only after queued writes have had time to go out.
    settle();
    ASSERT_TRUE(cloudBill(*bill));
    EXPECT_EQ(*cloudBill(*bill), bill->toMap());
    EXPECT_FALSE(cloudBill(*bill)->contains(QStringLiteral("ledgerEntryId")));
    EXPECT_TRUE(entriesOf(supplier.id).empty()) << "a cash bill owes nothing";

    // The typed onion in kg is the stock's Onion: weighted average of 10 @ 30 and 10 @ 40.
    EXPECT_EQ(bill->items[1].inventoryItemId, onion.id);
    EXPECT_DOUBLE_EQ(item(onion.id).quantity, 20);
    EXPECT_DOUBLE_EQ(item(onion.id).costRate, 35);
    const StockMovement in = movementsOf(onion.id).back();
    EXPECT_EQ(in.type, QStringLiteral("in"));
    EXPECT_EQ(in.source, QStringLiteral("purchase"));
    // The line's total is 421 with 21 tax, so 400 / 10 = 40 is booked. Together with the old stock
    // that makes (10 × 30 + 10 × 40) / 20 = 35.
    EXPECT_DOUBLE_EQ(in.costRate, 40);
    EXPECT_EQ(in.note, QStringLiteral("PI-0001 · Fresh Farms"));
    EXPECT_DOUBLE_EQ(item(rice.id).quantity, 3);

    // Both tomato lines became one new item, made from the first and booked on top.
    ASSERT_TRUE(bill->items[2].inventoryItemId);
    EXPECT_EQ(bill->items[2].inventoryItemId, bill->items[3].inventoryItemId);
    const InventoryItem tomato = item(*bill->items[2].inventoryItemId);
    EXPECT_EQ(tomato.name, QStringLiteral("Tomato"));
    EXPECT_EQ(tomato.category, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(tomato.quantity, 5);
    // Averages just the two purchases, (50 + 90) / 5 = 28, since the new item brings no quantity
    // of its own.
    EXPECT_DOUBLE_EQ(tomato.costRate, (2 * 25 + 3 * 30) / 5.0);
    EXPECT_EQ(tomato.note, QStringLiteral("Auto-added from purchase PI-0001"));
    EXPECT_EQ(movementsOf(tomato.id).size(), 2u);

    // Onion in pieces is another item than onion in kg.
    ASSERT_TRUE(bill->items[4].inventoryItemId);
    EXPECT_NE(bill->items[4].inventoryItemId, onion.id);
    EXPECT_EQ(item(*bill->items[4].inventoryItemId).unit, QStringLiteral("pcs"));
    // A line with quantity 0 neither finds nor creates an item. That leaves Onion in kg, Rice,
    // Tomato and Onion in pieces, the four counted below.
    EXPECT_FALSE(bill->items[5].inventoryItemId);

    EXPECT_EQ(container.read(inventoryItemsProvider).size(), 4u) << "the stock list was reloaded";
}

// From the entry to the books: a cash bill paid out of the open shift's drawer reaches the live
// list, the shift's till spend and the day's purchase rows; the stock used afterwards is costed at
// the rate the bill made.
TEST_F(PurchaseSaverTest, ACashBillOutOfTheDrawerCountsInTheShiftAndTheStockUsedAfterIt) {
    auto listening =
        container.listen(purchaseBillsProvider,
                         state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
    PurchaseDraft d = draft({line("Onion", "kg", 10, 40, onion.id, 20)}, "Cash", supplier);
    // The helper's date is two days back; this one puts the bill's date within the hour on either
    // side of now that the day report covers.
    d.date = DateTime::now();
    const auto bill = run(saver().save(d));
    ASSERT_TRUE(bill);
    settle();
    const auto &live = container.read(purchaseBillsProvider);
    ASSERT_TRUE(live.hasValue());
    ASSERT_EQ(live.value().size(), 1u);
    // Copied out of the provider, so the figures below work on a fixed list even if the live one
    // changes.
    const std::vector<PurchaseBill> bills = live.value();

    const features::dayclose::TillSpend spend = features::dayclose::tillSpendForSession("shift-7", bills, {});
    EXPECT_DOUBLE_EQ(spend.purchases, 420);
    EXPECT_DOUBLE_EQ(spend.spend, 420) << "the shift's expected cash falls by the grand total";
    // A shift the bill does not name sees none of its cash.
    EXPECT_DOUBLE_EQ(features::dayclose::tillSpendForSession("shift-8", bills, {}).spend, 0);
    const ZReportData day = features::dayclose::computeZReportData(
        {"shift-7"}, bills, {}, DateTime::now().addSeconds(-3600), DateTime::now().addSeconds(3600));
    EXPECT_EQ(day.purchaseCount, 1);
    EXPECT_DOUBLE_EQ(day.purchaseCash, 420);
    EXPECT_DOUBLE_EQ(day.purchaseCredit, 0);
    EXPECT_DOUBLE_EQ(day.purchaseInputVat, 20);

    // 10 kg at 30 and 10 kg at 40 net: 35 a kilo from now on.
    EXPECT_DOUBLE_EQ(item(onion.id).costRate, 35);
    // An hour passes between purchase and use, so the consumption is plainly the later movement. 4
    // kg at the new average cost 4 × 35 = 140.
    advance(3'600'000);
    run(InventoryRepository().consume(item(onion.id), "Kitchen", "manual", 4));
    EXPECT_DOUBLE_EQ(InventoryRepository().getConsumptionCost(DateTime::now()), 4 * 35);
}

TEST_F(PurchaseSaverTest, ACreditBillPutsWhatIsOwedInTheSuppliersBook) {
    // With 0 credit days the note leaves out the due part. The second round also takes the next
    // number, which shows in its note.
    struct Case {
        int64_t creditDays;
        QString note;
    } cases[] = {{15, QStringLiteral("Purchase PI-0001 · due 15d")}, {0, QStringLiteral("Purchase PI-0002")}};
    for (const Case &c : cases) {
        PurchaseDraft d = draft({line("Rice", "bag", 2, 1000, rice.id)}, "Credit", supplier);
        d.creditDays = c.creditDays;
        const std::optional<PurchaseBill> bill = run(saver().save(d));
        ASSERT_TRUE(bill);
        EXPECT_TRUE(bill->tillSessionId.isEmpty()) << "a credit bill is never paid out of the till";
        ASSERT_TRUE(bill->ledgerEntryId);
        const PartyEntry entry = entriesOf(supplier.id).back();
        EXPECT_EQ(entry.id, *bill->ledgerEntryId);
        EXPECT_EQ(entry.type, QStringLiteral("got"));
        EXPECT_DOUBLE_EQ(entry.amount, 2000);
        // The entry is dated by the bill, 12 March, and not by the moment it was saved.
        EXPECT_EQ(entry.dateTime, d.date);
        EXPECT_EQ(entry.note, c.note);
    }
    // Two bills of 2000 went to one of the two parties. Adding both balances gives -4000 whichever
    // of them the list puts first.
    EXPECT_DOUBLE_EQ(
        container.read(partiesProvider).front()->balance() + container.read(partiesProvider).back()->balance(), -4000);

    // "Credit" without a supplier owes nobody.
    const auto noSupplier = run(saver().save(draft({line("Rice", "bag", 1, 1000, rice.id)}, "Credit", std::nullopt)));
    ASSERT_TRUE(noSupplier);
    EXPECT_FALSE(noSupplier->ledgerEntryId);
}

// The office desk reads the credit book the till writes: a new supplier's party and what the
// credit purchase owes reach the cloud's "parties" within a second (what the office's mirror puts
// in its box), and SUPPLIER DUE lists them; paying the bill in cash instead takes the entry away.
TEST_F(PurchaseSaverTest, ACreditPurchaseFromANewSupplierReachesTheOfficeWithinASecond) {
    testing_support::EngineDevice office = device();
    // 50 ms each way between each desk and the cloud.
    till.link->setLatencyMs(50);
    office.link->setLatencyMs(50);
    // Declared before the registration, so it outlives the listener that fills it by reference.
    std::vector<std::shared_ptr<Party>> officeParties;
    const cloud::ListenerRegistration listening =
        office.db.collection(QStringLiteral("restaurants/u1/parties"))
            .listen([&](const cloud::QuerySnapshot &snapshot) {
                // Each snapshot carries the full collection, so the list is built anew; adding to
                // it would repeat the parties.
                officeParties.clear();
                for (const auto &doc : snapshot.docs())
                    officeParties.push_back(std::make_shared<Party>(Party::fromMap(doc.data())));
            });
    // Gives no value as soon as the supplier is not listed as due, which lets the test tell a
    // cleared debt from a wrong amount.
    const auto officeOwes = [&](const QString &name) -> std::optional<double> {
        for (const SupplierDue &due : supplierDues(officeParties).rows)
            if (due.name == name) return due.owed;
        return std::nullopt;
    };

    Party fresh;  // as the supplier picker's "New supplier" makes it
    fresh.id = QStringLiteral("sup-new");
    fresh.name = QStringLiteral("Gulf Seafoods");
    fresh.phone = QStringLiteral("501234567");
    fresh.note = QStringLiteral("Supplier");
    fresh.createdAt = DateTime::now();
    // start() reports completion through an optional, so a task without a result is wrapped into
    // one that returns true. The lambda captures nothing, and the task is moved into the
    // coroutine, so nothing dangles while it waits.
    const auto done = [](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    auto adding = start(done(container.notifier(partiesProvider).addParty(fresh)));
    // With latency on the links the clock has to advance for the call to finish; the test goes on
    // only when it has.
    ASSERT_GE(msUntil([&] { return adding->has_value(); }), 0);
    auto saving = start(saver().save(draft({line("Prawns", "kg", 5, 640)}, "Credit", fresh)));
    ASSERT_GE(msUntil([&] { return saving->has_value(); }), 0);
    // The first star reaches the started call's outcome, the second the saver's own optional,
    // which is empty for a refused bill; the third below takes the bill out.
    ASSERT_TRUE(**saving);
    const PurchaseBill bill = ***saving;
    for (const auto &p : container.read(partiesProvider))
        if (p->id == fresh.id) EXPECT_DOUBLE_EQ(p->balance(), -3200) << "this till's credit book";

    // The second is measured from the end of the save, not from its start. The amount is 5 × 640 =
    // 3200.
    const int64_t reached = msUntil([&] { return officeOwes(fresh.name) == 3200.0; });
    EXPECT_GE(reached, 0) << "the office never saw what is owed";
    EXPECT_LE(reached, 1'000);
    EXPECT_DOUBLE_EQ(supplierDues(officeParties).totalToPay, 3200);

    PurchaseDraft cash = draft({line("Prawns", "kg", 5, 640)}, "Cash", fresh);
    auto editing = start(saver().update(cash, bill));
    ASSERT_GE(msUntil([&] { return editing->has_value(); }), 0);
    ASSERT_TRUE(**editing);
    EXPECT_FALSE((**editing)->ledgerEntryId);
    const int64_t cleared = msUntil([&] { return !officeOwes(fresh.name).has_value(); });
    EXPECT_GE(cleared, 0) << "the entry stayed on the office's books";
    EXPECT_LE(cleared, 1'000);
    // The two suppliers of the fixture and the new one: removing the debt must not remove its
    // party.
    ASSERT_EQ(officeParties.size(), 3u) << "the supplier itself stays in the book";
}

// Goes through a change of supplier, from credit to cash and back to credit. Each update is given
// the bill the previous one returned, since that one names the entry and the stock lines to take
// back.
TEST_F(PurchaseSaverTest, AnEditTakesTheOldStockBackAndMovesTheSuppliersEntry) {
    const auto first = run(saver().save(draft({line("Onion", "kg", 10, 40, onion.id)}, "Credit", supplier)));
    ASSERT_TRUE(first);
    // 18 of the 20 kg used since.
    run(InventoryRepository().consume(item(onion.id), "Kitchen", "manual", 18));
    // Moves the clock by a minute, so that an edit time equal to now cannot be confused with the
    // unchanged creation time.
    advance(60'000);

    // Another supplier, still on credit: the entry moves.
    auto moved = run(saver().update(draft({line("Onion", "kg", 4, 40, onion.id)}, "Credit", other), *first));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, first->id);
    EXPECT_EQ(moved->number, first->number);
    EXPECT_EQ(moved->createdAt, first->createdAt);
    EXPECT_EQ(moved->editedAt, DateTime::now());
    EXPECT_NE(moved->ledgerEntryId, first->ledgerEntryId);
    EXPECT_TRUE(entriesOf(supplier.id).empty());
    ASSERT_EQ(entriesOf(other.id).size(), 1u);
    EXPECT_DOUBLE_EQ(entriesOf(other.id).front().amount, 160);
    // 2 kg left, 10 taken back (held at 0), 4 booked.
    EXPECT_DOUBLE_EQ(item(onion.id).quantity, 4);
    std::vector<StockMovement> reversals;
    for (const StockMovement &m : movementsOf(onion.id))
        if (m.source == QLatin1String("purchase-edit")) reversals.push_back(m);
    ASSERT_EQ(reversals.size(), 1u);
    const StockMovement reversal = reversals.front();
    EXPECT_EQ(reversal.type, QStringLiteral("out"));
    EXPECT_EQ(reversal.note, QStringLiteral("PI-0001 edited"));
    // The reversal records the full 10 kg of the old bill although just 2 kg were there to take.
    EXPECT_DOUBLE_EQ(reversal.qty, 10);

    // To cash: the entry goes and none comes; the bill keeps the till it never had.
    auto cash = run(saver().update(draft({line("Onion", "kg", 4, 40, onion.id)}, "Cash", other), *moved));
    ASSERT_TRUE(cash);
    EXPECT_TRUE(entriesOf(other.id).empty());
    EXPECT_FALSE(cash->ledgerEntryId);
    // The draft names shift-7, yet the bill stays without a shift: an edit keeps what the bill had
    // when first saved, and that was credit.
    EXPECT_TRUE(cash->tillSessionId.isEmpty());
    // Back to credit: one entry again.
    auto again = run(saver().update(draft({line("Onion", "kg", 4, 40, onion.id)}, "Credit", supplier), *cash));
    ASSERT_TRUE(again);
    EXPECT_EQ(entriesOf(supplier.id).size(), 1u);
}

// For a bill without an entry id, the entry is recognised by its type, its note and its amount.
// The note must be the bill's number, alone or followed by the due part, so PI-00042 does not pass
// for PI-0004. A difference of 0.009 is tolerated and 0.02 is not.
TEST_F(PurchaseSaverTest, ABillStoredWithoutItsEntryIdFindsOnlyItsOwnEntry) {
    PurchaseBill bill;
    bill.number = QStringLiteral("PI-0004");
    bill.grandTotal = 500;
    struct Case {
        const char *note;
        const char *type;
        double amount;
        bool found;
    } cases[] = {
        {"Purchase PI-0004", "got", 500, true},   {"Purchase PI-0004 · due 15d", "got", 500.009, true},
        {"Purchase PI-00042", "got", 500, false}, {"Purchase PI-0004 · due 15d", "got", 500.02, false},
        {"Purchase PI-0004", "gave", 500, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        Party party = supplier;
        // Each case gets a party of its own, so an entry that matches in one case cannot be found
        // in another.
        party.id = QStringLiteral("legacy-%1").arg(++n);
        party.entries = {PartyEntry{QStringLiteral("e"), c.amount, QString::fromUtf8(c.type), DateTime::now(),
                                    QString::fromUtf8(c.note)}};
        run(container.notifier(partiesProvider).addParty(party));
        EXPECT_EQ(saver().findLegacyEntryId(bill, party.id).has_value(), c.found) << c.note << " " << c.amount;
    }
    EXPECT_FALSE(saver().findLegacyEntryId(bill, QStringLiteral("gone")));
}

// Shows the order a save relies on: the bill is stored first, then the lines are booked one by
// one, and the debt comes last. The progress object remembers how far it got.
TEST_F(PurchaseSaverTest, ARefusedBillBooksNothingAndARetryAfterAFailureFinishesWithoutDoubling) {
    signedIn = false;
    EXPECT_FALSE(run(saver().save(draft({line("Onion", "kg", 10, 40, onion.id)}, "Credit", supplier))));
    EXPECT_DOUBLE_EQ(item(onion.id).quantity, 10);
    EXPECT_TRUE(entriesOf(supplier.id).empty());
    signedIn = true;

    // The second line cannot be booked: the first stays booked, the bill stays stored.
    std::vector<PurchaseItem> lines = {line("Onion", "kg", 10, 40, onion.id), line("Rice", "bag", 1, 1000, rice.id)};
    // An infinite total gives the line an infinite cost, which makes its booking throw after the
    // first line has gone through.
    lines[1].total = std::numeric_limits<double>::infinity();
    auto progress = std::make_shared<PurchaseSaveProgress>();
    EXPECT_ANY_THROW(run(saver().save(draft(lines, "Credit", supplier), progress)));
    ASSERT_TRUE(progress->bill);
    // Counts finished lines, so it is also the index of the line at which a retry goes on.
    EXPECT_EQ(progress->linesBooked, 1u);
    EXPECT_DOUBLE_EQ(item(onion.id).quantity, 20);
    // The debt is entered only after the stock, so a save stopped halfway owes nothing yet.
    EXPECT_TRUE(entriesOf(supplier.id).empty());

    // Whatever stopped it is gone; the retry books the rest and owes once.
    progress->bill->items[1].total = 1000;
    const auto bill = run(saver().save(draft(lines, "Credit", supplier), progress));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->number, QStringLiteral("PI-0001")) << "no second number, no second bill";
    settle();
    EXPECT_EQ(stored(QStringLiteral("restaurants/u1"))->value(QStringLiteral("lastPurchaseNumber")).toLongLong(), 1);
    // Still 20 and not 30: the onion line, booked before the failure, is skipped, while rice goes
    // from 2 to 3.
    EXPECT_DOUBLE_EQ(item(onion.id).quantity, 20);
    EXPECT_DOUBLE_EQ(item(rice.id).quantity, 3);
    EXPECT_EQ(entriesOf(supplier.id).size(), 1u);
    // Passing the finished progress once more finds the lines booked and the debt entered, so
    // neither stock nor supplier changes.
    run(saver().save(draft(lines, "Credit", supplier), progress));
    EXPECT_EQ(entriesOf(supplier.id).size(), 1u) << "a finished save done again adds nothing";
    EXPECT_DOUBLE_EQ(item(rice.id).quantity, 3);
}

}  // namespace
