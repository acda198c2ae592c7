/*
 * Checks the dialog that asks for a customer's number before a bill is sent over WhatsApp, first
 * its region-dependent texts and then the dialog itself, driven by simulated keys and clicks.
 * `BillDialogWorld` opens the dialog in its constructor and replaces the link opener and the phone
 * saver with recorders. A send therefore shows up in `opened`, `saved` and `answer`, and a cancel
 * in `answer` alone.
 */
#include "features/whatsapp/whatsapp_bill_dialog.h"
#include "features/whatsapp/object_names.h"
#include "features/whatsapp/whatsapp_bill_model.h"
#include "features/whatsapp/whatsapp_providers.h"

#include "core/region/region_config.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "platform/external_links.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::whatsapp;
namespace names = features::whatsapp::object_names;

// The total of 149.5 has a fraction on purpose of the prompt check, which shows it in whole units
// as 150.
Bill bill() {
    Bill b;
    b.id = QStringLiteral("bill-7");
    b.billNumber = QStringLiteral("W-0007");
    b.dateTime = DateTime::local(2024, 3, 5, 19, 45);
    b.orderType = QStringLiteral("Delivery");
    b.subtotal = 149.5;
    b.total = 149.5;
    b.paymentMethod = QStringLiteral("Cash");
    return b;
}

TEST(WhatsAppBillModelTest, TextsFollowTheRegion) {
    const WhatsAppBillTexts india = whatsAppBillTexts(bill(), RegionConfig::india());
    EXPECT_EQ(india.prompt, QStringLiteral("Bill W-0007 · ₹150 — customer number:"));
    EXPECT_EQ(india.prefix, QStringLiteral("+91 "));
    EXPECT_EQ(india.hint, QStringLiteral("10-digit mobile number"));
    EXPECT_EQ(india.invalid, QStringLiteral("Enter a valid 10-digit number"));
    const WhatsAppBillTexts uae = whatsAppBillTexts(bill(), RegionConfig::uae());
    EXPECT_EQ(uae.prompt, QStringLiteral("Bill W-0007 · AED 150 — customer number:"));
    EXPECT_EQ(uae.prefix, QStringLiteral("+971 "));
    EXPECT_EQ(uae.invalid, QStringLiteral("Enter a valid 9-digit number"));
}

// The prompt's total in whole units, grouped the region's way, the minus before the symbol.
TEST(WhatsAppBillModelTest, PromptTotalInTheRegionsWholeMoney) {
    struct Case {
        const RegionConfig &region;
        double total;
        const char *prompt;
    };
    // The rows cover rounding down (186071.4 to 1,86,071), rounding a half up (186071.5 to
    // 186,072), a negative total and an amount that rounds to 0. The first two also show the
    // grouping: India groups by two digits above the thousands, the UAE by three.
    const Case cases[] = {
        {RegionConfig::india(), 186071.4, "Bill W-0007 · ₹1,86,071 — customer number:"},
        {RegionConfig::uae(), 186071.5, "Bill W-0007 · AED 186,072 — customer number:"},
        {RegionConfig::india(), -640, "Bill W-0007 · -₹640 — customer number:"},
        {RegionConfig::uae(), 0.25, "Bill W-0007 · AED 0 — customer number:"},
    };
    for (const Case &c : cases) {
        Bill b = bill();
        b.total = c.total;
        EXPECT_EQ(whatsAppBillTexts(b, c.region).prompt, QString::fromUtf8(c.prompt)) << c.total;
    }
}

struct BillDialogWorld {
    QWidget window;
    QStringList opened;
    std::vector<Bill> saved;
    std::unique_ptr<state::ProviderContainer> container;
    // Two levels of optional keep three states apart: the outer one is empty while the dialog is
    // open, the inner one is empty after a cancel, and both are filled after a send.
    std::optional<std::optional<QString>> answer;

