// The saved customers on an in-process engine, and what the customer dialogs make of them.
#include "features/cashier/customers/customer_dialog_model.h"
#include "features/cashier/order/customer_repository.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// Fixture for the tests that need stored customers. The clock starts at a fixed local time, so
// expected timestamps can be computed, and one till is created and put in use before each test
// body runs.
class SavedCustomers : public testing_support::EngineWorld {
protected:
    SavedCustomers() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        till_ = device();
        use(till_);
    }
    static QString path(const QString &key) { return QStringLiteral("restaurants/u1/customers/") + key; }
    // Builds a new repository over the till's database on each call, so the steps of a test share
    // stored documents but no repository object.
    CustomerRepository repo() const { return CustomerRepository(till_.db); }
    testing_support::EngineDevice till_;
};

// Leaves the last member at nullopt, so a customer made here has no save time. The order count is
// 0 unless a test passes one.
SavedCustomer customer(const QString &phone, const QString &name, const QString &address = {}, int64_t orders = 0) {
    return SavedCustomer{phone, name, address, orders, std::nullopt};
}

}  // namespace

TEST(CustomerKeys, OnlyAsciiDigitsStayAndEightMakeAMobile) {
    // The last two digit rows sit on either side of the limit: "(98) 765-43" leaves seven digits
    // and is no mobile, "1234 5678" leaves eight and is one. QChar::isDigit also accepts
    // Arabic-Indic digits, so a key built with it would fail the fourth row, which expects an
    // empty key.
    struct Case {
        QString phone;
        QString key;
        bool mobile;
    } cases[] = {
        {QStringLiteral("+971 50-123 4567"), QStringLiteral("971501234567"), true},
        {QStringLiteral("050 1234567"), QStringLiteral("0501234567"), true},
        {QStringLiteral("(98) 765-43"), QStringLiteral("9876543"), false},
        {QString::fromUtf8("٠٥٠١٢٣٤٥٦٧"), QString(), false},  // Arabic-Indic digits are not ASCII
        {QStringLiteral("1234 5678"), QStringLiteral("12345678"), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CustomerRepository::keyOf(c.phone), c.key) << c.phone.toStdString();
        EXPECT_EQ(CustomerRepository::isMobileKey(CustomerRepository::keyOf(c.phone)), c.mobile)
            << c.phone.toStdString();
    }
}

TEST_F(SavedCustomers, UpsertMergesNameAndAddressOnlyWhenGivenAndCountsEverySave) {
    run(repo().upsert(QStringLiteral("Ravi"), QStringLiteral("98-765-43")));
    EXPECT_FALSE(stored(path(QStringLiteral("9876543")))) << "seven digits write nothing";

    // Stored without an orderCount, so the first upsert below has to count from nothing to 1.
    put(path(QStringLiteral("98765432")), {{"phone", "98765432"}, {"name", "Ravi"}, {"address", "12 MG Road"}});
    // The steps run in order on one document, so each row expects what the rows before it left
    // behind. A blank name or address, or no address at all, keeps the stored text; other text is
    // trimmed and replaces it. The count rises even in the first step, which changes neither
    // field.
    struct Step {
        QString name;
        std::optional<QString> address;
        QString storedName;
        QString storedAddress;
        int64_t count;
    } steps[] = {
        {QStringLiteral("   "), std::nullopt, QStringLiteral("Ravi"), QStringLiteral("12 MG Road"), 1},
        {QStringLiteral("  Ravi K "), QStringLiteral("  "), QStringLiteral("Ravi K"), QStringLiteral("12 MG Road"), 2},
        {QString(), QStringLiteral(" Flat 4, Lake View "), QStringLiteral("Ravi K"),
         QStringLiteral("Flat 4, Lake View"), 3},
    };
    for (const auto &s : steps) {
        // Moves the time between saves, so an upsert that left the old updatedAt in place would
        // fail the last check of the loop.
        clock->advance(1000);
        // The dash is dropped before the path is built, so this reaches the document put under
        // 98765432 and does not create a second one.
        run(repo().upsert(s.name, QStringLiteral("9876-5432"), s.address));
        const auto doc = stored(path(QStringLiteral("98765432")));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->value("name").toString(), s.storedName);
        EXPECT_EQ(doc->value("address").toString(), s.storedAddress);
        EXPECT_EQ(doc->value("orderCount").toLongLong(), s.count);
        EXPECT_EQ(doc->value("phone").toString(), QStringLiteral("98765432"));
        EXPECT_EQ(doc->value("updatedAt").toString(), DateTime::now().toIso8601String());
    }
}

