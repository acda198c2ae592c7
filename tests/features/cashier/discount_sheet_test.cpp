// The discount sheet's checks, amounts and preview, and the void PIN prompt's outcomes driven
// through the sheet on a real cart.
#include "features/cashier/order/cart_fixture.h"

#include "core/security/pin_hash.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/route.h"
#include "features/cashier/panel/discount_sheet.h"
#include "features/cashier/panel/discount_sheet_model.h"
#include "features/cashier/panel/object_names.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>

using namespace cart_testing;
using namespace testing_support;
namespace names = features::cashier::names;

namespace {

// The hash has three meanings in these tests: a value means a PIN is set, an empty string means
// the owner set none, and nullopt means this device does not know. The limit is 10 percent
// throughout.
RestaurantSettings settingsWith(std::optional<QString> hash, const QString &country = "IN") {
    RestaurantSettings s;
    s.country = country;
    s.maxDiscountPercent = 10;
    s.voidPinHash = std::move(hash);
    return s;
}

// Sets the kind and the text the way the sheet's controls would, with a fresh cart unless the test
// needs a channel or an existing discount.
DiscountSheetModel sheetFor(const RestaurantSettings &settings, double subtotal, const QString &kind,
                            const QString &value, const CurrentOrder &cart = CurrentOrder::fresh()) {
    DiscountSheetModel model(cart, settings, std::nullopt, subtotal);
    model.setKind(kind);
    model.setValueText(value);
    return model;
}

// Refusals come before the PIN question: 150 percent is over the limit too, yet it is refused and
// not sent to the prompt. A flat amount is judged as a share of the subtotal, so 101 of 1000 is
// 10.1 percent and needs the PIN, and 1180 of 1180 is 100 percent. Having no PIN set lifts the
// limit but not the refusals, as the last row shows.
TEST(DiscountSheetModel, ChecksAndWhenThePinIsNeeded) {
    using Check = DiscountSheetModel::Check;
    struct Case {
        std::optional<QString> hash;
        double subtotal;
        QString kind, value;
        Check check;
        QString error;
    } cases[] = {
        {"h", 1000, "percent", "10", Check::ok, ""},  // 10 is not above 10.001
        {"h", 1000, "percent", "10.5", Check::needsPin, ""},
        {"h", 1000, "flat", "100", Check::ok, ""},
        {"h", 1000, "flat", "101", Check::needsPin, ""},  // 10.1 percent
        {"h", 1000, "percent", "100", Check::needsPin, ""},
        {QString(""), 1000, "percent", "50", Check::ok, ""},           // no PIN set by the owner
        {std::nullopt, 1000, "percent", "10.5", Check::needsPin, ""},  // the hash lives in the cloud
        {"h", 1000, "percent", "0", Check::refused, "Enter a discount value"},
        {"h", 1000, "percent", "", Check::refused, "Enter a discount value"},
        {"h", 1000, "flat", ".", Check::refused, "Enter a discount value"},
        {"h", 1000, "percent", "150", Check::refused, "Percent can't exceed 100"},
        {"h", 1180, "flat", "1200", Check::refused, "Can't exceed the subtotal (₹1180)"},
        {"h", 1180, "flat", "1180", Check::needsPin, ""},
        {"", 1180.5, "flat", "1200", Check::refused, "Can't exceed the subtotal (₹1180.50)"},
    };
    for (const Case &c : cases) {
        DiscountSheetModel model = sheetFor(settingsWith(c.hash), c.subtotal, c.kind, c.value);
        // check() has to run before error(), since it leaves the message that error() returns.
        EXPECT_EQ(model.check(), c.check) << c.kind.toStdString() << " " << c.value.toStdString();
        EXPECT_EQ(model.error(), c.error) << c.value.toStdString();
    }
    DiscountSheetModel uae = sheetFor(settingsWith("h", "AE"), 100, "flat", "120");
    // Called only for the message it leaves behind. The result is not needed here.
    uae.check();
    EXPECT_EQ(uae.error(), "Can't exceed the subtotal (AED 100)");
    EXPECT_EQ(sheetFor(settingsWith("h"), 1000, "percent", "20").pinMessage(),
              "Discounts above 10% need the owner's Void PIN.");
}

TEST(DiscountSheetModel, AmountsFilterAndPreview) {
    // 12.5 percent of 999 is 124.875, which is rounded to two decimals as 124.88.
    EXPECT_DOUBLE_EQ(sheetFor(settingsWith("h"), 999, "percent", "12.5").discountFor(12.5), 124.88);
    EXPECT_DOUBLE_EQ(sheetFor(settingsWith("h"), 100, "flat", "150").discountFor(150), 100);  // clamped
    // Each result is the longest leading part that is still a number with one dot and two
    // decimals. The text is cut, not rounded, and stops at the first bad character, so "1.2.3"
    // gives "1.2" and not "1.23".
    for (auto [typed, kept] : std::vector<std::pair<QString, QString>>{
             {"12.345", "12.34"}, {"1.2.3", "1.2"}, {"abc", ""}, {"..5", "."}, {"007", "007"}, {"5a", "5"}})
        EXPECT_EQ(DiscountSheetModel::filterValue(typed), kept) << typed.toStdString();

    DiscountSheetModel model = sheetFor(settingsWith("h"), 1000, "percent", "10");
    // 1000 less 100 is 900, and 5 percent tax on that is 45, which makes 945. The tax is worked
    // out after the discount.
    EXPECT_EQ(model.preview(), "You give -₹100  ·  New total ₹945");
    model.setValueText("0");
    EXPECT_EQ(model.preview(), "");

    // The preview follows the cart channel's VAT mode, as TOTAL does.
    RestaurantSettings uae = settingsWith("", "AE");
    // Marks the partner channel's prices as already including VAT, so 105 stays 105 instead of
    // having tax added, and a discount of 5 leaves exactly 100.
    uae.channelVatMode = {"talabat:1"};
    CurrentOrder partner = CurrentOrder::fresh("Delivery");
    partner.channel = "talabat";
    DiscountSheetModel inclusive(partner, uae, std::nullopt, 105);
    EXPECT_DOUBLE_EQ(inclusive.totalAfter(0), 105);
    EXPECT_DOUBLE_EQ(inclusive.totalAfter(5), 100);
}

TEST(DiscountSheetModel, StartsFromTheCartAndQuickButtons) {
    // A cart that already has a discount fills the sheet with it, so reopening edits the existing
    // discount instead of starting blank.
    CurrentOrder cart = CurrentOrder::fresh();
    cart.discountType = "flat";
    cart.discountValue = 50;
    cart.discountReason = "Regular customer";
    DiscountSheetModel model(cart, settingsWith("h"), std::nullopt, 500);
    EXPECT_EQ(model.kind(), "flat");
    EXPECT_EQ(model.valueText(), "50");
    EXPECT_EQ(model.reason(), "Regular customer");
    EXPECT_TRUE(model.hadDiscount());
    // A quick button replaces both the kind and the value: the flat 50 becomes 15 percent, and
    // only the button for 15 is highlighted.
    model.pickPercent(15);
    EXPECT_EQ(model.kind(), "percent");
    EXPECT_EQ(model.valueText(), "15");
    EXPECT_TRUE(model.quickHighlighted(15));
    EXPECT_FALSE(model.quickHighlighted(10));
    // Reasons are cut to 40 characters, so the 50 given here lose the last ten.
    model.setReason(QString(50, QLatin1Char('x')));
    EXPECT_EQ(model.reason().size(), 40);

    DiscountSheetModel fresh(CurrentOrder::fresh(), settingsWith("h"), std::nullopt, 500);
    EXPECT_EQ(fresh.kind(), "percent");
    EXPECT_EQ(fresh.valueText(), "");
    EXPECT_FALSE(fresh.hadDiscount());
    cart.discountType = "percent";
    cart.discountValue = 12.5;
    // A whole value is shown without decimals, as the "50" above, while a fraction gets two, so
    // 12.5 reads "12.50".
    EXPECT_EQ(DiscountSheetModel(cart, settingsWith("h"), std::nullopt, 500).valueText(), "12.50");
}

// The sheet over a real cart, with the PIN check scripted.
class DiscountSheetFlow : public CartTest {
protected:
    // The prompt runs the test's `pinCheck`, or the real check while it is empty.
    DiscountSheetFlow()
        : CartTest({features::void_confirm::voidPinCheckProvider.overrideWith([this](state::Ref &) -> VoidPinCheck {
              // The check looks up pinCheck on each call, so a test can set it after the fixture
              // is built. The base class receives this lambda before pinCheck and window have been
              // constructed, so the check must not be called until construction is over.
              return [this](std::optional<QString> hash, QString pin) {
                  return pinCheck ? pinCheck(std::move(hash), std::move(pin))
                                  : VoidPin::verify(std::move(hash), std::move(pin));
              };
          })}) {
        window.resize(900, 700);
        // Child widgets report isVisible() only while their window is shown, and the tests below
        // rely on that.
        window.show();
        setMenu({menuItem("thali", "Thali", 1000)});
        // One thali at 1000 gives a subtotal of 1000, so a flat amount divided by ten is its
        // percentage.
        add(menuItem("thali", "Thali", 1000));
        // Edits a copy, because the provider's current settings object is shared. The copy has to
        // be saved before reload(), which makes the provider take up the stored limit and hash.
        auto settings = std::make_shared<RestaurantSettings>(*container.read(settingsProvider));
        settings->maxDiscountPercent = 10;
        settings->voidPinHash = PinHash::hashSalted("4321", 1000);
        run(SettingsRepository().saveSettings(settings));
        container.notifier(settingsProvider).reload();
    }
    // Closes the window and drains events in the destructor body, while window, pinCheck and the
    // base fixture still exist for any queued work that uses them.
    ~DiscountSheetFlow() override {
        window.close();
        drainEvents();
    }