    BillDialogWorld() {
        window.resize(1366, 768);
        window.show();
        // The opener is global and captures `this`, so the destructor has to reset it; otherwise a
        // later test could call into a world that no longer exists.
        platform::setExternalLinkOpener([this](const QString &link) {
            opened << link;
            return true;
        });
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            billPhoneSaverProvider.overrideWithValue(BillPhoneSaver([this](const Bill &b) { saved.push_back(b); }))});
        RestaurantSettings settings;
        settings.restaurantName = QStringLiteral("Spice Hut");
        // The coroutine stays suspended until the dialog closes, long after the constructor has
        // returned. It takes the world as a parameter, not a capture, and the world must stay at
        // the same address until then.
        [](BillDialogWorld *w, QCoro::Task<std::optional<QString>> task) -> QCoro::Task<> {
            w->answer.emplace(co_await std::move(task));
        }(this, showWhatsAppBillDialog(&window, bill(), settings, *container));
    }
    ~BillDialogWorld() { platform::setExternalLinkOpener({}); }
    // Finds whatever overlay is on top at the time of the call, so this and the lookups built on
    // it are meant for an open dialog.
    QWidget *dialog() { return window.findChild<OverlayHost *>()->top(); }
    QLineEdit *phone() { return dialog()->findChild<AppTextField *>(names::billPhone)->field(); }
    QLabel *error() { return dialog()->findChild<QLabel *>(names::billError); }
    void press(const QString &name) {
        dialog()->findChild<AppButton *>(name)->click();
        // Lets the coroutine that awaits the dialog resume and store `answer` before the test
        // reads it.
        testing_support::drainEvents();
    }
};

TEST(WhatsAppBillDialogTest, SendStoresThePhoneAndOpensTheChat) {
    BillDialogWorld world;
    EXPECT_EQ(world.dialog()->findChild<QLabel *>(names::billPrompt)->text(),
              QStringLiteral("Bill W-0007 · ₹150 — customer number:"));
    QTest::keyClicks(world.phone(), QStringLiteral("12345"));
    world.press(names::billSend);
    EXPECT_TRUE(world.error()->isVisible());
    EXPECT_EQ(world.error()->text(), QStringLiteral("Enter a valid 10-digit number"));
    // An invalid number keeps the dialog open, so nothing has been answered yet.
    EXPECT_FALSE(world.answer);
    QTest::keyClicks(world.phone(), QStringLiteral("a"));  // refused, and typing clears the message
    world.phone()->clear();
    QTest::keyClicks(world.phone(), QStringLiteral("98123456789012"));
    EXPECT_EQ(world.phone()->text(), QStringLiteral("981234567890"));  // at most 12 digits
    EXPECT_FALSE(world.error()->isVisible());
    world.phone()->clear();
    QTest::keyClicks(world.phone(), QStringLiteral("9812345678"));
    world.press(names::billSend);
    ASSERT_TRUE(world.answer);
    // The answer and the saved bill carry the ten digits as typed. Only the link adds the country
    // code, giving 919812345678.
    EXPECT_EQ(**world.answer, QStringLiteral("9812345678"));
    ASSERT_EQ(world.saved.size(), 1u);
    EXPECT_EQ(world.saved[0].customerPhone, QStringLiteral("9812345678"));
    ASSERT_EQ(world.opened.size(), 1);
    EXPECT_TRUE(world.opened[0].startsWith(
        QStringLiteral("https://wa.me/919812345678?text=%F0%9F%A7%BE%20Spice%20Hut%0ABill%3A%20W-0007")))
        << world.opened[0].toStdString();
}

TEST(WhatsAppBillDialogTest, CancelChangesNothing) {
    BillDialogWorld world;
    // The number is valid, so the empty results below come from the cancel and not from a failed
    // check.
    QTest::keyClicks(world.phone(), QStringLiteral("9812345678"));
    world.press(names::billCancel);
    ASSERT_TRUE(world.answer);
    EXPECT_FALSE(*world.answer);
    EXPECT_TRUE(world.saved.empty());
    EXPECT_TRUE(world.opened.isEmpty());
}

}  // namespace
