/*
 * Checks the functions behind the party entry form: method chips, wording, the default account,
 * date merging, amount parsing and the money movement that goes with a ledger entry. The largest
 * test follows the data path: an EntryChoice becomes a PartyEntry through entryFor, and
 * movementFor then combines entry, choice, account list and open shift into a movement, or into
 * nothing. The inputs are plain values built in place, so no case depends on another.
 */
#include "core/region/region_config.h"
#include "features/parties/entry_form_model.h"

#include "tests/features/accounts/account_records.h"

#include <gtest/gtest.h>

namespace {

using namespace features::parties;
using account_testing::account;

TEST(EntryForm, ChipsAndWordsByRegionAndType) {
    EXPECT_EQ(methodChips(RegionConfig::india()), QStringList({"Cash", "UPI", "Card"}));
    EXPECT_EQ(methodChips(RegionConfig::uae()), QStringList({"Cash", "Card"}));
    EXPECT_EQ(entryWords("gave").accountLabel, "Paid from");
    EXPECT_EQ(entryWords("got").methodLabel, "Received by (optional)");
}

TEST(EntryForm, TheAccountAMethodPointsTo) {
    const std::vector<MoneyAccount> active = {account("bank", {"UPI", "Card"}), account("drawer", {"Cash"}),
                                              account("second bank", {"UPI"})};
    EXPECT_EQ(accountForMethod(active, "UPI"), QString("bank"));  // the oldest that takes it
    EXPECT_EQ(accountForMethod(active, "Cash"), QString("drawer"));
    // With no account to point to, the answer is an empty optional, not an empty id.
    EXPECT_EQ(accountForMethod({}, "Cash"), std::nullopt);
}

TEST(EntryForm, APickedDayKeepsTheHourAndMinute) {
    const DateTime opened = DateTime::local(2026, 3, 14, 13, 5, 42, 300);
    // The day comes from the picker and the time from the opened form, cut to the minute:
    // 13:05:42.300 becomes 13:05:00.000.
    EXPECT_EQ(withDay(opened, QDate(2024, 1, 2)), DateTime::local(2024, 1, 2, 13, 5));
}

TEST(EntryForm, TheMovementByWhatWasChosen) {
    const std::vector<MoneyAccount> all = {account("drawer", {"Cash"}), account("bank", {"UPI", "Card"}),
                                           account("old drawer", {"Cash"}, false)};
    const std::optional<QString> shift = QString("shift-7");
    // An empty accountOut or shiftOut means the movement carries no account or shift. An account,
    // when chosen, decides whether the money is cash: Card with the drawer gets shift-7, while
    // Cash with the bank gets none. The method decides only when no account is chosen.
    struct Case {
        const char *name;
        QString type;
        QString method;
        std::optional<QString> accountId;
        std::optional<QString> openShift;
        bool movement;
        QString accountOut, direction, shiftOut;
    } cases[] = {
        {"neither method nor account: the ledger only", "gave", "", std::nullopt, shift, false, "", "", ""},
        {"cash without an account takes the open shift", "got", "Cash", std::nullopt, shift, true, "", "in", "shift-7"},
        {"cash without an open shift", "got", "Cash", std::nullopt, std::nullopt, true, "", "in", ""},
        {"a drawer account decides over the card chip", "gave", "Card", QString("drawer"), shift, true, "drawer", "out",
         "shift-7"},
        {"a bank account decides over the cash chip", "got", "Cash", QString("bank"), shift, true, "bank", "in", ""},
        {"an inactive drawer still counts as cash", "gave", "", QString("old drawer"), shift, true, "old drawer", "out",
         "shift-7"},
        {"an account not in the list is not cash", "gave", "Cash", QString("gone"), shift, true, "gone", "out", ""},
        {"a chip with goods only chosen afterwards", "gave", "UPI", std::nullopt, shift, true, "", "out", ""},
    };
    for (const Case &c : cases) {
        const EntryChoice choice{c.type, 500, DateTime::local(2026, 3, 14, 13, 5), "Advance", c.method, c.accountId};
        const PartyEntry e = entryFor(choice);
        const auto m = movementFor(e, choice, all, c.openShift);
        ASSERT_EQ(m.has_value(), c.movement) << c.name;
        // Without a movement there is nothing more to compare, so the last three columns of that
        // row go unread.
        if (!m) continue;
        EXPECT_EQ(m->accountId, c.accountOut) << c.name;
        EXPECT_EQ(m->direction, c.direction) << c.name;
        EXPECT_EQ(m->tillSessionId, c.shiftOut) << c.name;
        // The movement points back to its entry through refId but has an id of its own, checked at
        // the end of the loop. Deleting an entry's postings relies on this link.
        EXPECT_EQ(m->refId, e.id) << c.name;
        EXPECT_EQ(m->source, "credit_book");
        EXPECT_EQ(m->method, c.method);
        EXPECT_EQ(m->amount, 500);
        EXPECT_EQ(m->at, e.dateTime);
        EXPECT_EQ(m->note, "Advance");
        EXPECT_TRUE(m->byName.isEmpty());
        EXPECT_NE(m->id, e.id);
    }
}

TEST(EntryForm, OnlyAnAmountAboveZeroIsValid) {
    // Surrounding spaces are ignored, so a padded number still parses.
    EXPECT_EQ(validAmount(" 250.5 "), 250.5);
    for (const QString bad : {"", "0", "0.00", "abc", "-5", "."}) EXPECT_FALSE(validAmount(bad)) << bad.toStdString();
}

}  // namespace
