// The full restore: one device writes a restaurant, another rebuilds its boxes from it.
#include "pull_fixture.h"

#include "core/device/device_info_box.h"
#include "core/utils/async.h"

#include <algorithm>

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// What the owner's other device wrote: every kind the restore fills.
struct Restaurant {
    // Carries the bill counters too, though the settings push leaves those out; the first test
    // zeroes them before it compares.
    RestaurantSettings settings;
    std::vector<Category> categories;
    std::vector<MenuItem> menuItems;
    std::vector<Expense> expenses;
    std::vector<Party> parties;
    std::vector<InventoryItem> inventory;
    // Like the expenses and bills, these include a record from outside the 200-day window, so the
    // comparison has to name its id as left out.
    std::vector<StockMovement> movements;
    std::vector<AttendanceRecord> attendance;
    std::vector<SalaryPayment> salaries;
    std::vector<Bill> bills;
};

// Builds a record that has an id and otherwise the defaults of its type. That is enough where a
// test only asks whether a local key is still in its box.
template <typename T>
T withId(const char *id) {
    T record;
    record.id = QString::fromLatin1(id);
    return record;
}

// Counts back in steps of 24 hours from the current time, not in calendar days. The 199 and 201
// used below therefore lie a full day on either side of the 200-day limit. The cast keeps the
// product in 64 bits.
DateTime daysAgo(int days) {
    return DateTime::now().addSeconds(-int64_t(days) * 24 * 60 * 60);
}

Bill billAt(const QString &id, const DateTime &at) {
    Bill b;
    b.id = id;
    b.billNumber = QStringLiteral("ZRBW") + id;
    b.dateTime = at;
    b.orderType = QStringLiteral("Dining");
    b.tableNumber = 4;
    BillItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Masala Dosa");
    line.price = 80;
    line.quantity = 2;
    line.isVeg = true;
    AddOn ghee;
    ghee.id = QStringLiteral("a1");
    ghee.name = QStringLiteral("Ghee");
    ghee.price = 15;
    line.addOns = {ghee};
    b.items = {line};
    b.subtotal = 190;
    b.cgst = 4.75;
    b.sgst = 4.75;
    b.total = 199.5;
    b.roundOff = 0.5;
    b.paymentMethod = QStringLiteral("UPI");
    b.isPrinted = true;
    b.sessionId = QStringLiteral("shift-1");
    return b;
}

