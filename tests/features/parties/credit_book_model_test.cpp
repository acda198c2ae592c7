/*
 * Checks how a party's entries turn into the figures and texts of the credit book and the ledger.
 * A "gave" entry raises the balance and a "got" entry lowers it, so a balance above zero is money
 * to receive and one below zero is money to pay. The first tests go from a list of parties to
 * totals, segments and tiles. The later ones follow a single party through its balance card, its
 * day-by-day rows with running balances, and the texts for reminders and deletion. The region
 * passed in sets the currency, digit grouping and decimals.
 */
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "features/parties/credit_book_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::parties;

// Takes the type before the amount, while PartyEntry is filled with the amount first; keep the two
// orders apart when adding a field.
PartyEntry entry(const QString &id, const QString &type, double amount, const DateTime &at, const QString &note = {}) {
    return PartyEntry{id, amount, type, at, note};
}

std::shared_ptr<Party> party(const QString &id, const QString &name, std::vector<PartyEntry> entries,
                             const QString &phone = {}) {
    auto p = std::make_shared<Party>();
    p->id = id;
    p->name = name;
    p->phone = phone;
    p->entries = std::move(entries);
    return p;
}

// One shared time for entries whose order and day do not matter to the test.
const DateTime kAt = DateTime::local(2025, 6, 5, 9, 5);

// The two totals are kept apart and not netted: 500 to receive and 800 to pay. Only a balance
// below zero goes to the pay segment, so a party settled at 90 - 90 = 0 and one without entries
// are both listed under receive.
TEST(CreditBook, TotalsAndSegmentsOverEveryKindOfBalance) {
    const Parties parties = {party("owes", "Karthik", {entry("1", "gave", 500, kAt)}),
                             party("owed", "Lakshmi", {entry("2", "got", 800, kAt)}),
                             party("settled", "Dairy", {entry("3", "got", 90, kAt), entry("4", "gave", 90, kAt)}),
                             party("new", "", {})};
    const CreditBookTotals t = creditBookTotals(parties);
    EXPECT_EQ(t.toReceive, 500);
    EXPECT_EQ(t.toPay, 800);
    QStringList receive, pay;
    for (const auto &p : partiesIn(parties, Segment::toReceive)) receive << p->id;
    for (const auto &p : partiesIn(parties, Segment::toPay)) pay << p->id;
    EXPECT_EQ(receive, QStringList({"owes", "settled", "new"}));
    EXPECT_EQ(pay, QStringList({"owed"}));
    EXPECT_TRUE(partiesIn({}, Segment::toPay).empty());
    EXPECT_EQ(emptySegmentText(Segment::toReceive), "Nobody owes you yet.");
    EXPECT_EQ(emptySegmentText(Segment::toPay), "You don't owe anyone yet.");
}

// The amount is shown without a sign, so label and colour alone tell the direction. The badge is
// the first letter in capitals, or "?" when the name is empty.
TEST(CreditBook, TilesByBalance) {
    const RegionConfig &india = RegionConfig::india();
    struct Case {
        std::shared_ptr<Party> p;
        QString badge, amount, label;
        QColor colour;
    } cases[] = {
        {party("a", "karthik", {entry("1", "gave", 1250, kAt)}, "98400 12345"), "K", "₹1,250", "You'll get",
         AppColors::neonGreen()},
        {party("b", "Lakshmi", {entry("2", "got", 800, kAt)}), "L", "₹800", "You'll pay", AppColors::error()},
        {party("c", "", {}), "?", "₹0", "Settled", AppColors::textSecondary()},
    };
    for (const Case &c : cases) {
        const PartyTileView t = partyTile(*c.p, india);
        EXPECT_EQ(t.badge, c.badge);
        EXPECT_EQ(t.amount, c.amount);
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.color, c.colour);
    }
}

// A reminder needs both a balance above zero and a phone number; each refusal below lacks one of
// the two.
TEST(Ledger, BalanceCardAndReminderButton) {
    const RegionConfig &india = RegionConfig::india();
    EXPECT_EQ(balanceCard(*party("a", "K", {}, "9840012345"), india).label, "SETTLED");
    EXPECT_FALSE(balanceCard(*party("a", "K", {}, "9840012345"), india).canRemind);
    const BalanceCardView pay = balanceCard(*party("b", "L", {entry("1", "got", 800, kAt)}, "9840012345"), india);
    EXPECT_EQ(pay.label, "YOU'LL PAY");
    EXPECT_EQ(pay.amount, "₹800");
    EXPECT_FALSE(pay.canRemind);
    EXPECT_FALSE(balanceCard(*party("c", "M", {entry("1", "gave", 800, kAt)}), india).canRemind);  // no phone
    EXPECT_TRUE(balanceCard(*party("d", "N", {entry("1", "gave", 800, kAt)}, "9840012345"), india).canRemind);
}

