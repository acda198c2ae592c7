/*
 * Checks how a typed phone number becomes WhatsApp digits, how the chat link is encoded, and how
 * openWhatsApp joins the two and reports failures in a snack bar. `Recorder` stands in for the
 * system's link opener, so no browser is started and a refused link can be played.
 */
#include "features/whatsapp/whatsapp_link.h"
#include "features/whatsapp/whatsapp_phone.h"

#include "core/region/region_config.h"
#include "core/widgets/snack_bar.h"
#include "platform/external_links.h"
#include "support/test_support.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace features::whatsapp;
using testing_support::runTask;

// A leading 0 gives way to the dial code (0501234567 becomes 971501234567), and +91 or 0091 is
// reduced to 91. An empty result means that the input is not a usable number.
TEST(WhatsAppPhoneTest, NormalisesUnderEachRegion) {
    struct Case {
        const RegionConfig &region;
        const char *typed;
        const char *digits;
    } cases[] = {
        {RegionConfig::india(), "09812345678", "919812345678"},
        {RegionConfig::india(), "+91-9812345678", "919812345678"},
        {RegionConfig::india(), "0091 98123 45678", "919812345678"},
        {RegionConfig::india(), "98123 45678", "919812345678"},
        {RegionConfig::india(), "12345", ""},
        {RegionConfig::india(), "447911123456", "447911123456"},  // foreign, kept unchecked
        {RegionConfig::india(), "", ""},
        {RegionConfig::uae(), "0501234567", "971501234567"},
        {RegionConfig::uae(), "9812345678", ""},  // ten digits are no UAE mobile
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeWhatsAppPhone(QString::fromUtf8(c.typed), c.region), QString::fromUtf8(c.digits)) << c.typed;
}

// Space, &, % and the newline are escaped and characters outside ASCII become their UTF-8 bytes,
// so ₹ turns into three escapes. The marks ! ( ) ~ * ' _ . and - stay as they are.
TEST(WhatsAppLinkTest, TextIsEncodedAsAUriComponent) {
    EXPECT_EQ(
        whatsAppChatLink(QStringLiteral("https://wa.me"), QStringLiteral("919812345678"),
                         QStringLiteral("Hi & bye!\n(50%) ~a*b'c_d.e-f ₹5 🧾")),
        QStringLiteral(
            "https://wa.me/919812345678?text=Hi%20%26%20bye!%0A(50%25)%20~a*b'c_d.e-f%20%E2%82%B95%20%F0%9F%A7%BE"));
}

// Records the links instead of opening them, for the life of the test.
struct Recorder {
    QStringList opened;
    // What the opener reports back; false plays a system that could not open the link. The link is
    // recorded either way.
    bool answer = true;
    Recorder() {
        platform::setExternalLinkOpener([this](const QString &link) {
            opened << link;
            return answer;
        });
    }
    // The opener captures `this`, so it must be reset before the recorder is gone.
    ~Recorder() { platform::setExternalLinkOpener({}); }
};

TEST(WhatsAppLinkTest, OpensTheChatOrSaysWhyNot) {
    Recorder recorder;
    QWidget window;
    // Owned by its parent, the window. The messages of openWhatsApp are read from this host.
    auto *messenger = new SnackBarHost(&window);
    const RegionConfig *india = &RegionConfig::india();
    runTask(openWhatsApp(&window, QStringLiteral("+91 98123-45678"), QStringLiteral("Bill 7"), india));
    EXPECT_EQ(recorder.opened, QStringList{QStringLiteral("https://wa.me/919812345678?text=Bill%207")});
    EXPECT_FALSE(messenger->isShowing());

    // The number takes the dial code of the region it is handed, not of whatever settings are stored.
    runTask(openWhatsApp(&window, QStringLiteral("050 123 4567"), QStringLiteral("Hi"), &RegionConfig::uae()));
    EXPECT_EQ(recorder.opened.value(1), QStringLiteral("https://wa.me/971501234567?text=Hi"));

    runTask(openWhatsApp(&window, QStringLiteral("12345"), QStringLiteral("x"), india));
    // The count is still 2: an unusable number ends with a message before any link is tried.
    EXPECT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(messenger->bar()->textLabel()->text(), QStringLiteral("No valid phone number for this contact"));

    // Removes the previous message, so the text read below can only come from the next call.
    messenger->clear();
    recorder.answer = false;
    runTask(openWhatsApp(&window, QStringLiteral("9812345678"), QStringLiteral("x"), india));
    EXPECT_EQ(messenger->bar()->textLabel()->text(), QStringLiteral("Could not open WhatsApp"));
}

}  // namespace