// Builds the data most tests push from the writer. Several values are picked so that a later loss
// shows: the GST of 12 and the discount limit of 20 differ from the defaults of 5 and 10 that
// other tests expect. Changing an id, an age or a record count here affects assertions further
// down.
Restaurant spiceGarden() {
    Restaurant r;
    r.settings.restaurantName = QStringLiteral("Spice Garden");
    r.settings.address = QStringLiteral("MG Road");
    r.settings.gstPercentage = 12;
    r.settings.billPrefix = QStringLiteral("SG");
    r.settings.country = QStringLiteral("IN");
    r.settings.maxDiscountPercent = 20;
    r.settings.enabledChannels = {QStringLiteral("swiggy")};
    r.settings.voidPinHash = QStringLiteral("pin-hash");
    // Set to a value other than 0 so that the test can tell that the settings push does not carry
    // the counters.
    r.settings.lastBillNumber = 41;
    r.settings.lastBillNumberWin = 41;

    Category starters;
    starters.id = QStringLiteral("c1");
    starters.name = QStringLiteral("Starters");
    starters.emoji = QStringLiteral("🥟");
    starters.instructions = {QStringLiteral("less spicy")};
    Category drinks;
    drinks.id = QStringLiteral("c2");
    drinks.name = QStringLiteral("Drinks");
    drinks.emoji = QStringLiteral("🥤");
    // The first category leaves sortOrder and counter at their defaults, so a set value and an
    // unset one are both compared.
    drinks.sortOrder = 1;
    drinks.counter = QStringLiteral("BAR");
    r.categories = {starters, drinks};

    // Menu documents carry no times: a restored item is stamped when it is read, as these are.
    MenuItem dosa;
    dosa.id = QStringLiteral("m1");
    dosa.name = QStringLiteral("Masala Dosa");
    dosa.price = 80;
    dosa.parcelPrice = 90;
    dosa.categoryId = QStringLiteral("c1");
    dosa.isVeg = true;
    MenuVariation large;
    large.id = QStringLiteral("v1");
    large.name = QStringLiteral("Large");
    large.price = 110;
    dosa.variations = {large};
    MenuItem lassi;
    lassi.id = QStringLiteral("m2");
    lassi.name = QStringLiteral("Lassi");
    lassi.price = 60;
    lassi.categoryId = QStringLiteral("c2");
    // Dosa has no stock set and lassi has 12, which puts both forms through the restore.
    lassi.stock = 12;
    r.menuItems = {dosa, lassi};

    // One expense is 3 days old and one 201 days old. The second must stay in the cloud, and it
    // also has empty text fields.
    r.expenses = {Expense{QStringLiteral("e1"), QStringLiteral("Gas"), 950, QStringLiteral("Utilities"),
                          QStringLiteral("Cash"), QStringLiteral("cylinder"), daysAgo(3), QStringLiteral("shift-1")},
                  Expense{QStringLiteral("e-old"), QStringLiteral("Paint"), 5000, QStringLiteral("Repairs"),
                          QStringLiteral("Cash"), QString(), daysAgo(201), QString()}};

    Party supplier;
    supplier.id = QStringLiteral("p1");
    supplier.name = QStringLiteral("Fresh Farms");
    supplier.phone = QStringLiteral("9800000000");
    // Twice as old as the window for dated kinds, yet the supplier is expected back: parties are
    // not cut off by age.
    supplier.createdAt = daysAgo(400);
    r.parties = {supplier};

    InventoryItem rice{QStringLiteral("i1"),
                       QStringLiteral("Rice"),
                       QStringLiteral("Grains"),
                       QStringLiteral("kg"),
                       25.5,
                       48,
                       5,
                       QString(),
                       daysAgo(1)};
    r.inventory = {rice};

    StockMovement in{QStringLiteral("sm1"),
                     QStringLiteral("i1"),
                     QStringLiteral("Rice"),
                     QStringLiteral("Grains"),
                     QStringLiteral("kg"),
                     30,
                     48,
                     QStringLiteral("in"),
                     QStringLiteral("restock"),
                     daysAgo(5),
                     QString()};
    // A copy in which only the id and the date change, so nothing but its 250 days can be the
    // reason it is left out.
    StockMovement old = in;
    old.id = QStringLiteral("sm-old");
    old.dateTime = daysAgo(250);
    r.movements = {in, old};

    // The record id is derived from the staff id and the day, so the same start of day has to go
    // into both idFor and the date field.
    const DateTime today = DateTime::now().startOfDay();
    AttendanceRecord present{AttendanceRecord::idFor(QStringLiteral("s1"), today), QStringLiteral("s1"), today,
                             QStringLiteral("present"), DateTime::now()};
    r.attendance = {present};

    r.salaries = {SalaryPayment{QStringLiteral("sp1"), QStringLiteral("s1"), QStringLiteral("Ravi"), 12000, daysAgo(10),
                                QString(), QStringLiteral("salary")}};

    Bill recent = billAt(QStringLiteral("b1"), daysAgo(2));
    // A cancelled bill just inside the window, voided ten minutes after it was made. It must come
    // back with its cancel fields, not be dropped as void.
    Bill voided = billAt(QStringLiteral("b2"), daysAgo(199));
    voided.isCancelled = true;
    voided.cancelReason = QStringLiteral("wrong table");
    voided.cancelledBy = QStringLiteral("Manager");
    voided.cancelledAt = daysAgo(199).addSeconds(600);
    // Two days older than the voided bill and past the limit, so the comparison names "b-old" as
    // left out.
    Bill tooOld = billAt(QStringLiteral("b-old"), daysAgo(201));
    r.bills = {recent, voided, tooOld};
    return r;
}

// Sends each record through the same sync calls the app uses, so the documents have the shape the
// real writer gives them. Each call is awaited before the next begins. The restaurant is taken by
// value, which keeps it in the coroutine's own frame while the task is suspended.
QCoro::Task<> pushAll(Restaurant r) {
    co_await FirebaseService::syncSettings(r.settings);
    for (const Category &c : r.categories) co_await FirebaseService::syncCategory(c);
    for (const MenuItem &m : r.menuItems) co_await FirebaseService::syncMenuItem(m);
    for (const Expense &e : r.expenses) co_await FirebaseService::syncExpense(e);
    for (const Party &p : r.parties) co_await FirebaseService::syncParty(p);
    for (const InventoryItem &i : r.inventory) co_await FirebaseService::syncInventoryItem(i);
    for (const StockMovement &m : r.movements) co_await FirebaseService::syncStockMovement(m);
    for (const AttendanceRecord &a : r.attendance) co_await FirebaseService::syncAttendance(a);
    for (const SalaryPayment &s : r.salaries) co_await FirebaseService::syncSalaryPayment(s);
    for (const Bill &b : r.bills) co_await FirebaseService::syncBill(b);
}

