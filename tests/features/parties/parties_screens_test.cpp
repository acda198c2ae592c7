/*
 * Drives the credit book, party detail and entry form pages through their widgets, over a real
 * local parties box. Bill look-up, movement saving, posting deletion and the open shift are
 * replaced by callbacks that record what they were given or return fixed answers. A test stores
 * parties, shows a page on the shared container, clicks or types, then compares the visible text,
 * the box and the recorded calls. The manual clock fixes the current time, which entry times and
 * message expiry depend on.
 */
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/parties/credit_book_screen.h"
#include "features/parties/entry_form_sheet.h"
#include "features/parties/object_names.h"
#include "features/parties/parties_services.h"
#include "features/parties/party_detail_screen.h"
#include "features/parties/party_list_model.h"
#include "features/settings/settings_notifier.h"
#include "platform/external_links.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace features::parties;
namespace names = features::parties::names;

// The credit book's pages over the device's parties box, with the outside services recorded.
class PartiesScreens : public ::testing::Test, public testing_support::ScreenHarness {
protected:
    // The settings go into the box before the container exists, so the pages find the country and
    // restaurant name from their first read. The rupee amounts and the reminder text depend on
    // them.
    void SetUp() override {
        testing_support::runTask(DatabaseService::settingsBox().put(
            box::Key("restaurant_settings"), RestaurantSettings{.restaurantName = "Spice", .country = "IN"}));
        PartiesServices services;
        services.billByNumber = [this](QString number) -> std::optional<Bill> {
            askedBills << number;
            // One bill is known, and it is cancelled, so a test can tell a missing bill from a
            // voided one. The number is recorded before the check, so failed look-ups are listed
            // too.
            if (number != "W12") return std::nullopt;
            Bill b;
            b.id = "b12";
            b.billNumber = "W12";
            b.isCancelled = true;
            return b;
        };
        // Returning true reports the movement as saved, and the copy kept here lets a test inspect
        // its fields.
        services.saveMovement = [this](AccountMovement m) {
            saved.push_back(m);
            return true;
        };
        services.deleteMovementsFor = [this](QString id) -> QCoro::Task<> {
            deletedFor << id;
            co_return;
        };
        services.openShiftId = [] { return std::optional<QString>("shift-3"); };
        // The single account takes Cash, which is what lets the form select it when the Cash chip
        // is clicked.
        MoneyAccount drawer;
        drawer.id = "drawer";
        drawer.name = "Cash drawer";
        drawer.methods = {"Cash"};
        container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            partiesServicesProvider.overrideWithValue(services),
            features::accounts::moneyAccountsProvider.overrideWith(
                [drawer](state::Ref &) { return state::Stream<std::vector<MoneyAccount>>::value({drawer}); }),
            features::accounts::accountMovementsProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<AccountMovement>>::value({}); })});
    }
    // The link opener goes first because a test may have installed one that refers to its own
    // local variables. The window closes before the container is destroyed, since the pages were
    // built on a reference to it.
    void TearDown() override {
        platform::setExternalLinkOpener({});
        closeWindow();
        container_.reset();
    }
    // Writing straight to the box bypasses the notifier, so it has to reload before a page can
    // show the party.
    void store(const Party &p) {
        testing_support::runTask(DatabaseService::partiesBox().put(p.id, p));
        container_->notifier(features::credit::partiesProvider).reload();
    }
    // Gives null when the id is not in the box, which is how a test sees that a party was deleted.
    std::shared_ptr<Party> stored(const QString &id) { return DatabaseService::partiesBox().get(id, nullptr); }

    testing_support::LocalBoxes boxes_;
    ScopedManualClock clock_{DateTime::local(2026, 3, 14, 13, 5).microsecondsSinceEpoch()};
    QStringList askedBills, deletedFor;
    std::vector<AccountMovement> saved;
    std::unique_ptr<state::ProviderContainer> container_;
};

