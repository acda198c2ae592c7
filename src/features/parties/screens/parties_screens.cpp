// The credit book, a party's ledger and its sheets for zerbano-screens: parties who owe, whom
// the shop owes and who are settled, entries tied to the fixture's bills, and money accounts.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "features/accounts/accounts_repository.h"
#include "features/parties/credit_book_screen.h"
#include "features/parties/entry_form_sheet.h"
#include "features/parties/party_detail_screen.h"
#include "features/parties/party_form_sheet.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

using namespace features::parties;

namespace {

// The parameters follow how the calls below read, but PartyEntry is filled by position as id,
// amount, type, time, note, so amount and type swap places here.
PartyEntry entry(const QString &id, const QString &type, double amount, const DateTime &at, const QString &note = {}) {
    return PartyEntry{id, amount, type, at, note};
}

// Builds the same five parties on each call. Times are counted back from the fixture's own clock
// rather than the system's, and amounts are written once and scaled by k, so 1250 stays 1250 with
// k = 1 and becomes 187.5 with k = 0.15.
std::vector<Party> fixtureParties(const FixtureRestaurant &r) {
    // A country other than "AE" gets the Indian phone numbers and unscaled amounts.
    const bool india = r.country() != QLatin1String("AE");
    const double k = india ? 1 : 0.15;  // the UAE's amounts in dirhams
    const DateTime now = FixtureRestaurant::now(r.country());
    // The guard asks for more than two bills because index 2 is read on the next line. With two
    // bills or fewer both numbers fall back together, to W1 and W3, although index 0 might exist.
    const QString bill1 = r.bills().size() > 2 ? r.bills()[0].billNumber : QStringLiteral("W1");
    const QString bill2 = r.bills().size() > 2 ? r.bills()[2].billNumber : QStringLiteral("W3");
    std::vector<Party> parties;
    Party regular{.id = "party-1", .name = "Karthik Catering", .phone = india ? "98400 12345" : "050 123 4567",
                  .note = "Pays on the 5th of every month", .createdAt = now.addDays(-40)};
    // Entries run from oldest to newest; e3 falls two hours after e2 on the same day. With k = 1
    // "gave" adds up to 2550.5 and "got" to 1300, which leaves 1250.5 on the "gave" side. The ids
    // e3 and e5 are the ones that the account movements in withParties refer to.
    regular.entries = {entry("e1", "gave", 1250 * k, now.addDays(-6).addSeconds(-3600), "Bill #" + bill1),
                       entry("e2", "gave", 840.5 * k, now.addDays(-3), "Bill #" + bill2 + " (pay later)"),
                       entry("e3", "got", 1000 * k, now.addDays(-3).addSeconds(7200), ""),
                       entry("e4", "gave", 460 * k, now.addDays(-1), "Pickup #41"),
                       entry("e5", "got", 300 * k, now.addSeconds(-1800), "Part payment by UPI")};
    parties.push_back(regular);
    Party supplier{.id = "party-2", .name = "Sri Lakshmi Vegetables", .phone = india ? "9876501234" : "0551234567",
                   .createdAt = now.addDays(-60)};
    // The opposite case to party-1: 5400 "got" against 2000 "gave" leaves 3400 on the "got" side
    // with k = 1.
    supplier.entries = {entry("s1", "got", 5400 * k, now.addDays(-8), "Onions, tomatoes — 3 crates"),
                        entry("s2", "gave", 2000 * k, now.addDays(-2), "Advance for veggies")};
    parties.push_back(supplier);
    Party settled{.id = "party-3", .name = "Fresh Farms Dairy", .createdAt = now.addDays(-20)};
    // Equal amounts on both sides bring this ledger to exactly zero for either value of k. Both
    // entries leave the note at its empty default.
    settled.entries = {entry("d1", "got", 900 * k, now.addDays(-5)), entry("d2", "gave", 900 * k, now.addDays(-4))};
    parties.push_back(settled);
    // Has neither name nor entries, so it covers a blank name in the book and an empty ledger in
    // "credit.ledgerEmpty".
    parties.push_back(Party{.id = "party-4", .name = "", .phone = "", .createdAt = now.addDays(-2)});
    // Tries the layout with a very long name and the largest amount of the set: 125000, or 18750
    // in the UAE.
    Party longName{.id = "party-5",
                   .name = "Al Noor Hospitality Services and Events Management LLC (Dubai Marina branch)",
                   .phone = india ? "+91 98765 43210" : "+971 50 765 4321",
                   .createdAt = now.addDays(-10)};
    longName.entries = {entry("l1", "gave", 125000 * k, now.addDays(-9), "Bill #" + bill1 + " (balance after part payment)")};
    parties.push_back(longName);
    return parties;
}

// The payment methods are split without overlap: "Cash" belongs to the drawer, "UPI" and "Card" to
// the bank. The two ids must match the accountId values used in withParties.
std::vector<MoneyAccount> fixtureAccounts(const FixtureRestaurant &r) {
    const DateTime now = FixtureRestaurant::now(r.country());
    MoneyAccount drawer{.id = "acc-drawer", .name = "Cash drawer", .type = "cash", .methods = {"Cash"}, .createdAt = now.addDays(-300)};
    MoneyAccount bank{.id = "acc-bank", .name = "HDFC Current Account", .type = "bank", .bankName = "HDFC",
                      .last4 = "4821", .methods = {"UPI", "Card"}, .createdAt = now.addDays(-200)};
    return {drawer, bank};
}

// Returns a sign-in step that stores the parties first and signs the owner in afterwards, so the
// parties are in the box before the session starts. With `any` false no party is stored, but the
// accounts and movements are still supplied.
std::function<void(FixtureRestaurant &)> withParties(bool any = true) {
    return [any](FixtureRestaurant &r) {
        if (any)
            for (const Party &p : fixtureParties(r)) r.runToEnd(DatabaseService::partiesBox().put(p.id, p));
        // refId links a movement to the ledger entry it came from: e5 went to the bank by UPI, and
        // e3 went to the drawer as cash.
        AccountMovement upi{.id = "m1", .accountId = "acc-bank", .amount = 300, .direction = "in", .refId = "e5",
                            .method = "UPI"};
        AccountMovement cash{.id = "m2", .accountId = "acc-drawer", .amount = 1000, .direction = "in", .refId = "e3",
                             .method = "Cash"};
        const auto accounts = fixtureAccounts(r);
        // The overrides answer with fixed values in place of the providers' own sources. They
        // capture copies, because a provider may be evaluated after this callback has returned and
        // its locals are gone.
        r.signIn(r.ownerSession(),
                 {features::accounts::moneyAccountsProvider.overrideWith([accounts](state::Ref &) {
                      return state::Stream<std::vector<MoneyAccount>>::value(accounts);
                  }),
                  features::accounts::accountMovementsProvider.overrideWith([upi, cash](state::Ref &) {
                      return state::Stream<std::vector<AccountMovement>>::value({upi, cash});
                  })});
    };
}

// Describes one picture of the credit book. `state` runs extra steps on the built screen and may
// be left empty; `any` is passed on to withParties to choose a filled or an empty book.
screens::Entry book(const QString &name, std::function<void(screens::Context &, QWidget *)> state = {}, bool any = true) {
    return screens::Entry{.name = name,
                          .signIn = withParties(any),
                          .build = [](screens::Context &c) { return new CreditBookScreen(c.restaurant.container()); },
                          .state = std::move(state)};
}

// Describes one picture of a party's ledger. The id is copied into the build callback and is not
// checked here, which lets an entry ask for a party that does not exist.
screens::Entry ledger(const QString &name, const QString &partyId,
                      std::function<void(screens::Context &, QWidget *)> state = {}) {
    return screens::Entry{
        .name = name,
        .signIn = withParties(),
        .build = [partyId](screens::Context &c) { return new PartyDetailScreen(partyId, c.restaurant.container()); },
        .state = std::move(state)};
}

// Looks the button up by object name anywhere below the window. A name that is not found is passed
// over silently, so a renamed control shows up as an unchanged picture and not as an error.
// Pending events are handled before returning, so that a following click can find what this one
// opened.
void click(screens::Context &c, const QString &name) {
    if (auto *button = c.window.findChild<QAbstractButton *>(name)) button->click();
    QCoreApplication::processEvents();
}

}  // namespace