// Copies the records out of the box, following its pointers, so that EXPECT_EQ compares contents
// and not addresses. The order is that of the box's keys, which is why expected() sorts by id.
template <typename T>
std::vector<T> boxed(box::TypedBox<T> &box) {
    std::vector<T> out;
    for (const auto &r : box.values()) out.push_back(*r);
    return out;
}

// The records of `all` that a restore takes, in id order (the box's key order).
template <typename T>
std::vector<T> expected(std::vector<T> all, const QStringList &leftOut = {}) {
    // Removing by id before sorting lets a test state the exceptions by name: {"b-old"} turns b1,
    // b2, b-old into b1, b2.
    std::erase_if(all, [&](const T &r) { return leftOut.contains(r.id); });
    std::sort(all.begin(), all.end(), [](const T &a, const T &b) { return a.id < b.id; });
    return all;
}

// Adds to the fixture the step that fills the server from the other device, and a short name for
// the flag that tells the self-heal to try the restore again.
class RestoreTest : public PullTest {
protected:
    // FirebaseService works on one current store, so the writer's client is put in for the push
    // and the till's put back afterwards. Without the second switch the restore under test would
    // run on the writer's client. The push has to finish first, which runTask sees to.
    void writeRestaurant(const Restaurant &r) {
        use(writer);
        runTask(pushAll(r));
        use(till);
    }
    bool markedIncomplete() const { return DatabaseService::restoreIncomplete(); }
};

// The plain successful case, compared record by record for each kind and then for the settings. It
// also fixes what a finished restore leaves behind: the owner noted, the incomplete flag clear and
// no restore counted as running.
TEST_F(RestoreTest, AnEmptyDeviceGetsEveryRecordTheOtherDeviceWrote) {
    const Restaurant r = spiceGarden();
    writeRestaurant(r);
    int settingsReady = 0;
    RestoreOptions options;
    // Runs in the middle of the restore, so these checks see the boxes as they are at that moment.
    // The counter proves afterwards that the callback ran, and ran once; without it the checks
    // inside could be skipped unnoticed.
    options.onSettingsReady = [&] {
        ++settingsReady;
        // The settings are in place before any other record arrives.
        EXPECT_TRUE(DatabaseService::hasSettings());
        EXPECT_EQ(DatabaseService::categoriesBox().count(), 0);
    };

    ASSERT_TRUE(restore(options));

    EXPECT_EQ(settingsReady, 1);
    EXPECT_EQ(boxed(DatabaseService::categoriesBox()), expected(r.categories));
    EXPECT_EQ(boxed(DatabaseService::menuItemsBox()), expected(r.menuItems));
    // Dated kinds reach back 200 days: 199 days is in, 201 is out.
    EXPECT_EQ(boxed(DatabaseService::expensesBox()), expected(r.expenses, {"e-old"}));
    EXPECT_EQ(boxed(DatabaseService::partiesBox()), expected(r.parties));
    EXPECT_EQ(boxed(DatabaseService::inventoryBox()), expected(r.inventory));
    EXPECT_EQ(boxed(DatabaseService::inventoryMovementsBox()), expected(r.movements, {"sm-old"}));
    EXPECT_EQ(boxed(DatabaseService::attendanceBox()), expected(r.attendance));
    EXPECT_EQ(boxed(DatabaseService::salaryPaymentsBox()), expected(r.salaries));
    EXPECT_EQ(boxed(DatabaseService::billsBox()), expected(r.bills, {"b-old"}));

    const auto settings = localSettings();
    ASSERT_TRUE(settings);
    RestaurantSettings want = r.settings;
    want.lastBillNumber = 0;  // the counters travel through their own fields, not the settings push
    want.lastBillNumberWin = 0;
    EXPECT_EQ(*settings, want);
    EXPECT_FALSE(markedIncomplete());
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "u1");
    EXPECT_FALSE(FirebaseService::isRestoring());
    // A lower bound, not an exact count: further requests to read the issued numbers again do no
    // harm to this test, but fewer than two would fail it.
    EXPECT_GE(floorInvalidations(), 2u);
}