// Gave 1250 and 100, got 250, so the balance is 1250 + 100 - 250 = 1100 to receive. The three
// entries fall on three different days, which the history's row count relies on.
Party karthik() {
    Party p;
    p.id = "p1";
    p.name = "Karthik";
    p.phone = "98400 12345";
    p.createdAt = DateTime::local(2026, 3, 1);
    p.entries = {PartyEntry{"e1", 1250, "gave", DateTime::local(2026, 3, 10, 9), "Bill #W12 (pay later)"},
                 PartyEntry{"e2", 250, "got", DateTime::local(2026, 3, 11, 9), "Bill #W99"},
                 PartyEntry{"e3", 100, "gave", DateTime::local(2026, 3, 12, 9), "Pickup #4"}};
    return p;
}

TEST_F(PartiesScreens, TheCreditBookSegmentsAndAddingAParty) {
    store(karthik());
    Party supplier;
    supplier.id = "p2";
    supplier.name = "Lakshmi";
    // One "got" entry of 800 puts this party on the other side of the book, so each segment starts
    // with one party.
    supplier.entries = {PartyEntry{"s1", 800, "got", DateTime::local(2026, 3, 9), ""}};
    store(supplier);
    auto *screen = show(new CreditBookScreen(*container_));
    EXPECT_EQ(text(names::toReceive), "₹1,100");
    EXPECT_EQ(text(names::toPay), "₹800");
    // The list holds the chosen segment's parties, not both stored ones.
    EXPECT_EQ(screen->list()->model()->rowCount(), 1);
    screen->showSegment(Segment::toPay);
    EXPECT_EQ(screen->list()->model()->data(screen->list()->model()->index(0, 0)).toString(),
              "Lakshmi · ₹800 · You'll pay");

    click(names::addParty);
    // A name of spaces counts as empty, so the form reports it and stays open for the next
    // attempt.
    find<AppTextField>(names::partyName)->setText("   ");
    click(names::partySave);
    EXPECT_EQ(snackText(), "Enter a name");
    // Name and phone are stored without the spaces around them, as the checks below show.
    find<AppTextField>(names::partyName)->setText("  Fresh Farms ");
    find<AppTextField>(names::partyPhone)->setText(" 044-2345 ");
    click(names::partySave);
    EXPECT_EQ(find(names::partyForm), nullptr);
    const auto &parties = container_->read(features::credit::partiesProvider);
    ASSERT_EQ(parties.size(), 3u);
    EXPECT_EQ(parties.front()->name, "Fresh Farms");  // its creation is the latest activity
    EXPECT_EQ(parties.front()->phone, "044-2345");
    screen->showSegment(Segment::toReceive);
    // The new party has no entries and so a zero balance, yet it is listed under "to receive"
    // beside the one that owes 1100.
    EXPECT_EQ(screen->list()->model()->rowCount(), 2);
}

TEST_F(PartiesScreens, DeletingAnEntryDeletesItsPostingsAndDeletingThePartyDoesNot) {
    store(karthik());
    auto *screen = show(new PartyDetailScreen("p1", *container_));
    EXPECT_EQ(text(names::balanceLabel), "YOU'LL GET");
    EXPECT_EQ(text(names::balanceAmount), "₹1,100");
    // Each day adds a heading row above its entries: 3 headings + 3 entries = 6.
    EXPECT_EQ(screen->history()->model()->rowCount(), 6);  // three days, one entry each

    screen->deleteEntry(karthik().entries[2]);
    settle();
    EXPECT_EQ(text("confirmDialog.message"),
              "This removes the You Gave entry of ₹100. If it was recorded against a cash or bank account, that "
              "balance changes too.");
    // Cancelling must leave the entry in place, so the same delete is asked for again and
    // confirmed afterwards.
    click("confirmDialog.cancel");
    EXPECT_EQ(stored("p1")->entries.size(), 3u);
    screen->deleteEntry(karthik().entries[2]);
    click("confirmDialog.confirm");
    EXPECT_EQ(stored("p1")->entries.size(), 2u);
    // The postings are removed by entry id, and just once, since the cancelled attempt must not
    // have reached the service.
    EXPECT_EQ(deletedFor, QStringList({"e3"}));

    click(names::ledgerDelete);
    click("confirmDialog.confirm");
    EXPECT_FALSE(stored("p1"));
    // The list is unchanged: deleting the whole party asks for no posting deletions, so the
    // movements of its other entries stay in the accounts.
    EXPECT_EQ(deletedFor, QStringList({"e3"}));
    EXPECT_TRUE(find(names::ledgerNotFound)->isVisible());
}

