// The entry screen's save against the in-process cloud and the device's boxes: a cash bill paid
// out of the open shift's drawer is numbered, stored with that shift, books its line into stock
// and names itself in the snack bar; without a cloud scope the form stays as typed.
#include "core/database/database_service.h"
#include "core/database/repositories/inventory_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/widgets/app_text_field.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_entry_screen.h"
#include "features/purchases/purchases_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace features::purchases;

namespace {

// Members are destroyed in reverse order, so the gateway, declared first, outlives the device, the
// container and the window that may still reach it.
class EntrySaving : public testing_support::EngineWorld {
protected:
    // The clock starts on 14 March 2026, so a bill dated that day falls in the year the first test
    // queries.
    EntrySaving() : EngineWorld(DateTime::local(2026, 3, 14, 9, 30).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
        run(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), RestaurantSettings{.restaurantName = "Spice"}));
        // Just the id is filled in, because that is what the stored bill has to carry back as its
        // till session.
        CashSession shift;
        shift.sessionId = QStringLiteral("shift-7");
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{features::dayclose::currentCashSessionProvider.overrideWith(
                [shift](state::Ref &) { return state::Stream<std::optional<CashSession>>::value(shift); })});
        ui.settleRounds(20);  // the cloud's answers take as many turns as the engine's settle
    }
    ~EntrySaving() override {
        // The window goes first because the screen holds a reference to the container. Work still
        // queued then runs in settle() while the gateway is installed, and the global pointer is
        // cleared before the gateway itself dies.
        ui.closeWindow();
        container.reset();
        settle();
        FirebaseService::setStore(nullptr);
    }
    PurchaseEntryScreen *open() { return ui.show(new PurchaseEntryScreen(*container)); }
    template <typename W = QWidget>
    W *find(const QString &name) {
        return ui.find<W>(name);
    }
    void click(const QString &name) { ui.click(name); }
    // Sends key events to the inner field, so the form hears the text as it would from a user. The
    // ASSERT leaves this helper alone: a missing field is reported, but the calling test goes on.
    void type(const QString &name, const QString &text) {
        auto *field = find<AppTextField>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->field()->setFocus();
        QTest::keyClicks(field->field(), text);
        settle();
    }
    QString snackText() const { return ui.snackText(); }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    std::unique_ptr<state::ProviderContainer> container;
    testing_support::ScreenHarness ui{QSize(1000, 760)};
};

// The line is worth 10 × 40 = 400. The expected ₹420.00 therefore includes 20 of tax on top, which
// is 5 %.
TEST_F(EntrySaving, ACashBillPaidFromTheDrawerIsStoredWithItsShiftAndBookedIntoStock) {
    auto *entry = open();
    click(names::cash);
    ASSERT_TRUE(find(names::paidFromTill)->isVisibleTo(&ui.window())) << "the shift is open and uncounted";
    click(names::paidFromTill);
    type(names::row(0, "item"), QStringLiteral("Onion"));
    type(names::row(0, "qty"), QStringLiteral("10"));
    type(names::row(0, "unitCost"), QStringLiteral("40"));
    auto *remarks = find<QPlainTextEdit>(names::remarks);
    ASSERT_NE(remarks, nullptr);
    remarks->setFocus();
    QTest::keyClicks(remarks, QStringLiteral("Two sacks short"));
    QTest::keyClick(remarks, Qt::Key_Return);
    // The two blanks at the end are typed on purpose: the stored remarks must lose them but keep
    // the line break in the middle.
    QTest::keyClicks(remarks, QStringLiteral("Credit note promised  "));
    click(names::save);
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("PI-0001 saved · ₹420.00"));
    EXPECT_FALSE(entry->isSaving());

    const auto bills = run(PurchaseRepository(cloud::Firestore::instance())
                               .billsDated(DateTime::local(2026, 1, 1), DateTime::local(2027, 1, 1)));
    ASSERT_EQ(bills.size(), 1u);
    const PurchaseBill &stored = bills.front();
    EXPECT_EQ(stored.tillSessionId, QStringLiteral("shift-7"));
    EXPECT_EQ(stored.paymentType, QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(stored.grandTotal, 420);
    EXPECT_EQ(stored.remarks, QStringLiteral("Two sacks short\nCredit note promised")) << "two lines, trimmed";
    // No stock is put in beforehand, so the single item found here was created by the bill's own
    // line.
    const auto items = InventoryRepository().getAllItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->name, QStringLiteral("Onion"));
    EXPECT_DOUBLE_EQ(items.front()->quantity, 10);
    // Stock is valued net of tax: 400 / 10 = 40 a unit, not the 42 that the grand total would
    // give.
    EXPECT_DOUBLE_EQ(items.front()->costRate, 40);
    // The provider's list is checked apart from the box, since it shows the new item only if it
    // was refreshed after the booking.
    EXPECT_EQ(container->read(features::inventory::inventoryItemsProvider).size(), 1u);
}

TEST_F(EntrySaving, WithoutACloudScopeTheFormStaysAsTyped) {
    // Turned off after the fixture has written its settings and before the screen opens, so the
    // whole entry runs without a scope.
    signedIn = false;
    auto *entry = open();
    click(names::cash);
    type(names::row(0, "item"), QStringLiteral("Onion"));
    type(names::row(0, "qty"), QStringLiteral("10"));
    type(names::row(0, "unitCost"), QStringLiteral("40"));
    click(names::save);
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Save failed — check your connection"));
    // The saving state must end on failure too, otherwise the user could not try again with the
    // rows that were kept.
    EXPECT_FALSE(entry->isSaving());
    EXPECT_EQ(entry->form().rows.front().name, QStringLiteral("Onion"));
    EXPECT_TRUE(InventoryRepository().getAllItems().empty());
}

}  // namespace