// The key is the digits as typed, with no country code or leading zero removed. Normalising them
// would move customers to other document paths, and those already saved under the longer keys
// would no longer be found.
TEST_F(SavedCustomers, TheSameMobileWithCountryCodeOrLeadingZeroIsTwoCustomers) {
    run(repo().upsert(QStringLiteral("A"), QStringLiteral("+91 98765 43210")));
    run(repo().upsert(QStringLiteral("B"), QStringLiteral("098765 43210")));
    EXPECT_TRUE(stored(path(QStringLiteral("919876543210"))));
    EXPECT_TRUE(stored(path(QStringLiteral("09876543210"))));
}

TEST_F(SavedCustomers, LookupsAnswerNoneForShortMissingOrUnreadableNumbers) {
    // One bad field is tolerated here: the text "later" gives no time, the missing orderCount
    // reads as 0, and the customer is still returned.
    put(path(QStringLiteral("12345678")), {{"phone", "12345678"}, {"name", "Meera"}, {"updatedAt", "later"}});
    // A count of the wrong type is treated more strictly than a bad time: the whole customer
    // becomes unreadable, so the lookup of 22222222 below answers none.
    put(path(QStringLiteral("22222222")), {{"phone", "22222222"}, {"orderCount", "three"}});
    const auto meera = run(repo().getByPhone(QStringLiteral("1234-5678")));
    ASSERT_TRUE(meera);
    EXPECT_EQ(meera->name, QStringLiteral("Meera"));
    EXPECT_EQ(meera->orderCount, 0);
    EXPECT_FALSE(meera->updatedAt) << "a time that does not parse reads as none";
    EXPECT_FALSE(run(repo().getByPhone(QStringLiteral("1234567"))));
    EXPECT_FALSE(run(repo().getByPhone(QStringLiteral("87654321"))));
    EXPECT_FALSE(run(repo().getByPhone(QStringLiteral("22222222"))));
    // The number looked up next was found a few lines above, so the miss can only come from being
    // signed out.
    signedIn = false;
    EXPECT_FALSE(run(repo().getByPhone(QStringLiteral("12345678"))));
    EXPECT_TRUE(run(repo().getAll()).empty());
}

TEST_F(SavedCustomers, GetAllPutsNewestFirstThenUntimedByNameAndEqualTimesByKey) {
    put(path(QStringLiteral("11111111")),
        {{"phone", "11111111"}, {"name", "old"}, {"updatedAt", "2026-03-01T10:00:00.000"}});
    put(path(QStringLiteral("33333333")),
        {{"phone", "33333333"}, {"name", "new b"}, {"updatedAt", "2026-03-10T10:00:00.000"}});
    // Put after 33333333 with the same time but expected before it, so the order of writing does
    // not settle a tie.
    put(path(QStringLiteral("22222222")),
        {{"phone", "22222222"}, {"name", "new a"}, {"updatedAt", "2026-03-10T10:00:00.000"}});
    // These two have no time, so they come after the timed ones and are sorted by name. The
    // comparison is case-sensitive: "Zara" goes before "zara", which places 55555555 ahead of
    // 44444444 although its key is larger.
    put(path(QStringLiteral("44444444")), {{"phone", "44444444"}, {"name", "zara"}});
    put(path(QStringLiteral("55555555")), {{"phone", "55555555"}, {"name", "Zara"}});
    QStringList order;
    for (const auto &c : run(repo().getAll())) order << c.phone;
    EXPECT_EQ(order, (QStringList{"22222222", "33333333", "11111111", "55555555", "44444444"}));

    // The phone is stored as a number instead of a string, which makes this customer unreadable.
    // The five good ones are then withheld too, so a caller cannot take an empty list as proof
    // that nobody is saved.
    put(path(QStringLiteral("66666666")), {{"phone", 66666666}});
    EXPECT_TRUE(run(repo().getAll()).empty()) << "one unreadable customer empties the list";
}