TEST_F(PartiesScreens, ANewEntryKeepsThePlaceInTheHistory) {
    Party p = karthik();
    // i % 28 spreads 40 entries over 1 to 28 February, so the first 12 days get two each. With the
    // three March entries that makes 43 entries on 31 days.
    for (int i = 0; i < 40; ++i)
        p.entries.push_back(PartyEntry{QString("n%1").arg(i), 10, "gave", DateTime::local(2026, 2, 1 + i % 28, 9), ""});
    store(p);
    auto *screen = show(new PartyDetailScreen("p1", *container_));
    QScrollBar *bar = screen->history()->verticalScrollBar();
    // The history must be long enough to scroll to 300, or setValue would be clamped and the final
    // check would be about another position.
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    // The entry goes through the notifier so that the open page is refreshed, which is the moment
    // the scroll position could be lost.
    testing_support::runTask(container_->notifier(features::credit::partiesProvider)
                                 .addEntry("p1", PartyEntry{"late", 5, "got", DateTime::local(2026, 3, 14, 9), ""}));
    settle();
    EXPECT_EQ(screen->history()->model()->rowCount(), 32 + 44);  // 28 + 3 + the new day; 43 + the new entry
    EXPECT_EQ(bar->value(), 300);
}

TEST_F(PartiesScreens, BillsRemindersAndTheEntryForm) {
    QStringList opened;
    platform::setExternalLinkOpener([&](const QString &link) {
        opened << link;
        return true;
    });
    store(karthik());
    auto *screen = show(new PartyDetailScreen("p1", *container_));
    // A number found in no bill gives a message instead of a sheet.
    screen->openBill("W99");
    EXPECT_EQ(snackText(), "Bill W99 is not on this device yet — pull to refresh on the dashboard.");
    screen->openBill("W12");  // voided, still shown
    EXPECT_NE(find<features::dashboard::BillViewSheet>(QString()), nullptr);
    EXPECT_EQ(askedBills, QStringList({"W99", "W12"}));

    click(names::remind);
    ASSERT_EQ(opened.size(), 1);
    // The reminder travels in the link's text parameter, so it is decoded before comparing. The
    // amount is the party's full balance, 1100.
    EXPECT_EQ(QUrlQuery(QUrl(opened[0])).queryItemValue("text", QUrl::FullyDecoded),
              "Vanakkam Karthik, Spice — ungalukku ₹1,100 baki iruku. Thayavusey settle pannunga. Nandri!");

    clock_->advance(4'500);  // the bill's message goes
    auto *form = show(new EntryFormSheet("p1", "got", Qt::red, "You Got", *container_));
    // Zero is refused before anything is written, so the party keeps its three entries.
    find<AppTextField>(names::entryAmount)->setText("0");
    click(names::entrySave);
    EXPECT_EQ(snackText(), "Enter a valid amount");
    EXPECT_EQ(stored("p1")->entries.size(), 3u);
    find<AppTextField>(names::entryAmount)->setText("400");
    // Choosing the chip also selects the first account that takes the method, here the drawer.
    click(names::entryMethod("Cash"));
    EXPECT_EQ(find<QComboBox>(names::entryAccount)->currentText(), "Cash drawer");
    // Only the day changes; the time stays at the clock's 13:05, as the stored entry shows below.
    form->pickDay(QDate(2025, 12, 30));
    click(names::entrySave);
    const auto entries = stored("p1")->entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().type, "got");
    EXPECT_EQ(entries.back().dateTime, DateTime::local(2025, 12, 30, 13, 5));
    // One movement in total, so the refused attempt with zero posted nothing.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].refId, entries.back().id);
    EXPECT_EQ(saved[0].accountId, "drawer");
    EXPECT_EQ(saved[0].direction, "in");
    // The drawer takes Cash, so the movement is tied to the shift that openShiftId returned.
    EXPECT_EQ(saved[0].tillSessionId, "shift-3");
}

}  // namespace
