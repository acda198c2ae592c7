// The parcel payments sheet: its rows, the list it shows while the live one loads, and a tap
// that loads a parcel for payment or releases one a bill already paid.
#include "features/cashier/order/cart_fixture.h"

#include "core/region/region_config.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/table_services.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/parcel_payments_model.h"
#include "features/cashier/tables/parcel_payments_sheet.h"
#include "features/waiter/voice_note_player.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace cart_testing;
namespace names = features::cashier::names;

// Every order made here is a parcel awaiting payment with the same order number, so the cases
// differ only in id, lines, name and bill number. A bill number left out is nullopt, which is not
// the same value as an empty string; the tap cases try both.
WaiterOrder parcel(const QString &id, std::vector<WaiterOrderItem> items, std::optional<QString> name = std::nullopt,
                   std::optional<QString> billNumber = std::nullopt) {
    WaiterOrder order = kitchenOrder(id, std::move(items), OrderStatus::awaitingPayment);
    order.orderType = "Parcel";
    order.customerName = std::move(name);
    order.billNumber = std::move(billNumber);
    order.orderNumber = "17";
    return order;
}

TEST(ParcelPaymentRows, Texts) {
    // A name made only of spaces counts as no name, so the row falls back to "Parcel".
    WaiterOrder one = parcel("o1", {kitchenLine("tea", 1, 249.5)}, "  ");
    const ParcelPaymentRow row = parcelPaymentRow(one, RegionConfig::india());
    EXPECT_EQ(row.customer, "Parcel");
    EXPECT_EQ(row.items, "1 item");
    EXPECT_EQ(row.amount, "₹250");  // halves away from zero, no decimals
    EXPECT_EQ(row.badge, "#" + one.displayOrderNumber());
    EXPECT_FALSE(row.voiceUrl);

    // The item count adds quantities, not lines: 2 + 3 = 5. The amount is 2 × 10.25 + 3 × 0.5 =
    // 22.0, and the name loses its outer spaces.
    WaiterOrder two = parcel("o2", {kitchenLine("tea", 2, 10.25), kitchenLine("cake", 3, 0.5)}, " Asha ");
    two.voiceRecordingUrl = "https://files.example/v.m4a";
    two.voiceRecordingDurationMs = 7000;
    const ParcelPaymentRow second = parcelPaymentRow(two, RegionConfig::uae());
    EXPECT_EQ(second.customer, "Asha");
    EXPECT_EQ(second.items, "5 items");
    EXPECT_EQ(second.amount, RegionConfig::uae().currencySymbol + "22");  // 22.0
    EXPECT_EQ(second.voiceUrl, two.voiceRecordingUrl);
    EXPECT_EQ(second.voiceDurationMs, 7000);
    EXPECT_EQ(waitingText(0), "0 waiting");
}

TEST(ParcelPaymentTaps, LoadOrRelease) {
    TableServices services;
    // Finds a bill by the order's id. This is the only lookup that can reveal "paid-unreleased",
    // since that order carries no bill number.
    services.billOfKitchenOrder = [](QString id) -> std::optional<LocalBill> {
        if (id == "paid-unreleased" || id == "billed") return LocalBill{"W-0007", 99.5};
        return std::nullopt;
    };
    // Does not know W-0007, so the "billed" case can get its 99.5 only through the order id.
    services.billByNumber = [](QString number) -> std::optional<LocalBill> {
        if (number == "W-0008") return LocalBill{"W-0008", 55};
        return std::nullopt;
    };
    // Worth 2 × 20 = 40. That total is what a release carries when neither lookup finds a bill, as
    // in "no-local-bill"; otherwise the bill's own amount wins.
    const std::vector<WaiterOrderItem> lines{kitchenLine("tea", 2, 20)};
    struct Case {
        WaiterOrder order;
        ParcelTap tap;
    } cases[] = {
        {parcel("new", lines), ParcelTap{}},
        {parcel("new-empty-number", lines, std::nullopt, QString()), ParcelTap{}},
        {parcel("billed", lines, std::nullopt, "W-0007"), {ParcelTap::Kind::release, "W-0007", 99.5}},
        {parcel("by-number", lines, std::nullopt, "W-0008"), {ParcelTap::Kind::release, "W-0008", 55}},
        {parcel("no-local-bill", lines, std::nullopt, "C2-0001"), {ParcelTap::Kind::release, "C2-0001", 40}},
        // Billed here but the release never reached the order: released, never billed twice.
        {parcel("paid-unreleased", lines), {ParcelTap::Kind::release, "W-0007", 99.5}},
    };
    for (const auto &c : cases) EXPECT_EQ(parcelTapFor(c.order, services), c.tap) << c.order.id.toStdString();
}

