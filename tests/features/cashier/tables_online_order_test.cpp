// The online order dialog: partner channels, its start from the cart, the refusals in order and
// the same-day check against this device's bills.
#include "features/cashier/order/cart_fixture.h"

#include "core/database/repositories/bill_repository.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "features/cashier/billing/table_services.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/online_order_dialog.h"
#include "features/cashier/tables/online_order_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace cart_testing;
namespace names = features::cashier::names;

// Follows a partner order from the rules to the cart. The rule tests call the model functions
// directly and pass a recording lambda as the lookup of billed orders. The dialog tests store
// settings with one partner channel, open the dialog over a shown window and work it with keys and
// clicks. Saving, removing and cancelling are followed by a drained event loop before the cart is
// read.
TEST(OnlineOrderRules, PartnerChannelsInSettingsOrder) {
    // The result keeps the order of the settings and drops more than the in-house channels:
    // "zomato" is left out as well.
    EXPECT_EQ(partnerChannels({"dineIn", "noon", "takeaway", "talabat", "zomato"}), (QStringList{"noon", "talabat"}));
    EXPECT_TRUE(partnerChannels({"dineIn", "takeaway"}).isEmpty());
}

TEST(OnlineOrderRules, StartFromTheCart) {
    CurrentOrder plain;
    // A single channel is chosen in advance. With two, as in the next check, the choice stays open
    // so that none is taken by accident.
    EXPECT_EQ(onlineOrderStart(plain, {"talabat"}), (OnlineOrderStart{"talabat", "", false}));
    EXPECT_EQ(onlineOrderStart(plain, {"talabat", "noon"}), (OnlineOrderStart{std::nullopt, "", false}));
    CurrentOrder partner;
    partner.orderType = "Delivery";
    partner.channel = "noon";
    partner.aggregatorRef = "  AB12 ";
    // The cart's own channel wins even with several on offer, its reference is trimmed, and the
    // last member tells that the cart already is a partner order.
    EXPECT_EQ(onlineOrderStart(partner, {"talabat", "noon"}), (OnlineOrderStart{"noon", "AB12", true}));
    EXPECT_EQ(referenceHint(std::nullopt), "e.g. 8842910");
    EXPECT_EQ(referenceHint("eateasy"), "number on the EatEasy tablet");
}