// A restore that cannot reach the server must fail before it touches a box. It must not mark
// itself incomplete either, since nothing was begun.
TEST_F(RestoreTest, WithoutAConnectionNothingIsEmptied) {
    writeRestaurant(spiceGarden());
    RestaurantSettings mine;
    mine.restaurantName = QStringLiteral("Mine");
    storeLocalSettings(mine);
    runTask(DatabaseService::billsBox().put(QStringLiteral("local"), billAt(QStringLiteral("local"), daysAgo(1))));
    // The device once read the restaurant, so its cache could answer: it must not.
    ASSERT_TRUE(restore());
    // Put in a second time because the restore above wiped the box: this bill was stored locally
    // and never queued for the cloud, so nothing kept it.
    runTask(DatabaseService::billsBox().put(QStringLiteral("local"), billAt(QStringLiteral("local"), daysAgo(1))));
    const int bills = DatabaseService::billsBox().count();
    // A copy of the record, not the shared pointer, so that the later comparison is made against
    // the values from before the failed restore.
    const auto settings = *localSettings();
    till.link->setOnline(false);

    EXPECT_FALSE(restore());

    EXPECT_EQ(DatabaseService::billsBox().count(), bills);
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(QStringLiteral("local")));
    EXPECT_EQ(*localSettings(), settings);
    EXPECT_FALSE(markedIncomplete());
    EXPECT_TRUE(log.contains("restoreAllData failed: "));
    EXPECT_FALSE(FirebaseService::isRestoring());
}

// Differs from the offline case in one result: both leave the boxes as they were, but here the
// incomplete flag is set because the root document exists and could be read.
TEST_F(RestoreTest, ARootValueOfTheWrongKindFailsBeforeAnythingIsEmptiedAndIsTakenUpAgain) {
    writeRestaurant(spiceGarden());
    ASSERT_TRUE(restore());
    const int bills = DatabaseService::billsBox().count();
    const RestaurantSettings settings = *localSettings();
    // The 12.5 is the wrong kind of value for a number of tables. The name is present, so the
    // failure cannot be put down to a root without one.
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}, {"numberOfTables", 12.5}});

    EXPECT_FALSE(restore());

    EXPECT_EQ(DatabaseService::billsBox().count(), bills);
    EXPECT_EQ(*localSettings(), settings);
    // The root was found: the self-heal must try again.
    EXPECT_TRUE(markedIncomplete());
    EXPECT_TRUE(log.contains("restoreAllData failed: "));
    EXPECT_FALSE(FirebaseService::isRestoring());
}

// Follows two waiting writes, a new sale and an edited expense, through a restore that fails
// midway, one that succeeds and finally their delivery. At each stage the local version has to win
// over what the server holds or lacks.
TEST_F(RestoreTest, ALocalSaleNotYetInTheCloudSurvivesAndStaysQueued) {
    Restaurant r = spiceGarden();
    writeRestaurant(r);
    ASSERT_TRUE(restore());
    // The till's writes stop reaching the server: a new sale and an edited expense wait.
    till.holding->holdWrites(true);
    // The box and the queue are filled separately, as two steps: the box holds the sale itself,
    // and the queued write is what marks it as not yet in the cloud.
    const Bill sale = billAt(QStringLiteral("fresh-sale"), DateTime::now());
    runTask(DatabaseService::billsBox().put(sale.id, sale));
    // Started without waiting for it, because the commit is refused while writes are held and the
    // test has to go on with the write still queued.
    async::fireAndForget(FirebaseService::syncBill(sale), QStringLiteral("test"));
    Expense gas = r.expenses.front();
    gas.amount = 1200;
    runTask(DatabaseService::expensesBox().put(gas.id, gas));
    async::fireAndForget(FirebaseService::syncExpense(gas), QStringLiteral("test"));
    drainEvents();
    // A restore that fails after emptying the boxes still leaves the waiting sale in place.
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            // Refuses just the listing of the menu items. The root and the other kinds stay
            // readable, so the restore gets well under way before it fails.
            if (r.access == cloud::engine::Access::List && r.path.endsWith(QLatin1String("/menu_items")))
                return cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the line dropped"));
            return std::nullopt;
        });
    EXPECT_FALSE(restore());
    // Two categories show that the restore had passed the wipe and gone on to fill boxes when the
    // menu listing failed.
    EXPECT_EQ(DatabaseService::categoriesBox().count(), 2);
    // The first restore had put b1 and b2 here. After the wipe the queued sale is the one bill
    // left, which proves both that the box was emptied and that the sale was spared.
    EXPECT_EQ(DatabaseService::billsBox().count(), 1);
    ASSERT_TRUE(DatabaseService::billsBox().get(sale.id));
    EXPECT_EQ(DatabaseService::expensesBox().get(gas.id)->amount, 1200);

    // An empty rule lifts the refusal. Writes are still held, so the next restore succeeds with
    // the sale and the edit still waiting.
    engine->setAccessRule({});
    ASSERT_TRUE(restore());

    ASSERT_TRUE(DatabaseService::billsBox().get(sale.id));
    EXPECT_EQ(*DatabaseService::billsBox().get(sale.id), sale);
    // The server's older copy does not replace the edit that is on its way.
    EXPECT_EQ(DatabaseService::expensesBox().get(gas.id)->amount, 1200);
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(QStringLiteral("b1")));
    // Confirms that the sale was kept because it is queued and not because it had reached the
    // server in the meantime.
    EXPECT_FALSE(stored("restaurants/u1/bills/fresh-sale"));

    till.holding->holdWrites(false);
    // Moves the manual clock on before the events are drained, so that a retry which waits for its
    // time can run now that the hold is off.
    clock->advance(60'000);
    drainEvents();
    EXPECT_TRUE(stored("restaurants/u1/bills/fresh-sale"));
    EXPECT_EQ(stored("restaurants/u1/expenses/e1")->value("amount").toDouble(), 1200);
}

