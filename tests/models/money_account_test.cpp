/*
 * Pins how money accounts, their movements and fund transfers are read from variant maps, written
 * back and shown as text. The fixture freezes the clock, so a creation time that defaults to the
 * current moment can be compared exactly. Round trips check reader and writer together through
 * equality. Sparse and wrongly typed maps then go to the readers alone, which either fall back to
 * a default or throw MapReadError.
 */
#include "models/money_account.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

namespace {

// The fallback when an opening, movement or transfer time is absent or is text; an account's
// createdAt falls back to the clock instead.
const DateTime kEpoch = DateTime::fromMillisecondsSinceEpoch(0);

// Wraps a time as a cloud Timestamp, the form in which toMap stores createdAt.
QVariant stamp(const DateTime &d) {
    return QVariant::fromValue(cloud::Timestamp::fromDateTime(d));
}

class MoneyAccountTest : public ::testing::Test {
protected:
    // Must stay declared before clock: members initialise in declaration order, and clock reads
    // it.
    const DateTime now = DateTime::local(2025, 4, 1, 9);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

TEST_F(MoneyAccountTest, SparseAccountIsAnActiveBankAccount) {
    const MoneyAccount a = MoneyAccount::fromMap({{"id", "acc-1"}});
    EXPECT_EQ(a.id, "acc-1");
    EXPECT_EQ(a.type, "bank");
    EXPECT_EQ(a.name, "");
    EXPECT_TRUE(a.isActive);
    EXPECT_EQ(a.openingBalance, 0);
    EXPECT_EQ(a.openingAt, kEpoch);
    EXPECT_EQ(a.createdAt, now);
    EXPECT_EQ(a.subtitle(), "Bank account");
    EXPECT_EQ(a.label(), "");

    // A missing openingAt borrows createdAt, but only when createdAt holds a real time.
    const DateTime created = DateTime::local(2025, 1, 2, 3, 4);
    EXPECT_EQ(MoneyAccount::fromMap({{"createdAt", stamp(created)}}).openingAt, created);
    EXPECT_EQ(MoneyAccount::fromMap({{"createdAt", "2025-01-02"}}).openingAt, kEpoch);  // text is no time here
}

TEST_F(MoneyAccountTest, MapRoundTrips) {
    MoneyAccount a;
    a.id = "acc-2";
    a.name = "Main Drawer";
    a.type = "cash";
    a.last4 = "1234";
    a.openingBalance = 1500.5;
    a.openingAt = DateTime::local(2025, 3, 1, 8);
    a.methods = {"Cash"};
    a.cardBrands = {"Visa", "Mada"};
    a.isActive = false;
    // The odd millisecond makes the round trip fail if the sub-second part is dropped.
    a.createdAt = DateTime::local(2025, 2, 1, 8, 0, 0, 1);
    const QVariantMap map = a.toMap();
    EXPECT_EQ(map.size(), 11);
    EXPECT_EQ(map.value("createdAt").metaType(), QMetaType::fromType<cloud::Timestamp>());
    EXPECT_EQ(MoneyAccount::fromMap(map), a);

    AccountMovement m{"mv-1", "acc-2", 250, "out", "credit_book", "entry-1", "sess-1", "paid", now, "", "Cash"};
    EXPECT_EQ(AccountMovement::fromMap(m.toMap()), m);
    // An empty method is left out of the map, and the reader turns the missing key back into an
    // empty string, so equality still holds.
    m.method = "";
    EXPECT_FALSE(m.toMap().contains("method"));
    EXPECT_EQ(AccountMovement::fromMap(m.toMap()), m);

    const FundTransfer t{"ft-1", "acc-2", "acc-3",  900,           "Bank Deposit", "evening",
                         now,    "Front", "sess-1", "Main Drawer", "HDFC · 1234"};
    EXPECT_EQ(t.toMap().size(), 11);
    EXPECT_EQ(FundTransfer::fromMap(t.toMap()), t);
}

TEST_F(MoneyAccountTest, LabelsAndSubtitles) {
    struct Case {
        const char *name, *type, *bank, *last4, *label, *subtitle;
    };
    // The label is the name, a middle dot and the trimmed bank and last digits: " HDFC " and "
    // 9876 " give "Salary · HDFC 9876". With both blank the dot goes too, and the subtitle is
    // chosen by type, an unknown type such as "wallet" reading as a bank account.
    const Case cases[] = {
        {"Main Drawer", "cash", "", "1234", "Main Drawer \u00B7 1234", "1234"},
        {"Main Drawer", "cash", "", "", "Main Drawer", "Cash in hand"},
        {"Salary", "bank", " HDFC ", " 9876 ", "Salary \u00B7 HDFC 9876", "HDFC 9876"},
        {"Talabat", "partner", "  ", "", "Talabat", "Partner account"},
        {"Other", "wallet", "", "", "Other", "Bank account"},
    };
    for (const Case &c : cases) {
        MoneyAccount a;
        a.name = c.name;
        a.type = c.type;
        a.bankName = c.bank;
        a.last4 = c.last4;
        EXPECT_EQ(a.label(), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(a.subtitle(), QString::fromUtf8(c.subtitle)) << c.name;
    }
    // The match is on "Cash" with that exact case, at whatever position in the list.
    MoneyAccount drawer;
    drawer.methods = {"cash"};
    EXPECT_FALSE(drawer.isDrawer());
    drawer.methods = {"Card", "Cash"};
    EXPECT_TRUE(drawer.isDrawer());
}

TEST_F(MoneyAccountTest, CopyAndReaderRules) {
    MoneyAccount a = MoneyAccount::fromMap({{"id", "acc-1"}, {"name", "Bank"}});
    // Fields not named in the braces keep their values. Designated initialisers must follow the
    // declaration order of the struct.
    const MoneyAccount off = a.copyWith({.isActive = false});
    EXPECT_FALSE(off.isActive);
    EXPECT_EQ(off.name, "Bank");
    EXPECT_EQ(off.createdAt, a.createdAt);
    EXPECT_EQ(a.copyWith({.name = QString("Savings"), .openingAt = now}).openingAt, now);

    // An integer time counts milliseconds since the epoch, so 5000 is five seconds after it.
    const AccountMovement m = AccountMovement::fromMap({{"amount", 100}, {"at", qlonglong(5000)}});
    EXPECT_EQ(m.direction, "in");
    EXPECT_TRUE(m.isIn());
    EXPECT_EQ(m.source, "credit_book");
    EXPECT_EQ(m.at, DateTime::fromMillisecondsSinceEpoch(5000));
    EXPECT_EQ(AccountMovement::fromMap({}).at, kEpoch);
    EXPECT_FALSE(AccountMovement::fromMap({{"direction", "IN"}}).isIn());

    const FundTransfer t = FundTransfer::fromMap({{"at", QVariant::fromValue(now)}});
    EXPECT_EQ(t.type, "Transfer");
    EXPECT_EQ(t.at, now);
    EXPECT_EQ(FundTransfer::fromMap({{"at", "2025-01-01"}}).at, kEpoch);

    // List elements are turned into text one by one, while a bare string in place of the list
    // throws.
    EXPECT_EQ(MoneyAccount::fromMap({{"methods", QVariantList{"Cash", 5}}}).methods, QStringList({"Cash", "5"}));
    // Each map holds a single wrongly typed field, so its first key names the failing case. Text
    // is not parsed into numbers or booleans.
    const QVariantMap failing[] = {
        {{"methods", "Cash"}},
        {{"cardBrands", 3}},
        {{"isActive", "yes"}},
        {{"openingBalance", "10"}},
    };
    for (const QVariantMap &f : failing)
        EXPECT_THROW(MoneyAccount::fromMap(f), MapReadError) << f.firstKey().toStdString();
    EXPECT_THROW(AccountMovement::fromMap({{"amount", "10"}}), MapReadError);
    EXPECT_THROW(FundTransfer::fromMap({{"amount", QVariantList{}}}), MapReadError);
}

}  // namespace