TEST_F(SavedCustomers, AReturningCustomerFillsFromTheCloudOnASecondTill) {
    run(repo().upsert(QStringLiteral("Ravi"), QStringLiteral("98765 43210"), QStringLiteral("12 MG Road")));
    testing_support::EngineDevice second = device();
    use(second);
    // Reads through the second device's database. The repo() helper would go through the first
    // till, which made the save, and would prove nothing about the cloud.
    const auto saved = run(CustomerRepository(second.db).getByPhone(QStringLiteral("9876543210")));
    ASSERT_TRUE(saved);
    const CustomerFill fill = deliveryFill(*saved, QString(), QString());
    EXPECT_EQ(fill.name, QStringLiteral("Ravi"));
    EXPECT_EQ(fill.address, QStringLiteral("12 MG Road"));
    EXPECT_EQ(saved->orderCount, 1);
}

TEST(CustomerFills, OnlyEmptyFieldsFillAndOnlyANameOrAddressMeansReturning) {
    // A filled value of nullopt means the field is left as it is. Spaces alone count as empty, so
    // "  " is filled with the address. In the last row nothing is filled, since no name is saved
    // and the address is already typed, yet the saved address still marks the customer as
    // returning.
    struct Case {
        SavedCustomer saved;
        QString name;
        QString address;
        std::optional<QString> filledName;
        std::optional<QString> filledAddress;
        bool returning;
    } cases[] = {
        {customer("12345678", "Ravi", "MG Road"), "", "", QString("Ravi"), QString("MG Road"), true},
        {customer("12345678", "Ravi", "MG Road"), "Typed", "  ", std::nullopt, QString("MG Road"), true},
        {customer("12345678", "", ""), "", "", std::nullopt, std::nullopt, false},
        {customer("12345678", "", "MG Road"), "", "Typed", std::nullopt, std::nullopt, true},
    };
    for (const auto &c : cases) {
        const CustomerFill fill = deliveryFill(c.saved, c.name, c.address);
        EXPECT_EQ(fill.name, c.filledName);
        EXPECT_EQ(fill.address, c.filledAddress);
        EXPECT_EQ(fill.returning, c.returning);
    }
    EXPECT_FALSE(creditFill(customer("12345678", "", "MG Road"), "").returning) << "credit needs a saved name";
    EXPECT_EQ(creditFill(customer("12345678", "Ravi"), " ").name, QString("Ravi"));
}

TEST(CustomerFills, ANumberIsLookedUpOnceOnlyFromEightDigitsAndLateAnswersNeedTheSameKey) {
    // The lookup remembers the last key it handed out. Shortening the number does not clear it, so
    // deleting and retyping the eighth digit starts no second lookup, while a ninth digit makes a
    // new key and does.
    PhoneLookup lookup;
    EXPECT_FALSE(lookup.changedTo("1234567"));
    EXPECT_EQ(lookup.changedTo("1234-5678"), QString("12345678"));
    EXPECT_FALSE(lookup.changedTo("12345678")) << "same key again";
    EXPECT_FALSE(lookup.changedTo("1234567")) << "shortened: nothing, and the key is kept";
    EXPECT_FALSE(lookup.changedTo("12345678"));
    EXPECT_EQ(lookup.changedTo("123456789"), QString("123456789"));
    // Compares the key that was asked for with the key of the text now in the field. An answer for
    // 12345678 that arrives once the field holds 123456789 must be dropped, or it would fill in
    // another customer's details.
    EXPECT_TRUE(lookupStillApplies("12345678", "1234 5678"));
    EXPECT_FALSE(lookupStillApplies("12345678", "123456789"));
    // Saving needs at least eight digits after the separators are dropped and a second text that
    // is not blank.
    EXPECT_TRUE(deliveryCanSave(" 98-76 54 32 ", "x"));
    EXPECT_FALSE(deliveryCanSave("9876543", "x"));
    EXPECT_FALSE(deliveryCanSave("98765432", "  "));
    EXPECT_FALSE(creditCanSave("98765432", "   "));
    EXPECT_TRUE(creditCanSave("98765432", "A"));
}