// The restore must notice a change of account between its steps and stop, or it would put one
// user's records on a device that now belongs to another.
TEST_F(RestoreTest, ASignOutDuringTheRestoreStopsEveryLaterWrite) {
    writeRestaurant(spiceGarden());
    RestoreOptions options;
    // The store asks for the account through this shared value each time, so the change reaches
    // the client already in use. The callback comes after the settings are stored, which is why
    // they remain while the later boxes stay empty.
    options.onSettingsReady = [&] { *till.account = QStringLiteral("u2"); };

    EXPECT_FALSE(restore(options));

    EXPECT_TRUE(DatabaseService::hasSettings());
    EXPECT_EQ(DatabaseService::categoriesBox().count(), 0);
    EXPECT_EQ(DatabaseService::billsBox().count(), 0);
    EXPECT_TRUE(markedIncomplete());
    // Stopping for a changed account returns false without the failure line, so it is told apart
    // from an error.
    EXPECT_FALSE(log.contains("restoreAllData failed"));
    EXPECT_FALSE(FirebaseService::isRestoring());
}

// The account stays the same here and just the active business changes, so checking the uid alone
// would not catch it. The override names u1 so the restore begins with a fixed owner.
TEST_F(RestoreTest, ASwitchToAnotherBusinessDuringTheRestoreStopsIt) {
    writeRestaurant(spiceGarden());
    RestoreOptions options;
    options.overrideUid = QStringLiteral("u1");
    options.onSettingsReady = [&] { session.insert(QStringLiteral("activeBusinessId"), QStringLiteral("b2")); };

    EXPECT_FALSE(restore(options));
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 0);
    EXPECT_TRUE(markedIncomplete());
}

// The session names a business that has no document. The restore then takes the root business,
// clears the stored id and treats the device as switched: even with wipe off, local records go and
// the local settings other than the printers are dropped.
TEST_F(RestoreTest, AMissingBusinessFallsBackToTheRootBusinessAsASwitch) {
    writeRestaurant(spiceGarden());
    // The spaces are deliberate: the log line below has "b7" without them, so the id is trimmed
    // before use.
    session.insert(QStringLiteral("activeBusinessId"), QStringLiteral("  b7 "));
    RestaurantSettings device;
    device.restaurantName = QStringLiteral("Old Place");
    device.country = QStringLiteral("AE");
    device.maxDiscountPercent = 33;
    device.printerName = QStringLiteral("TM-T82");
    device.paperWidth = 58;
    storeLocalSettings(device);
    // Stored in the box but never queued, so nothing protects it when the switch empties the box.
    runTask(DatabaseService::expensesBox().put(QStringLiteral("mine"), withId<Expense>("mine")));
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}});  // no "country", no "maxDiscountPercent"

    ASSERT_TRUE(restore(RestoreOptions{.wipe = false}));

    EXPECT_EQ(session.value("activeBusinessId"), QVariant(QString()));
    EXPECT_TRUE(log.contains("restoreAllData: business \"b7\" doc missing — falling back to the root business"));
    EXPECT_FALSE(DatabaseService::expensesBox().containsKey(QStringLiteral("mine")));
    const auto s = localSettings();
    EXPECT_EQ(s->restaurantName, "Spice Garden");
    EXPECT_EQ(s->country, "IN");  // a switch carries nothing but the printers
    // Neither the device's 33 nor the 20 pushed earlier: the root was replaced by one without this
    // field, so the default applies.
    EXPECT_EQ(s->maxDiscountPercent, 10);
    EXPECT_EQ(s->printerName, QString("TM-T82"));
    EXPECT_EQ(s->paperWidth, 58);
}

