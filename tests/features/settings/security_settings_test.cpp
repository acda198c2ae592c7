/*
 * Checks the void PIN and the discount limit, first as plain functions on text and settings, then
 * through the security screen. A PIN travels from the dialog to the stored record only as a hash,
 * and the screen derives its state label, buttons and the discount field from whether that hash is
 * set. The discount field can be edited only while a PIN is set, so the discount tests start from
 * a record that already has a hash. Events are drained after most actions so that stored() is read
 * after the change has been saved.
 */
#include "core/security/pin_hash.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/security_model.h"
#include "features/settings/security_settings_screen.h"
#include "page_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace features::settings;

// The filter keeps up to three digits, a point and one decimal, and stops at the first character
// that does not fit: "1234" becomes "123", "12.55" becomes "12.5" and "4a5" becomes "4". A lone
// "." may stay in the field but gives no value.
TEST(SecurityModel, DiscountFieldKeepsItsLeadingNumberAndReadsIt) {
    struct Case {
        const char *typed, *kept;
        std::optional<double> value;
    } cases[] = {
        {"12.55", "12.5", 12.5}, {"1234", "123", 123}, {"150", "150", 150}, {"7.5", "7.5", 7.5},
        {"", "", std::nullopt},  {".", ".", std::nullopt}, {"abc", "", std::nullopt}, {"4a5", "4", 4},
        {".5", ".5", 0.5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(filterDiscountText(c.typed), c.kept) << c.typed;
        EXPECT_EQ(discountFromText(c.kept), c.value) << c.typed;
    }
    // A whole number is shown without decimals, so 10 does not turn into "10.0".
    EXPECT_EQ(discountFieldText(10), "10");
    EXPECT_EQ(discountFieldText(7.5), "7.5");
}

TEST(SecurityModel, PinEntriesNeedFourDigitsAndToMatch) {
    EXPECT_EQ(pinEntryError("123", "123"), "PIN must be at least 4 digits");
    EXPECT_EQ(pinEntryError("1234", "1235"), "PINs do not match");
    EXPECT_EQ(pinEntryError("1234", "1234"), std::nullopt);
    // A missing hash and an empty one both mean that no PIN is set; only a hash with content
    // counts.
    RestaurantSettings s;
    EXPECT_FALSE(voidPinIsSet(s));
    s.voidPinHash = QString();
    EXPECT_FALSE(voidPinIsSet(s));
    s.voidPinHash = PinHash::hashLegacy("1234");
    EXPECT_TRUE(voidPinIsSet(s));
}

class SecurityScreenTest : public settings_test::PageFixture {
protected:
    // A refused entry leaves the dialog open, so this can be called again without reopening it.
    void typePins(const QString &pin, const QString &confirmation) {
        find<AppTextField>("voidPinDialog.pin")->setText(pin);
        find<AppTextField>("voidPinDialog.confirm")->setText(confirmation);
        click("voidPinDialog.save");
    }
    QString stateText() { return find<QLabel>("security.state")->text(); }
};

TEST_F(SecurityScreenTest, SetsChangesAndRemovesTheVoidPinWithoutShowingIt) {
    start();
    show(new SecuritySettingsScreen(*container_));
    EXPECT_EQ(stateText(), "NOT SET");
    EXPECT_FALSE(find<AppTextField>("security.maxDiscount")->isEnabled());
    EXPECT_FALSE(find("security.removePin")->isVisible());

    click("security.setPin");
    ASSERT_EQ(overlays(), 1);
    typePins("123", "123");
    EXPECT_EQ(find<QLabel>("voidPinDialog.error")->text(), "PIN must be at least 4 digits");
    typePins("1234", "4321");
    EXPECT_EQ(find<QLabel>("voidPinDialog.error")->text(), "PINs do not match");
    // Blanks around the PIN are removed before the two entries are compared and hashed, so " 2468
    // " matches "2468" and verifies without them.
    typePins(" 2468 ", "2468");
    testing_support::drainEvents();
    EXPECT_EQ(overlays(), 0);
    // Stops here when nothing was saved, because the lines below dereference the stored hash.
    ASSERT_TRUE(stored() && stored()->voidPinHash);
    EXPECT_TRUE(PinHash::verify("2468", *stored()->voidPinHash));
    EXPECT_FALSE(stored()->voidPinHash->contains("2468"));
    EXPECT_TRUE(snackText().endsWith("Void PIN saved"));
    EXPECT_EQ(stateText(), "SET");
    EXPECT_EQ(find<QAbstractButton>("security.setPin")->text(), "Change PIN");
    EXPECT_TRUE(find<AppTextField>("security.maxDiscount")->isEnabled());

    click("security.removePin");
    click("confirmDialog.cancel");  // "Keep"
    testing_support::drainEvents();
    EXPECT_TRUE(voidPinIsSet(*stored()));
    click("security.removePin");
    click("confirmDialog.confirm");
    testing_support::drainEvents();
    ASSERT_TRUE(stored()->voidPinHash.has_value());
    EXPECT_EQ(*stored()->voidPinHash, "");  // removed, not unknown
    EXPECT_TRUE(snackText().endsWith("Void PIN removed"));
    EXPECT_EQ(stateText(), "NOT SET");
}

TEST_F(SecurityScreenTest, CancellingThePinDialogStoresNothing) {
    start();
    show(new SecuritySettingsScreen(*container_));
    click("security.setPin");
    // Saves a PIN first so that the cancelled dialog has something to leave alone: the hash must
    // still verify against "5555" at the end.
    typePins("5555", "5555");
    click("security.setPin");
    click("voidPinDialog.cancel");
    testing_support::drainEvents();
    EXPECT_EQ(overlays(), 0);
    EXPECT_TRUE(PinHash::verify("5555", *stored()->voidPinHash));
}

TEST_F(SecurityScreenTest, DiscountStoresTheClampedValueAndKeepsTheTypedText) {
    start(RestaurantSettings{.voidPinHash = PinHash::hashLegacy("1234"), .maxDiscountPercent = 7.5});
    show(new SecuritySettingsScreen(*container_));
    QLineEdit *field = find<AppTextField>("security.maxDiscount")->field();
    EXPECT_EQ(field->text(), "7.5");
    field->selectAll();
    // The keys arrive one by one, so the field passes through "1" and "15" before "150". The
    // stored value is capped at 100 while the text stays as typed; rewriting it would disturb the
    // typing.
    QTest::keyClicks(field, "150");
    testing_support::drainEvents();
    EXPECT_EQ(field->text(), "150");
    EXPECT_EQ(stored()->maxDiscountPercent, 100);
    field->selectAll();
    QTest::keyClicks(field, "12.55");
    testing_support::drainEvents();
    EXPECT_EQ(field->text(), "12.5");
    EXPECT_EQ(stored()->maxDiscountPercent, 12.5);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    testing_support::drainEvents();
    EXPECT_EQ(stored()->maxDiscountPercent, 12.5);  // an empty field stores nothing
}

TEST_F(SecurityScreenTest, TheLimitFollowsAnotherDeviceUnlessItIsBeingTyped) {
    start(RestaurantSettings{.voidPinHash = PinHash::hashLegacy("1234"), .maxDiscountPercent = 10});
    show(new SecuritySettingsScreen(*container_));
    QLineEdit *field = find<AppTextField>("security.maxDiscount")->field();
    // The field shows 10, just as stored, so nothing typed is pending and the incoming 25 may
    // replace it.
    arrives([](RestaurantSettings &s) { s.maxDiscountPercent = 25; });
    EXPECT_EQ(field->text(), "25");

    field->selectAll();
    QTest::keyClicks(field, "15");
    testing_support::drainEvents();
    EXPECT_EQ(stored()->maxDiscountPercent, 15);
    arrives([](RestaurantSettings &s) { s.maxDiscountPercent = 30; });
    EXPECT_EQ(field->text(), "30") << "a stored value typed here counts as shown";

    // Typed but not stored (the field emptied): kept.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    testing_support::drainEvents();
    // The emptied field no longer matches the stored 30, so it counts as being edited. The
    // incoming 40 reaches the record but does not overwrite the empty text.
    arrives([](RestaurantSettings &s) { s.maxDiscountPercent = 40; });
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(stored()->maxDiscountPercent, 40);

    // Removing the PIN on another device must lock the limit here too, without reopening the
    // screen.
    arrives([](RestaurantSettings &s) { s.voidPinHash = QString(); });
    EXPECT_EQ(find<QLabel>("security.state")->text(), "NOT SET");
    EXPECT_FALSE(find<AppTextField>("security.maxDiscount")->isEnabled());
}

}  // namespace
