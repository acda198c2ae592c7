/*
 * Exercises the plain functions behind the bank screens on values alone, with no store, widget or
 * running clock. The accounts in each case come from the shared account() helper, and any moment
 * that matters is passed in as an argument, so the expected results are literals. The path covered
 * runs from the payment methods on offer and the account that claims each one, through an account
 * form turned into a saved account, to a transfer that is checked, built and reported. Functions
 * that change an account return new values, which the tests compare with what went in.
 */
#include "features/bank/account_editor_model.h"
#include "features/bank/fund_transfer_model.h"
#include "features/bank/payments_bank_model.h"

#include "tests/features/accounts/account_records.h"

#include <gtest/gtest.h>

using namespace features::bank;
using account_testing::account;

namespace {

// The last argument tells whether the region itself offers UPI. With it, UPI stands third among
// the built-in methods and its custom twin is dropped, as is the custom "Cash". Without it, UPI
// takes its place in the custom order, after Cheque.
TEST(PaymentsBankModelTest, MethodsByRegionWithTheRestaurantsOwn) {
    const QStringList custom = {"Cash", "Cheque", "UPI", "Bank Transfer"};
    EXPECT_EQ(accountMethodsForRegion({}, custom, true),
              (QStringList{"Cash", "Card", "UPI", "Cheque", "Bank Transfer"}));
    EXPECT_EQ(accountMethodsForRegion({}, custom, false),
              (QStringList{"Cash", "Card", "Cheque", "UPI", "Bank Transfer"}))
        << "without UPI in the region it comes only as the restaurant's own method";
    // A method that an account already holds stays on offer even when neither the region nor the
    // custom list names it.
    EXPECT_EQ(accountMethodsForRegion({account("bank", {"UPI"})}, {}, false), (QStringList{"Cash", "Card", "UPI"}));
}

TEST(PaymentsBankModelTest, PointingAMethodWritesOnlyTheAccountsThatChange) {
    // Card is deliberately held by two accounts, so the cases show how a double claim is resolved
    // as well as how a method moves.
    const std::vector<MoneyAccount> active = {account("old", {"Card", "Cash"}), account("new", {"UPI", "Card"}),
                                              account("other", {"UPI"})};
    struct Case {
        const char *what;
        QString method;
        std::optional<QString> chosen;
        // The accounts expected back, in the order of the active list, each with its full new
        // method list. An account whose list would stay the same must be absent: pointing Card at
        // "new" rewrites just "old", because "new" holds Card already.
        std::vector<std::pair<QString, QStringList>> written;
    } cases[] = {
        {"to the newer of two", "Card", QString("new"), {{"old", {"Cash"}}}},
        {"to the older of two", "Card", QString("old"), {{"new", {"UPI"}}}},
        {"to a third, appended at its end",
         "Card",
         QString("other"),
         {{"old", {"Cash"}}, {"new", {"UPI"}}, {"other", {"UPI", "Card"}}}},
        {"not tracked", "Card", std::nullopt, {{"old", {"Cash"}}, {"new", {"UPI"}}}},
        {"already its only owner", "Cash", QString("old"), {}},
    };
    for (const auto &c : cases) {
        const auto written = pointMethodAt(active, c.method, c.chosen);
        // This has to be an ASSERT, because the loop below indexes both lists by the same i and
        // would read past the shorter one.
        ASSERT_EQ(written.size(), c.written.size()) << c.what;
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].id, c.written[i].first) << c.what;
            EXPECT_EQ(written[i].methods, c.written[i].second) << c.what;
        }
    }
    // With two claimants the first of them here, "old", wins; a method nobody holds gives a null
    // pointer, so callers must test before they dereference.
    EXPECT_EQ(claimingAccount(active, "Card")->id, QStringLiteral("old"));
    EXPECT_EQ(claimingAccount(active, "Cheque"), nullptr);
}

TEST(PaymentsBankModelTest, CardSchemesFollowTheTickOrder) {
    MoneyAccount card = account("bank", {"Card"});
    card.cardBrands = {"RuPay"};
    // Toggling appends a scheme that is missing and removes one that is present, so the list goes
    // RuPay, then RuPay and Visa, then Visa alone.
    card = toggledCardBrand(card, "Visa");
    EXPECT_EQ(card.cardBrands, (QStringList{"RuPay", "Visa"}));
    card = toggledCardBrand(card, "RuPay");
    EXPECT_EQ(card.cardBrands, QStringList{"Visa"});
    EXPECT_TRUE(cardBrandsHelp(1).startsWith("Pick two or more"));
    EXPECT_TRUE(cardBrandsHelp(2).startsWith("The counter asks"));
    // The first account is passed over because it holds Cash but not Card.
    EXPECT_EQ(cardAccount({account("removed", {"Cash"}), card})->id, QStringLiteral("bank"));
    // While no balance has been computed the opening balance stands in for it; a computed one
    // replaces it, even when negative.
    EXPECT_EQ(shownBalance(card, std::nullopt), card.openingBalance);
    EXPECT_EQ(shownBalance(card, -12.5), -12.5);
    EXPECT_EQ(activeOnly({account("a", {}, false), card}).size(), 1u);
}