TEST(CustomerPicker, LimitsWordsAndDigitsMatchAsTheCashierTypes) {
    std::vector<SavedCustomer> all;
    // Sixty guests, more than either result limit below. The index is padded to three digits,
    // giving keys such as 9000000007, and the two customers added afterwards land at indexes 60
    // and 61.
    for (int i = 0; i < 60; ++i)
        all.push_back(customer(QStringLiteral("9000000%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Guest %1").arg(i),
                               QStringLiteral("Tower B")));
    all.push_back(customer("55501234", "Abdul Rahman", "Flat 12, Marina", 1));
    all.push_back(customer("55599999", "", "Villa 7"));
    // A blank search stops at 30 and a real one at 50, although "tower" matches all sixty guests.
    EXPECT_EQ(pickerResults(all, "  ").size(), 30u);
    EXPECT_EQ(pickerResults(all, "tower").size(), 50u);
    // Every word must match the same customer, so "RAHMAN   villa" finds nobody: the words belong
    // to two different people. In "555 villa" both late customers have 555 in the phone and the
    // second word picks one.
    struct Case {
        QString search;
        QStringList phones;
    } cases[] = {
        {"abdul marina", {"55501234"}},
        {"flat-12 marina", {"55501234"}},  // the word's digits against the phone key
        {"RAHMAN   villa", {}},
        {"555 villa", {"55599999"}},
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const auto &r : pickerResults(all, c.search)) got << r.phone;
        EXPECT_EQ(got, c.phones) << c.search.toStdString();
    }
    // With no saved name the phone serves as the title.
    EXPECT_EQ(pickerTitle(all.back()), QString("55599999"));
    EXPECT_EQ(pickerOrders(all[60]), QString("1 order"));
    EXPECT_EQ(pickerOrders(all[0]), QString());
    EXPECT_EQ(pickerDetail(all[60]), QString("55501234  ·  Flat 12, Marina"));
    EXPECT_EQ(pickerEmptyText(true), QString("No saved customers yet — the first delivery saves one."));
    EXPECT_EQ(pickerEmptyText(false), QString("Nobody matches that. Type the number below instead."));
}

TEST(CreditBalance, TheLatestPartyOfTheKeyGivesTheBalanceShownBeyondHalfACent) {
    // The first party in the list whose phone reduces to the key wins, so 250 is taken and the
    // later 75 ignored. The result is the latest balance only if the caller passes the newest
    // party first.
    const std::vector<PartyPhoneBalance> parties = {
        {"+91 98765 43210", 999}, {"98765-43210", 250}, {"9876543210", 75}, {"50 111 2222", -40}};
    EXPECT_DOUBLE_EQ(balanceForKey(parties, "9876543210"), 250) << "the country code makes another key";
    EXPECT_DOUBLE_EQ(balanceForKey(parties, "501112222"), -40);
    EXPECT_DOUBLE_EQ(balanceForKey(parties, ""), 0);
    // The sign decides who owes and the amount is shown without it, so -40 becomes 40 with the
    // other wording. Both 0.004 rows stay hidden but still get their words and amount.
    struct Case {
        double balance;
        bool shown;
        bool owes;
        double amount;
        QString words;
    } cases[] = {{0.004, false, true, 0.004, "Already owes"},
                 {-0.004, false, false, 0.004, "You owe them (can be set off)"},
                 {250, true, true, 250, "Already owes"},
                 {-40, true, false, 40, "You owe them (can be set off)"}};
    for (const auto &c : cases) {
        const BalanceBox box = balanceBox(c.balance);
        EXPECT_EQ(box.shown, c.shown) << c.balance;
        EXPECT_EQ(box.owes, c.owes) << c.balance;
        EXPECT_DOUBLE_EQ(box.amount, c.amount);
        EXPECT_EQ(box.words, c.words);
    }
}