// The counterpart of the fallback test: same owner, no switch and no wipe. Local records stay, and
// the device's own values fill in for fields the root lacks.
TEST_F(RestoreTest, TheSameOwnerWithoutWipeKeepsLocalRecordsAndCarriesItsValues) {
    writeRestaurant(spiceGarden());
    ASSERT_TRUE(restore());
    RestaurantSettings mine = *localSettings();
    mine.country = QStringLiteral("AE");
    mine.kotBeep = true;
    storeLocalSettings(mine);
    runTask(DatabaseService::expensesBox().put(QStringLiteral("mine"), withId<Expense>("mine")));
    // Replaces the whole root with one that has a name and nothing more, so whatever else the
    // settings hold afterwards came from the device or from a default.
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}});

    ASSERT_TRUE(restore(RestoreOptions{.wipe = false}));

    EXPECT_TRUE(DatabaseService::expensesBox().containsKey(QStringLiteral("mine")));
    EXPECT_EQ(localSettings()->country, "AE");
    // The 20 came from the first restore and was still in the local settings; the root no longer
    // has it.
    EXPECT_EQ(localSettings()->maxDiscountPercent, 20);
    EXPECT_TRUE(localSettings()->kotBeep);
    EXPECT_EQ(localSettings()->gstPercentage, 5);  // shared values the root lacks take their defaults
}

// A different last owner forces the wipe that the options did not ask for. Counters, country and
// void PIN hash of the previous owner must not pass to the new one, while the printer address
// stays because it belongs to the device.
TEST_F(RestoreTest, AnotherOwnersDeviceIsEmptiedEvenWithoutWipe) {
    writeRestaurant(spiceGarden());
    runTask(DatabaseService::setLastOwnerUid(QStringLiteral("someone-else")));
    RestaurantSettings theirs;
    theirs.restaurantName = QStringLiteral("Their Cafe");
    theirs.country = QStringLiteral("AE");
    theirs.voidPinHash = QStringLiteral("their-hash");
    theirs.lastBillNumber = 900;
    theirs.printerAddress = QStringLiteral("AA:BB");
    storeLocalSettings(theirs);
    runTask(DatabaseService::partiesBox().put(QStringLiteral("theirs"), withId<Party>("theirs")));
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            // Refuses the security document alone. The restore has to go on without it, and must
            // not fill the gap with the hash found on the device.
            if (r.path.endsWith(QLatin1String("/private/security")))
                return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("staff"));
            return std::nullopt;
        });

    ASSERT_TRUE(restore(RestoreOptions{.wipe = false}));

    EXPECT_FALSE(DatabaseService::partiesBox().containsKey(QStringLiteral("theirs")));
    const auto s = localSettings();
    EXPECT_EQ(s->country, "IN");
    EXPECT_EQ(s->lastBillNumber, 0);
    EXPECT_EQ(s->printerAddress, QString("AA:BB"));
    // The security document could not be read and the root holds no hash: nothing to carry.
    EXPECT_EQ(s->voidPinHash, std::nullopt);
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "u1");
}

// A root document that exists but has no name counts as a restaurant without settings. Both calls
// return true; they differ in what they do to the local record.
TEST_F(RestoreTest, ARootWithoutANameLeavesABareRecordOnlyWhenWiping) {
    put("restaurants/u1", {{"address", "somewhere"}});
    RestaurantSettings mine;
    mine.restaurantName = QStringLiteral("Mine");
    mine.country = QStringLiteral("AE");
    mine.gstPercentage = 18;
    mine.kotPrinters = {KotPrinter{QStringLiteral("BAR"), QStringLiteral("Bar printer"), QStringLiteral("10.0.0.9"),
                                   QStringLiteral("wifi")}};
    storeLocalSettings(mine);

    ASSERT_TRUE(restore(RestoreOptions{.wipe = false}));
    // Without a wipe the record is left whole, including the GST of 18 and the name.
    EXPECT_EQ(*localSettings(), mine);

    ASSERT_TRUE(restore());
    // What a wipe leaves: the country and the kitchen printers. Comparing the whole record also
    // proves that the name and the GST of 18 are back at their defaults.
    RestaurantSettings bare;
    bare.country = QStringLiteral("AE");
    bare.kotPrinters = mine.kotPrinters;
    EXPECT_EQ(*localSettings(), bare);
}