TEST(AccountEditorModelTest, EverySaveAnchorsTheTypedBalanceAtTheMomentOfSaving) {
    const DateTime now = DateTime::local(2026, 3, 10, 10);
    // With no existing account the id comes from the last argument and both createdAt and
    // openingAt become now. The name is trimmed and an untouched balance counts as 0.
    MoneyAccount fresh = savedAccount({.name = "  Drawer "}, std::nullopt, now, "id-1");
    EXPECT_EQ(fresh.id, QStringLiteral("id-1"));
    EXPECT_EQ(fresh.name, QStringLiteral("Drawer"));
    EXPECT_EQ(fresh.openingBalance, 0);
    EXPECT_EQ(fresh.openingAt, now);
    EXPECT_EQ(fresh.createdAt, now);
    EXPECT_TRUE(fresh.methods.isEmpty() && fresh.cardBrands.isEmpty() && fresh.isActive);

    MoneyAccount existing = account("bank", {"Card"});
    existing.type = QStringLiteral("bank");
    existing.bankName = QStringLiteral("HDFC");
    existing.createdAt = now.addDays(-30);
    existing.cardBrands = {"Visa"};
    // The form is filled with the current balance, not the stored opening one. Saving writes that
    // figure back as the new opening balance and moves openingAt to now. Both must change
    // together: the typed figure already contains the earlier records, and with the old anchor
    // they would be counted a second time.
    const AccountForm form = accountFormFor(existing, 1234.5);
    EXPECT_EQ(form.balance, QStringLiteral("1234.50"));
    EXPECT_EQ(accountFormFor(existing, -80).balance, QStringLiteral("-80.00"));
    AccountForm cash = form;
    cash.type = QStringLiteral("cash");
    // Editing keeps the identity of the existing account, so the id passed last is ignored, and
    // createdAt, methods and card schemes carry over, since the form does not decide them.
    const MoneyAccount edited = savedAccount(cash, existing, now, "unused");
    EXPECT_EQ(edited.openingBalance, 1234.5);
    EXPECT_EQ(edited.openingAt, now);
    EXPECT_EQ(edited.bankName, QStringLiteral("HDFC")) << "hidden fields keep their text";
    EXPECT_EQ(edited.id, existing.id);
    EXPECT_EQ(edited.createdAt, existing.createdAt);
    EXPECT_EQ(edited.methods, existing.methods);
    EXPECT_EQ(edited.cardBrands, existing.cardBrands);
    // Text that is not a number is saved as 0 rather than refused; the name is what gets an error
    // text.
    EXPECT_EQ(savedAccount({.name = "x", .balance = "abc"}, std::nullopt, now, "i").openingBalance, 0);
    EXPECT_EQ(accountNameError("   "), QStringLiteral("Enter a name"));
    EXPECT_TRUE(accountNameError(" a ").isEmpty());
    // Without an account the form is blank, even though a balance was passed.
    EXPECT_EQ(accountFormFor(std::nullopt, 5), AccountForm{});
}