    // Searches all descendants of the window by object name and type and returns null when there
    // is no match. type() and press() use the result unchecked, so the widget must already be on
    // screen.
    template <typename W>
    W *find(const QString &name) {
        return window.findChild<W *>(name);
    }
    // The subtotal is read once here, at opening, so a test has to fill the cart first.
    void open() {
        openDiscountSheet(&window, container, order().subtotal());
        drainEvents();
    }
    void type(const QString &field, const QString &text) {
        find<AppTextField>(field)->field()->setText(text);
        drainEvents();
    }
    void press(const QString &name) {
        find<QAbstractButton>(name)->click();
        drainEvents();
    }
    // A closed route can still be found as a child of the window, so being found is not enough and
    // isFinished() is asked as well.
    bool shown(const QString &name) {
        auto *route = find<Route>(name);
        return route && !route->isFinished();
    }

    QWidget window;
    VoidPinCheck pinCheck;
};

TEST_F(DiscountSheetFlow, OverTheLimitAppliesOnlyAfterThePin) {
    // Each confirm takes the next answer from the front, so the test may press confirm three times
    // and no more. pins records what was sent each time.
    std::vector<VoidPinState> answers = {VoidPinState::wrong, VoidPinState::unavailable, VoidPinState::ok};
    QStringList pins;
    pinCheck = [&](std::optional<QString>, QString pin) -> QCoro::Task<VoidPinState> {
        pins << pin;
        const VoidPinState answer = answers.front();
        answers.erase(answers.begin());
        co_return answer;
    };
    open();
    // 12.5 percent is over the limit of 10, so Apply opens the prompt and leaves the cart as it
    // was.
    type(names::kDiscountValue, "12.5");
    type(names::kDiscountReason, "  Friend  ");
    press(names::kDiscountApply);
    ASSERT_TRUE(shown(names::kVoidPinPrompt));
    EXPECT_FALSE(order().discountType.has_value());

    // A wrong PIN empties the field and keeps the prompt open for a new one.
    type(names::kVoidPinField, "1111");
    press(names::kVoidPinConfirm);
    EXPECT_EQ(find<QLabel>(names::kVoidPinError)->text(), "Wrong PIN");
    EXPECT_EQ(find<AppTextField>(names::kVoidPinField)->text(), "");
    EXPECT_TRUE(shown(names::kVoidPinPrompt));

    type(names::kVoidPinField, "4321");
    press(names::kVoidPinConfirm);
    EXPECT_EQ(find<QLabel>(names::kVoidPinError)->text(),
              "Could not check the Void PIN. Connect to the internet and try again, or ask the owner.");
    EXPECT_EQ(find<AppTextField>(names::kVoidPinField)->text(), "4321");  // kept for another try

    // Confirms again without typing. The third entry in pins shows that the text kept after the
    // failed check is what gets sent.
    press(names::kVoidPinConfirm);
    EXPECT_EQ(pins, QStringList({"1111", "4321", "4321"}));
    EXPECT_FALSE(shown(names::kVoidPinPrompt));
    EXPECT_FALSE(shown(names::kDiscountSheet));
    EXPECT_EQ(order().discountType, QString("percent"));
    EXPECT_DOUBLE_EQ(order().discountValue, 12.5);  // the entered value, not the amount
    // The blanks around the typed reason are trimmed before it reaches the cart.
    EXPECT_EQ(order().discountReason, QString("Friend"));
}

TEST_F(DiscountSheetFlow, CancelledPinLeavesTheSheetOpenAndTheCartAlone) {
    // This check would accept any PIN, so an unchanged cart can only come from cancelling.
    pinCheck = [](std::optional<QString>, QString) -> QCoro::Task<VoidPinState> { co_return VoidPinState::ok; };
    open();
    type(names::kDiscountValue, "20");
    press(names::kDiscountApply);
    ASSERT_TRUE(shown(names::kVoidPinPrompt));
    press(names::kVoidPinCancel);
    EXPECT_FALSE(shown(names::kVoidPinPrompt));
    EXPECT_TRUE(find<DiscountSheet>(names::kDiscountSheet)->isVisible());
    EXPECT_FALSE(order().discountType.has_value());
}

TEST_F(DiscountSheetFlow, AnAnswerAfterThePromptClosedIsIgnored) {
    // Holds the check in mid-flight so the prompt can be cancelled before the answer arrives.
    Gate gate;
    pinCheck = [&gate](std::optional<QString>, QString) -> QCoro::Task<VoidPinState> {
        co_await gate.wait();
        co_return VoidPinState::wrong;
    };
    open();
    type(names::kDiscountValue, "20");
    press(names::kDiscountApply);
    type(names::kVoidPinField, "9");
    press(names::kVoidPinConfirm);
    press(names::kVoidPinCancel);
    // The late answer comes back with no prompt left to show it. gate is a local variable the
    // waiting check refers to, so it has to be released and the events drained before the test
    // body ends.
    gate.release();
    drainEvents();
    EXPECT_FALSE(shown(names::kVoidPinPrompt));
    EXPECT_FALSE(order().discountType.has_value());
}

TEST_F(DiscountSheetFlow, WithinTheLimitAppliesAtOnceAndRemoveClears) {
    bool asked = false;
    pinCheck = [&asked](std::optional<QString>, QString) -> QCoro::Task<VoidPinState> {
        asked = true;
        co_return VoidPinState::ok;
    };
    open();
    // Exactly 10 percent is within the limit, so the PIN check is never called and asked stays
    // false.
    press(names::discountPercent(10));
    press(names::kDiscountApply);
    EXPECT_FALSE(asked);
    EXPECT_EQ(order().discountType, QString("percent"));
    EXPECT_FALSE(order().discountReason.has_value());  // a blank reason is none

    open();
    // The sheet opened a second time takes its value from the cart, which shows that the first
    // Apply was stored there.
    EXPECT_EQ(find<AppTextField>(names::kDiscountValue)->text(), "10");
    // Remove resets the type and the value together, so no amount is left behind without a kind.
    press(names::kDiscountRemove);
    EXPECT_FALSE(order().discountType.has_value());
    EXPECT_DOUBLE_EQ(order().discountValue, 0);
}

TEST_F(DiscountSheetFlow, RefusedValuesShowOneMessageAndTypingClearsIt) {
    open();
    press(names::kDiscountKindFlat);
    type(names::kDiscountValue, "1200");
    press(names::kDiscountApply);
    EXPECT_EQ(find<QLabel>(names::kDiscountError)->text(), "Can't exceed the subtotal (₹1000)");
    // Typing does two things: the text goes through the same filter as in the model test, so the
    // third decimal is cut, and the old message is hidden without another Apply.
    type(names::kDiscountValue, "12.345");
    EXPECT_EQ(find<AppTextField>(names::kDiscountValue)->text(), "12.34");
    EXPECT_TRUE(find<QLabel>(names::kDiscountError)->isHidden());
    EXPECT_TRUE(shown(names::kDiscountSheet) || find<DiscountSheet>(names::kDiscountSheet)->isVisible());
}

TEST_F(DiscountSheetFlow, OfflineWithoutALocalHashThePromptSaysItCannotCheck) {
    // The real check: no hash on the device and no cloud function reachable.
    pinCheck = {};
    auto settings = std::make_shared<RestaurantSettings>(*container.read(settingsProvider));
    // With nullopt the device cannot tell whether a PIN exists, so 30 percent still leads to the
    // prompt, and the real check has no local hash to compare with.
    settings->voidPinHash = std::nullopt;
    run(SettingsRepository().saveSettings(settings));
    container.notifier(settingsProvider).reload();
    open();
    type(names::kDiscountValue, "30");
    press(names::kDiscountApply);
    type(names::kVoidPinField, "4321");
    press(names::kVoidPinConfirm);
    // press() only drains events. The real check is asynchronous, so settle() gives it time to
    // fail before the message is read.
    settle();
    EXPECT_EQ(find<QLabel>(names::kVoidPinError)->text(),
              "Could not check the Void PIN. Connect to the internet and try again, or ask the owner.");
    // A check that could not be made does not count as approval, so the discount stays off the
    // cart.
    EXPECT_FALSE(order().discountType.has_value());
}

}  // namespace