// One bad document must not cost the rest of its kind, nor mark the restore incomplete, since
// trying again would meet the same document.
TEST_F(RestoreTest, AnUnreadableDocumentIsSkippedAndTheRestGoesIn) {
    writeRestaurant(spiceGarden());
    QVariantMap broken = billAt(QStringLiteral("broken"), daysAgo(1)).toMap();
    // The bill holds its table as a whole number; replacing it with a floating-point 3.0 is enough
    // to make the document unreadable, although the value itself is whole.
    broken.insert(QStringLiteral("tableNumber"), 3.0);
    put("restaurants/u1/bills/broken", broken);
    // Has no dateTime at all. The test asks for its absence from the box, and checks the log line
    // for the other document only.
    put("restaurants/u1/bills/no-date", {{"id", "no-date"}, {"total", 10}});

    ASSERT_TRUE(restore());

    EXPECT_FALSE(DatabaseService::billsBox().containsKey(QStringLiteral("broken")));
    EXPECT_FALSE(DatabaseService::billsBox().containsKey(QStringLiteral("no-date")));
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(QStringLiteral("b1")));
    EXPECT_TRUE(log.contains("restoreAllData: skipped restaurants/u1/bills/broken: "));
    EXPECT_FALSE(markedIncomplete());
}

TEST_F(RestoreTest, KindsTheRoleMayNotReadAreLeftOutAndTheBillsStillCome) {
    // A rider's token reads the menu, the stock items and the bills, not the books or salaries.
    const Restaurant r = spiceGarden();
    writeRestaurant(r);
    engine->setAccessRule([](const cloud::Caller &,
                             const cloud::engine::AccessRequest &req) -> std::optional<cloud::Error> {
        // Matching with contains covers both a listing of the collection and a document inside it.
        // "/inventory_movements" does not match the stock items, which must still arrive.
        for (const char *books : {"/expenses", "/parties", "/inventory_movements", "/attendance", "/salary_payments"})
            if (req.path.contains(QLatin1String(books)))
                return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("role"));
        return std::nullopt;
    });

    ASSERT_TRUE(restore());

    EXPECT_EQ(boxed(DatabaseService::billsBox()), expected(r.bills, {"b-old"}));
    EXPECT_EQ(boxed(DatabaseService::inventoryBox()), expected(r.inventory));
    // A refused kind ends with an empty box and a log line, where an Unavailable error on a
    // listing makes the whole restore fail.
    EXPECT_EQ(DatabaseService::expensesBox().count(), 0);
    EXPECT_EQ(DatabaseService::salaryPaymentsBox().count(), 0);
    EXPECT_TRUE(log.contains("restoreAllData: attendance not readable by this account, left out"));
    // Done: the self-heal does not take it up again every few seconds.
    EXPECT_FALSE(markedIncomplete());
}

// Goes through the identity checks in turn. A uid other than the expected one and a missing
// account both stop the restore; an explicit override that agrees with the session gets through.
TEST_F(RestoreTest, WhoMayRestore) {
    writeRestaurant(spiceGarden());
    RestoreOptions expecting;
    expecting.expectedUid = QStringLiteral("u9");
    EXPECT_FALSE(restore(expecting));
    EXPECT_TRUE(log.contains("restoreAllData: UID mismatch (expected=u9, current=u1) — aborting"));

    // The session's uid stands in for the account when it is passed explicitly.
    *till.account = std::nullopt;
    EXPECT_FALSE(restore());
    EXPECT_FALSE(DatabaseService::hasSettings());
    EXPECT_FALSE(markedIncomplete());
    // The expected uid is still the wrong u9, yet this restore succeeds: with an override given,
    // that comparison does not stop it.
    RestoreOptions override;
    override.overrideUid = QStringLiteral("u1");
    override.expectedUid = QStringLiteral("u9");
    EXPECT_TRUE(restore(override));
    EXPECT_EQ(localSettings()->restaurantName, "Spice Garden");

    // No root document for the root business: false without a line.
    override.overrideUid = QStringLiteral("nobody");
    // The session has to name the same uid as the override, so that the missing root is what this
    // last case tests.
    session.insert(QStringLiteral("uid"), QStringLiteral("nobody"));
    EXPECT_FALSE(restore(override));
    // After refusals, a success and a missing root the count is back at zero, so each way out has
    // released its hold on it.
    EXPECT_EQ(FirebaseService::restoreCount(), 0);
}