TEST(FundTransferModelTest, TheSheetsChecksAndTheRecordItBuilds) {
    MoneyAccount drawer = account("drawer", {"Cash"});
    MoneyAccount bank = account("bank", {"Card"});
    bank.bankName = QStringLiteral("HDFC");
    bank.last4 = QStringLiteral("1234");
    const std::vector<MoneyAccount> active = {drawer, bank};
    EXPECT_TRUE(drawerNote(&drawer, &bank).startsWith("Cash leaves the counter drawer"));
    EXPECT_TRUE(drawerNote(&bank, &drawer).startsWith("Cash arrives in the counter drawer"));
    // A note appears only when exactly one side is the drawer; bank to bank, or a side not chosen
    // yet, gives an empty text.
    EXPECT_TRUE(drawerNote(&bank, &bank).isEmpty());
    EXPECT_TRUE(drawerNote(&bank, nullptr).isEmpty());
    // Zero is treated like a missing amount, so "0.00" gets the same message as an empty field,
    // while blanks around a real number are accepted.
    for (const char *bad : {"", " ", "0", "0.00", "abc"})
        EXPECT_EQ(amountError(bad), QStringLiteral("Enter an amount"));
    EXPECT_TRUE(amountError(" 12.5 ").isEmpty());
    // The chosen From account is left out of the To choices, which leaves one of the two.
    EXPECT_EQ(toChoices(active, "drawer").size(), 1u);

    const DateTime now = DateTime::local(2026, 3, 10, 23, 59);
    // The braces hold the From id, the To id, the typed amount, the type and the description, in
    // that order. The labels are looked up in the active accounts and stored as text: "bank" with
    // bank name HDFC and last four 1234 becomes "bank · HDFC 1234", and an account without those
    // details is just its name.
    const auto built = buildTransfer({"bank", "drawer", "2000", "ATM Withdrawal", "  cash for change "}, active, "Asha",
                                     "s1", now, "t1");
    ASSERT_TRUE(built);
    EXPECT_EQ(built->fromLabel, QStringLiteral("bank · HDFC 1234"));
    EXPECT_EQ(built->toLabel, QStringLiteral("drawer"));
    EXPECT_EQ(built->description, QStringLiteral("cash for change"));
    EXPECT_EQ(built->amount, 2000);
    EXPECT_EQ(built->sessionId, QStringLiteral("s1"));
    // No record is built when both sides are the same account, when an id is not among the active
    // accounts, or when the amount is zero.
    EXPECT_FALSE(buildTransfer({"bank", "bank", "20", "Transfer", ""}, active, "", "", now, "t"));
    EXPECT_FALSE(buildTransfer({"bank", "gone", "20", "Transfer", ""}, active, "", "", now, "t"));
    EXPECT_FALSE(buildTransfer({"bank", "drawer", "0", "Transfer", ""}, active, "", "", now, "t"));

    CashSession shift;
    shift.cashierName = QStringLiteral(" Asha ");
    AuthSession owner;
    owner.name = QStringLiteral("  ");
    owner.role = QStringLiteral("admin");
    // The name is taken from the shift's cashier first, trimmed, then from the signed-in session.
    // A session name made of blanks falls through to the role, and with neither source the result
    // is empty.
    EXPECT_EQ(transferByName(shift, owner), QStringLiteral("Asha"));
    EXPECT_EQ(transferByName(std::nullopt, owner), QStringLiteral("admin"));
    EXPECT_EQ(transferByName(std::nullopt, std::nullopt), QString());
    EXPECT_EQ(transferTimeText(now), QStringLiteral("10 Mar 2026 | 11:59:00 PM"));
}

TEST(FundTransferModelTest, PickerBalancesInTheRegionsMoney) {
    struct Case {
        const char *country;
        std::optional<double> balance;
        const char *text;
    } cases[] = {
        {"IN", 186071.0, "₹1,86,071"},       {"AE", 186071.0, "AED 186,071.00"},
        {"IN", -1250.5, "-₹1,251"},          {"AE", -1250.5, "-AED 1,250.50"},
        {"IN", 0.0, "₹0"},                   {"IN", std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickerBalanceText(c.balance, RegionConfig::fromCountry(c.country)), QString::fromUtf8(c.text))
            << c.country << " " << c.balance.value_or(-1);
}

TEST(FundTransferModelTest, OneMessagePerOutcome) {
    using Tone = SnackBarMessage::Tone;
    struct Case {
        // An untouched result means nothing was saved and is the only error. A saved transfer that
        // missed its shift is a warning and stays longest, 6 seconds against 2 for plain success.
        // Whether the shift was mirrored or no drawer was involved makes no difference to the
        // text.
        TransferResult result;
        const char *starts;
        Tone tone;
        int64_t ms;
    } cases[] = {
        {{}, "Could not save — no restaurant selected", Tone::error, 4'000},
        {{.saved = true, .noOpenShift = true}, "Transfer saved. No shift is open", Tone::warning, 6'000},
        {{.saved = true, .mirrorFailed = true},
         "Transfer saved, but this shift did not record it",
         Tone::warning,
         6'000},
        {{.saved = true, .mirrored = true}, "Transfer recorded", Tone::normal, 2'000},
        {{.saved = true}, "Transfer recorded", Tone::normal, 2'000},
    };
    for (const auto &c : cases) {
        const SnackBarMessage m = transferMessage(c.result);
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(c.starts))) << m.text.toStdString();
        EXPECT_EQ(m.tone, c.tone) << c.starts;
        EXPECT_EQ(m.durationMs, c.ms) << c.starts;
    }
}

}  // namespace