// Puts the sheet in a real window over a container with two providers replaced. A test feeds the
// live list through live and reads from releases what a tap sent. The container's overrides
// capture this, so it is declared last: live and releases exist before it and are destroyed after
// it.
class ParcelSheetTest : public testing_support::EngineWorld {
protected:
    ParcelSheetTest() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        window.resize(1000, 700);
        window.show();
    }
    // Looks the sheet up under the window instead of keeping the raw pointer, and drains events
    // first so that the opening has run before a test inspects it.
    ParcelPaymentsSheet *open(std::vector<WaiterOrder> shown) {
        openBottomSheet(&window, new ParcelPaymentsSheet(std::move(shown), container), SheetOptions{0.85, true});
        testing_support::drainEvents();
        return window.findChild<ParcelPaymentsSheet *>();
    }
    // Hides the free waitingText(int) inside the fixture's tests, so there the text comes from the
    // label on screen. The label must exist: findChild gives null once the sheet is gone.
    QString waitingText() { return window.findChild<QLabel *>(names::kParcelPaymentsWaiting)->text(); }
    void settleSheet() {
        testing_support::drainEvents();
        // Draining alone can leave objects passed to deleteLater() alive, and findChild would
        // still return a closed sheet or a removed row. Sending the deferred deletes makes the "is
        // gone" checks reliable.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing_support::EngineDevice till;
    testing_support::LocalBoxes boxes;
    QWidget window;
    // Owned by the window as its child, so the window has to be declared before it.
    SnackBarHost *snacks = new SnackBarHost(&window);
    // Emits nothing until a test calls add(), which keeps the live provider in its loading state.
    state::StreamEmitter<std::vector<WaiterOrder>> live;
    struct Release {
        QString id, number;
        double amount;
        // Lets EXPECT_EQ compare whole vectors of releases, so an extra or repeated release fails
        // too.
        bool operator==(const Release &) const = default;
    };
    std::vector<Release> releases;
    state::ProviderContainer container{
        {pendingParcelPaymentsProvider.overrideWith([this](state::Ref &) { return live.stream(); }),
         tableServicesProvider.overrideWith([this](state::Ref &) {
             // Any bill number resolves to W-0009 for 80 and no order id resolves to a bill, so
             // only the parcel's own bill number decides between loading and releasing.
             TableServices services;
             services.billOfKitchenOrder = [](QString) -> std::optional<LocalBill> { return std::nullopt; };
             services.billByNumber = [](QString) -> std::optional<LocalBill> { return LocalBill{"W-0009", 80}; };
             services.releaseParcel = [this](QString id, QString number,
                                             double amount) -> QCoro::Task<utils::Result<>> {
                 releases.push_back({id, number, amount});
                 co_return utils::Result<>();
             };
             return services;
         })}};
};

TEST_F(ParcelSheetTest, ShowsTheTappedListUntilTheLiveOneArrivesThenFollowsIt) {
    const WaiterOrder a = parcel("a", {kitchenLine("tea", 1, 10)}, "Asha");
    const WaiterOrder b = parcel("b", {kitchenLine("tea", 1, 10)});
    open({a, b});
    EXPECT_EQ(waitingText(), "2 waiting");
    EXPECT_TRUE(window.findChild<QPushButton *>(names::parcelRow("a")));
    // The live list replaces the opening one and is not merged with it: a is missing from it, so
    // its row goes.
    live.add({b});
    settleSheet();
    EXPECT_EQ(waitingText(), "1 waiting");
    EXPECT_FALSE(window.findChild<QPushButton *>(names::parcelRow("a")));
    // An empty live list is an answer, not a return to loading: the sheet stays open with its
    // empty text and does not bring back a and b.
    live.add({});
    settleSheet();
    EXPECT_EQ(waitingText(), "0 waiting");
    ASSERT_TRUE(window.findChild<QLabel *>(names::kParcelPaymentsEmpty));
    EXPECT_EQ(window.findChild<QLabel *>(names::kParcelPaymentsEmpty)->text(), "No parcel orders waiting to pay.");
}

TEST_F(ParcelSheetTest, ATapLoadsAnUnbilledParcelIntoTheCart) {
    // Two lines of the same item at the same price become one cart line: 2 + 1 = 3.
    WaiterOrder a = parcel("a", {kitchenLine("tea", 2, 10), kitchenLine("tea", 1, 10)}, "Asha");
    a.voiceRecordingUrl = "https://files.example/v.m4a";
    open({a});
    EXPECT_TRUE(window.findChild<features::waiter::VoiceNotePlayer *>());
    window.findChild<QPushButton *>(names::parcelRow("a"))->click();
    settleSheet();
    EXPECT_FALSE(window.findChild<ParcelPaymentsSheet *>());
    const CurrentOrder &cart = container.read(currentOrderProvider);
    EXPECT_EQ(cart.orderType, "Parcel");
    ASSERT_EQ(cart.parcelSets.at(0).items.size(), 1u);
    EXPECT_EQ(cart.parcelSets.at(0).items[0].quantity, 3);
    // The cart remembers which kitchen order it was loaded from.
    EXPECT_EQ(container.read(orderSideProvider).parcelOrderId, std::optional<QString>("a"));
    EXPECT_TRUE(releases.empty());
}

TEST_F(ParcelSheetTest, ATapOnABilledParcelReleasesItAndLeavesTheCart) {
    // The line is worth 10, but the release must carry the bill's 80.
    open({parcel("b", {kitchenLine("tea", 1, 10)}, std::nullopt, "W-0009")});
    window.findChild<QPushButton *>(names::parcelRow("b"))->click();
    settleSheet();
    EXPECT_FALSE(window.findChild<ParcelPaymentsSheet *>());
    EXPECT_EQ(releases, (std::vector<Release>{{"b", "W-0009", 80}}));
    EXPECT_EQ(snacks->bar()->textLabel()->text(), "Already billed — released to kitchen");
    EXPECT_TRUE(container.read(currentOrderProvider).isEmpty());
    EXPECT_FALSE(container.read(orderSideProvider).parcelOrderId);
}

}  // namespace