TEST(OnlineOrderRules, RefusalsInOrder) {
    const DateTime now = DateTime::local(2026, 3, 14, 12, 0);
    QStringList asked;
    // Noting each question shows whether the lookup was reached and with which text. Only "A1"
    // counts as billed.
    const BilledPartnerOrder billed = [&asked](QString channel, QString ref, DateTime) -> std::optional<LocalBill> {
        asked.push_back(channel + ":" + ref);
        if (ref == "A1") return LocalBill{"W-0042", 10};
        return std::nullopt;
    };
    // The second row has a reference that would be refused as billed, yet the missing channel is
    // reported, because that check comes first.
    struct Case {
        std::optional<QString> channel;
        QString ref;
        std::optional<QString> error;
    } cases[] = {
        {std::nullopt, "", "Choose a channel"},
        {std::nullopt, "A1", "Choose a channel"},
        {"talabat", "   ", "Order ref is required"},
        {"talabat", " A1 ", "Already billed today as W-0042"},
        {"talabat", "B2", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(onlineOrderError(c.channel, c.ref, billed, now), c.error) << c.ref.toStdString();
    EXPECT_EQ(asked, (QStringList{"talabat:A1", "talabat:B2"}));  // trimmed, and only after the first two checks
}

// Adds a shown window and settings with one partner channel to the cart fixture.
class OnlineDialogTest : public CartTest {
protected:
    OnlineDialogTest() {
        // A copy is changed, saved and reloaded, so the object that the provider handed out stays
        // untouched.
        auto settings = std::make_shared<RestaurantSettings>(*container.read(settingsProvider));
        settings->enabledChannels = {"dineIn", "talabat"};
        run(SettingsRepository().saveSettings(settings));
        container.notifier(settingsProvider).reload();
        window.resize(1000, 700);
        window.show();
    }
    void open() {
        // Without this, widgets still waiting for deletion could be found by the same object
        // names, and a test would work on the old dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the dialog closed before
        openOnlineOrderDialog(&window, container);
        testing_support::drainEvents();
    }
    template <typename W>
    W *find(const QString &name) {
        return window.findChild<W *>(name);
    }
    // Looks only inside the reference field, and needs an open dialog because the field is used
    // without a null check.
    bool errorShown(const QString &text) {
        for (QLabel *label : find<AppTextField>(names::kOnlineOrderRef)->findChildren<QLabel *>())
            if (label->text() == text && label->isVisible()) return true;
        return false;
    }
    // The id joins reference and time, so the bills of one test do not overwrite each other. They
    // share one bill number, so the number in a refusal does not tell which bill caused it.
    void billPartnerOrder(const QString &ref, DateTime when, bool voided = false, const QString &channel = "talabat") {
        Bill bill;
        bill.id = "bill-" + ref + QString::number(when.microsecondsSinceEpoch());
        bill.billNumber = "W-0042";
        bill.dateTime = when;
        bill.channel = channel;
        bill.aggregatorRef = ref;
        bill.isCancelled = voided;
        run(BillRepository().save(bill));
    }
    QWidget window;
};

TEST_F(OnlineDialogTest, OneChannelIsChosenAndTheRefFieldHasTheFocus) {
    open();
    auto *ref = find<AppTextField>(names::kOnlineOrderRef);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(find<Chip>(names::onlineChannel("talabat"))->isChecked());
    // The in-house channel is enabled in the settings but gets no chip.
    EXPECT_FALSE(find<Chip>(names::onlineChannel("dineIn")));
    EXPECT_EQ(window.focusWidget(), ref->field());
    EXPECT_EQ(ref->field()->placeholderText(), "number on the Talabat tablet");
    EXPECT_FALSE(find<AppButton>(names::kOnlineOrderRemove));  // the cart was no partner order
    QTest::keyClicks(ref->field(), QString(30, QLatin1Char('9')));
    // Of 30 typed digits 24 are kept.
    EXPECT_EQ(ref->text().size(), 24);
}

TEST_F(OnlineDialogTest, ABilledRefIsRefusedOthersAreSaved) {
    const DateTime now = DateTime::now();
    billPartnerOrder("ab12", now);                     // today, other case: blocks
    billPartnerOrder("CD34", now, true);               // voided
    // 86400 seconds are one day, which puts the bill outside today.
    billPartnerOrder("EF56", now.addSeconds(-86400));  // yesterday
    billPartnerOrder("GH78", now, false, "noon");      // another channel
    open();
    auto *ref = find<AppTextField>(names::kOnlineOrderRef);
    auto *save = find<AppButton>(names::kOnlineOrderSave);

    save->click();
    EXPECT_TRUE(errorShown("Order ref is required"));
    QTest::keyClicks(ref->field(), "x");
    EXPECT_FALSE(errorShown("Order ref is required"));  // typing clears it

    for (const QString taken : {" AB12 "}) {
        ref->setText(taken);
        // Return submits like the save button. The stored reference is "ab12", so " AB12 " matches
        // only if spaces and case are ignored.
        QTest::keyClick(ref->field(), Qt::Key_Return);
        EXPECT_TRUE(errorShown("Already billed today as W-0042"));
        EXPECT_TRUE(find<AppTextField>(names::kOnlineOrderRef));  // still open
    }
    // Asked through the rule and the real lookup rather than the dialog, since a reference that
    // passes there would be saved.
    for (const QString free : {"CD34", "EF56", "GH78"})
        EXPECT_FALSE(
            onlineOrderError(QString("talabat"), free, container.read(tableServicesProvider).billedPartnerOrder, now))
            << free.toStdString();

    ref->setText("  EF56 ");
    save->click();
    testing_support::drainEvents();
    // Saving also sets the order type, not just the channel and the reference.
    EXPECT_EQ(order().orderType, "Delivery");
    EXPECT_EQ(order().channel, "talabat");
    EXPECT_EQ(order().aggregatorRef, "EF56");
}

TEST_F(OnlineDialogTest, RemoveOnlyForAPartnerOrderAndNothingElseChangesOnCancel) {
    // Must come before open(), because the dialog takes its starting values from the cart.
    cart().setOnlineOrder("talabat", "R1");
    open();
    auto *remove = find<AppButton>(names::kOnlineOrderRemove);
    ASSERT_TRUE(remove);
    EXPECT_EQ(find<AppTextField>(names::kOnlineOrderRef)->text(), "R1");
    find<AppTextField>(names::kOnlineOrderRef)->setText("R2");
    find<AppButton>(names::kOnlineOrderCancel)->click();
    testing_support::drainEvents();
    // The edit to "R2" lived only in the field, so cancelling leaves the cart at "R1".
    EXPECT_EQ(order().aggregatorRef, "R1");

    open();
    find<AppButton>(names::kOnlineOrderRemove)->click();
    testing_support::drainEvents();
    // Removing drops the channel but does not restore an earlier order type: the order stays a
    // delivery.
    EXPECT_FALSE(order().channel);
    EXPECT_EQ(order().orderType, "Delivery");
}

}  // namespace