TEST(Ledger, DaysByTimeWithRunningBalancesInWholeUnits) {
    const RegionConfig &uae = RegionConfig::uae();
    // Recorded out of order; 12.60 is the running balance after the first day.
    const Party p = *party("p", "Karthik",
                           {entry("late", "gave", 10.10, DateTime::local(2025, 6, 5, 18, 30), "Bill #W12 (pay later)"),
                            entry("early", "gave", 2.50, DateTime::local(2025, 6, 5, 9, 5)),
                            entry("next", "got", 12.60, DateTime::local(2025, 6, 6, 0, 0), "Cash back")});
    // Two day headers and three entries make five rows. The map gives the payment method by entry
    // id, and entries missing from it simply show none.
    const auto rows = ledgerRows(p, {{"next", "Cash"}});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(dayHeaderDate(rows[0].day), "Thu, 5 Jun 2025");
    // A day's header carries the balance after its last entry: 2.50 + 10.10 = 12.60, shown as 13.
    EXPECT_EQ(dayHeaderBalance(rows[0].balance, uae), "You'll get AED 13");
    EXPECT_EQ(rows[1].entry.id, "early");
    EXPECT_EQ(entryDetail(rows[1]), "9:05 AM");
    EXPECT_EQ(runningBalanceLabel(rows[1].balance, uae), "Bal AED 3 ↑");  // 2.50 rounds away from zero
    EXPECT_EQ(entryDetail(rows[2]), "6:30 PM · Bill #W12 (pay later)");
    EXPECT_EQ(runningBalanceLabel(rows[2].balance, uae), "Bal AED 13 ↑");
    // An entry at exactly midnight opens the new day and does not close the old one.
    EXPECT_EQ(dayHeaderDate(rows[3].day), "Fri, 6 Jun 2025");
    EXPECT_EQ(dayHeaderBalance(rows[3].balance, uae), "Settled AED 0");
    EXPECT_EQ(entryTitle(rows[4].entry), "You Got");
    // The detail joins time, method and note in that order and leaves out the parts that are
    // missing, as the two entries of the first day show.
    EXPECT_EQ(entryDetail(rows[4]), "12:00 AM · Cash · Cash back");
    EXPECT_EQ(runningBalanceLabel(rows[4].balance, uae), "Settled");
    EXPECT_EQ(runningBalanceColor(rows[4].balance), AppColors::textMuted());
    // Grouped as the entry's own amount beside it is.
    EXPECT_EQ(runningBalanceLabel(-1250.4, RegionConfig::india()), "Bal ₹1,250 ↓");
    // The arrow replaces the minus sign. Grouping follows the region: 1,25,000 for India, but
    // 12,346 for the UAE below.
    EXPECT_EQ(runningBalanceLabel(-125000, RegionConfig::india()), "Bal ₹1,25,000 ↓");
    EXPECT_EQ(dayHeaderBalance(12345.6, uae), "You'll get AED 12,346");
    EXPECT_TRUE(ledgerRows(*party("e", "E", {}), {}).empty());
}

// Two movements point at entry "e1", and the one later in the list wins. A movement with an empty
// method adds no key at all, so "e2" is absent and not mapped to an empty text.
TEST(Ledger, TheLaterPostingNamesTheMethod) {
    AccountMovement a{.id = "m1", .refId = "e1", .method = "Cash"};
    AccountMovement b{.id = "m2", .refId = "e1", .method = "UPI"};
    AccountMovement c{.id = "m3", .refId = "e2", .method = ""};
    const auto methods = methodsByEntry({a, b, c});
    EXPECT_EQ(methods.value("e1"), "UPI");
    EXPECT_FALSE(methods.contains("e2"));
}

// The note must start with "Bill #" in exactly this case, leading blanks aside, and the number
// runs up to the next blank. The same words further inside a note, or with nothing after the sign,
// name no bill.
TEST(Ledger, TheBillANoteNames) {
    struct Case {
        QString note;
        std::optional<QString> bill;
    } cases[] = {
        {"Bill #W12", QString("W12")},
        {"  Bill #C2-0045 (pay later)", QString("C2-0045")},
        {"Bill #W7 (balance after part payment)", QString("W7")},
        {"Pickup #41", std::nullopt},
        {"Delivery #9", std::nullopt},
        {"Paid Bill #W12", std::nullopt},
        {"Bill #", std::nullopt},
        {"bill #W12", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(billNumberOf(c.note), c.bill) << c.note.toStdString();
}

// The balance is 1250 - 250.50 = 999.50, which the Indian format rounds to ₹1,000 and the UAE
// format shows with its two decimals.
TEST(Ledger, ReminderAndDeleteTexts) {
    const Party p = *party("p", "Karthik", {entry("1", "gave", 1250, kAt), entry("2", "got", 250.5, kAt)});
    EXPECT_EQ(reminderText(p, "Spice Garden", RegionConfig::india()),
              "Vanakkam Karthik, Spice Garden — ungalukku ₹1,000 baki iruku. Thayavusey settle pannunga. Nandri!");
    // An empty shop name is replaced by "our shop", so the sentence still reads whole.
    EXPECT_EQ(reminderText(p, "", RegionConfig::uae()),
              "Vanakkam Karthik, our shop — ungalukku AED 999.50 baki iruku. Thayavusey settle pannunga. Nandri!");
    // The text quotes the amount of the entry being removed, 250.50, and not the party's balance.
    EXPECT_EQ(deleteEntryText(p.entries[1], RegionConfig::uae()),
              "This removes the You Got entry of AED 250.50. If it was recorded against a cash or bank account, that "
              "balance changes too.");
}

}  // namespace