// With no store set, the error is thrown to the caller and not turned into false as the failures
// above are.
TEST_F(RestoreTest, WithoutACloudTheAccountQuestionReachesTheCaller) {
    FirebaseService::setStore(nullptr);
    EXPECT_THROW(restore(), cloud::Error);
}

// Checks that a restore takes the higher of the device's own bill count and the cloud's, so that a
// number already issued is not given out again. A business switch is the exception, since the
// device's counts belong to another series.
TEST_F(RestoreTest, ACounterDeviceNeverGoesBelowWhatItIssued) {
    // This device bills as counter 2 of three.
    box::UntypedBox *info = runTask(device::openDeviceInfoBox());
    runTask(info->put(box::Key(QStringLiteral("counter_assign::u1::")), box::Value(QStringLiteral("2"))));
    // Has to follow the write to the box: it makes the identity forget what it knew, so that the
    // new assignment is read.
    CounterIdentity::resetForTests();
    RestaurantSettings mine;
    mine.restaurantName = QStringLiteral("Spice Garden");
    mine.billingCounters = 3;
    mine.lastBillNumber = 70;
    mine.lastBillNumberCounterId = QStringLiteral("2");
    mine.lastBillNumberCounter = 57;
    storeLocalSettings(mine);
    runTask(DatabaseService::setLastOwnerUid(QStringLiteral("u1")));

    struct Case {
        QVariant rootCounter;
        int64_t want;
    };
    // With 57 issued locally, a root count of 60 wins, 40 loses, and an invalid QVariant stands
    // for a root without the field, which also leaves 57. The shared number stays at 70 each time
    // because the root's 65 is lower.
    for (const Case &c : {Case{60, 60}, Case{40, 57}, Case{QVariant(), 57}}) {
        QVariantMap root{{"restaurantName", "Spice Garden"}, {"billingCounters", 3}, {"lastBillNumber", 65}};
        if (c.rootCounter.isValid()) root.insert(QStringLiteral("lastBillNumberC2"), c.rootCounter);
        put("restaurants/u1", root);
        // Stored again for each case, or the 60 taken in the first round would be the local count
        // in the second and hide the 57.
        storeLocalSettings(mine);
        ASSERT_TRUE(restore());
        const auto s = localSettings();
        EXPECT_EQ(s->lastBillNumberCounterId, "2");
        EXPECT_EQ(s->lastBillNumberCounter, c.want) << c.rootCounter.toString().toStdString();
        EXPECT_EQ(s->lastBillNumber, 70);
        EXPECT_EQ(s->billingCounters, 3);
    }

    // After a switch the device's counters are not carried: only the root's count.
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}, {"billingCounters", 3}, {"lastBillNumberC2", 40}});
    storeLocalSettings(mine);
    RestoreOptions switching;
    // Now the root's 40 is taken although the device had reached 57, and the shared number drops
    // from 70 to 0 because this root has none.
    switching.isBusinessSwitch = true;
    ASSERT_TRUE(restore(switching));
    EXPECT_EQ(localSettings()->lastBillNumberCounter, 40);
    EXPECT_EQ(localSettings()->lastBillNumber, 0);
    drainEvents();  // the counter self-heal the restore started
}

class HasCloudDataTest : public PullTest {};

// Each false has its own cause: no root yet, an existing root of another user, nobody signed in,
// and no store. The last returns false here, whereas restore() throws in that situation.
TEST_F(HasCloudDataTest, OnlyTheSignedInOwnersExistingRoot) {
    EXPECT_FALSE(runTask(FirebaseService::hasCloudData(QStringLiteral("u1"))));
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}});
    EXPECT_TRUE(runTask(FirebaseService::hasCloudData(QStringLiteral("u1"))));
    // The document is really there, so the refusal that follows can come only from the signed-in
    // account being u1.
    put("restaurants/u2", {{"restaurantName", "Other"}});
    EXPECT_FALSE(runTask(FirebaseService::hasCloudData(QStringLiteral("u2"))));
    *till.account = std::nullopt;
    EXPECT_FALSE(runTask(FirebaseService::hasCloudData(QStringLiteral("u1"))));
    FirebaseService::setStore(nullptr);
    EXPECT_FALSE(runTask(FirebaseService::hasCloudData(QStringLiteral("u1"))));
}

}  // namespace