// Attaches the parties' pages before the entries are added. An entry's state callback casts its
// widget to the type that the matching build callback creates, so the two must change together.
void registerPartiesScreens(screens::Registry &registry) {
    registerPartiesPages();
    registry.add(book(QStringLiteral("credit.book")));
    registry.add(book(QStringLiteral("credit.bookToPay"),
                      [](screens::Context &, QWidget *s) { static_cast<CreditBookScreen *>(s)->showSegment(Segment::toPay); }));
    registry.add(book(QStringLiteral("credit.bookEmpty"), {}, false));
    registry.add(book(QStringLiteral("credit.addParty"),
                      [](screens::Context &c, QWidget *s) { PartyFormSheet::open(s, c.restaurant.container()); }));
    registry.add(ledger(QStringLiteral("credit.ledger"), QStringLiteral("party-1")));
    registry.add(ledger(QStringLiteral("credit.ledgerToPay"), QStringLiteral("party-2")));
    registry.add(ledger(QStringLiteral("credit.ledgerSettled"), QStringLiteral("party-3")));
    registry.add(ledger(QStringLiteral("credit.ledgerEmpty"), QStringLiteral("party-4")));
    // "gone" matches none of the fixture's ids, party-1 to party-5.
    registry.add(ledger(QStringLiteral("credit.ledgerNotFound"), QStringLiteral("gone")));
    registry.add(ledger(QStringLiteral("credit.editParty"), QStringLiteral("party-1"),
                        [](screens::Context &c, QWidget *) { click(c, QStringLiteral("ledger.edit")); }));
    registry.add(ledger(QStringLiteral("credit.deleteParty"), QStringLiteral("party-1"),
                        [](screens::Context &c, QWidget *) { click(c, QStringLiteral("ledger.delete")); }));
    registry.add(ledger(QStringLiteral("credit.deleteEntry"), QStringLiteral("party-1"), [](screens::Context &, QWidget *s) {
        auto *screen = static_cast<PartyDetailScreen *>(s);
        PartyEntry e{"e4", 460, "gave", DateTime(), "Pickup #41"};
        screen->deleteEntry(e);
        QCoreApplication::processEvents();
    }));
    registry.add(ledger(QStringLiteral("credit.entryGave"), QStringLiteral("party-1"),
                        [](screens::Context &c, QWidget *) { click(c, QStringLiteral("ledger.gave")); }));
    // The order matters: the date button is looked up only after the first click has been handled
    // and the entry form has had its chance to appear.
    registry.add(ledger(QStringLiteral("credit.entryDatePicker"), QStringLiteral("party-1"), [](screens::Context &c, QWidget *) {
        click(c, QStringLiteral("ledger.gave"));
        click(c, QStringLiteral("entryForm.date"));
    }));
    registry.add(ledger(QStringLiteral("credit.entryGotCash"), QStringLiteral("party-2"), [](screens::Context &c, QWidget *) {
        click(c, QStringLiteral("ledger.got"));
        click(c, QStringLiteral("entryForm.method.Cash"));
    }));
}
