/*
 * Checks the page that shows a customer ordering link as a QR sticker and lets staff copy, print,
 * save or share it. The model tests pin down how links, names and messages are built. The page
 * tests replace the scope and the clipboard through providers, and the gallery and the share sheet
 * through global hooks that are put back afterwards. The saved picture is also read by a real QR
 * decoder and compared with the link on the page.
 */
#include "features/settings/ordering_qr_model.h"
#include "features/settings/ordering_qr_ports.h"
#include "features/settings/ordering_qr_screen.h"
#include "models/ordering_host.h"
#include "models/staff.h"
#include "page_fixture.h"
#include "platform/gallery.h"
#include "support/recording_share_sheet.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace features::settings;

TEST(OrderingQrModel, OneLinkHelperForEveryCustomerLink) {
    const QString base = "https://" + ordering_host::host() + "/o/u1";
    EXPECT_EQ(ordering_host::customerLink("u1", "/delivery", std::nullopt), base + "/delivery");
    // A blank branch counts as no branch, so the link carries no b parameter. A real branch name
    // is percent-encoded, as the space in the next case shows.
    EXPECT_EQ(ordering_host::customerLink("u1", "/parcel", QString("  ")), base + "/parcel");
    EXPECT_EQ(ordering_host::customerLink("u1", "/parcel", QString("Main Branch")), base + "/parcel?b=Main%20Branch");
    RestaurantTable table;
    table.number = 7;
    // A table's link uses the same base and branch parameter, with the table number as its path.
    EXPECT_EQ(table.customerUrl("u1", QString("b2")), base + "/t/7?b=b2");
    // A blank name falls back to a general word, since the sticker always needs a title.
    EXPECT_EQ(stickerName("  "), "Restaurant");
    EXPECT_EQ(stickerName(" Spice "), "Spice");
}

class OrderingQrTest : public settings_test::PageFixture {
protected:
    // The scope holds the restaurant id and the optional branch that go into the link. Copied text
    // lands in copied_, so the tests leave the system clipboard alone.
    void open(const OrderingQrKind &kind, OrderingScope scope,
              RestaurantSettings record = {.restaurantName = "Spice"}) {
        start(std::move(record),
              {orderingScopeProvider.overrideWithValue(std::function<OrderingScope()>([scope] { return scope; })),
               clipboardTextProvider.overrideWithValue(
                   std::function<void(QString)>([this](QString text) { copied_ << text; }))});
        show(new OrderingQrScreen(kind, *container_));
    }
    QStringList copied_;
};

TEST_F(OrderingQrTest, LinkCopiesAndPrintWithoutAPrinterOnlyHints) {
    // The space in the branch checks the encoding on the page itself, and the blank restaurant
    // name checks the sticker's fallback title.
    open(deliveryQrKind(), {"u1", QString("b 2")}, {.restaurantName = " "});
    const QString link = "https://" + ordering_host::host() + "/o/u1/delivery?b=b%202";
    EXPECT_EQ(find<QLabel>("deliveryQr.link")->text(), link);
    click("deliveryQr.copy");
    EXPECT_EQ(copied_, QStringList({link}));
    EXPECT_EQ(snackText(), "Link copied");
    snacks().clear();
    EXPECT_EQ(find<QPushButton>("deliveryQr.print")->text(), "PRINT (no printer)");
    click("deliveryQr.print");
    EXPECT_EQ(snackText(), "Connect a printer first (Settings → Printer or Kitchen → Printer icon).");
    // The sticker's name for a blank restaurant name.
    bool restaurant = false;
    // The sticker draws its title in capitals, so the fallback "Restaurant" is looked for as
    // "RESTAURANT".
    for (QLabel *label : find("deliveryQr.sticker")->findChildren<QLabel *>())
        restaurant |= label->text() == "RESTAURANT";
    EXPECT_TRUE(restaurant);
}

TEST_F(OrderingQrTest, SaveStoresTheStickerPictureUnderTheScreensName) {
    open(deliveryQrKind(), {"u1", std::nullopt});
    QString name;
    QByteArray png;
    bool access = true;
    platform::GallerySave answer = platform::GallerySave::Ok;
    // The hooks capture access and answer by reference, so changing those variables later changes
    // the outcome of the next save without a new gallery.
    platform::setGallery({[&] { return access; }, [&](const QString &n, const QByteArray &bytes) {
                              name = n;
                              png = bytes;
                              return answer;
                          }});
    click("deliveryQr.save");
    EXPECT_EQ(name, "delivery_qr");
    EXPECT_EQ(snackText(), "Delivery QR saved to gallery");
    const QImage picture = QImage::fromData(png, "PNG");
    EXPECT_EQ(picture.width(), 1200);
    QTemporaryDir dir;
    ASSERT_TRUE(picture.save(dir.filePath("sticker.png")));
    QProcess zbar;
    // Requires the zbarimg program on the machine. With --raw it prints just the decoded text, and
    // the line break at its end is trimmed before the comparison.
    zbar.start("zbarimg", {"--quiet", "--raw", dir.filePath("sticker.png")});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), find<QLabel>("deliveryQr.link")->text());

    snacks().clear();
    answer = platform::GallerySave::NoSpace;
    click("deliveryQr.save");
    EXPECT_EQ(snackText(), "Could not save: Not enough space for storage.");
    snacks().clear();
    // The answer is still NoSpace here, yet the permission message shows, so permission is checked
    // before the save is tried.
    access = false;
    click("deliveryQr.save");
    EXPECT_EQ(snackText(), "Gallery permission needed.");
    // The hooks refer to local variables of this test, so they must not stay installed after it
    // returns.
    platform::setGallery({});
}

TEST_F(OrderingQrTest, ShareSendsThePictureWithTheMessage) {
    // The address has spaces around it and the phone is empty: the message must show the first
    // trimmed and leave out the second.
    open(deliveryQrKind(), {"u1", std::nullopt},
         {.restaurantName = "Spice", .address = " 12 MG Road ", .phone = ""});
    auto recorder = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(recorder);
    click("deliveryQr.share");
    // The hook is reset before the checks, so a failed assertion cannot leave the recorder in
    // place for later tests.
    platform::setShareSheet(nullptr);
    ASSERT_EQ(recorder->shared.size(), 1u);
    const auto &shared = recorder->shared[0];
    EXPECT_TRUE(shared.path.endsWith("/delivery_qr.png"));
    // The picture is a file at the given path, which must still exist after the click has
    // returned.
    EXPECT_EQ(QImage(shared.path).width(), 1200);
    const QString link = find<QLabel>("deliveryQr.link")->text();
    EXPECT_EQ(shared.text, "🛵 Spice — Home Delivery\n\nOrder online & track live: " + link +
                               "\n\n📍 12 MG Road\n\nHow to order:\n1. Scan the QR or tap the link\n"
                               "2. Add your items & enter your name\n3. Share your location / address\n"
                               "4. Place the order — pay on delivery\nTrack your order live until it reaches you!");
    EXPECT_EQ(shared.subject, "Spice — Home Delivery");
    EXPECT_EQ(find("parcelQr.share"), nullptr);
}

TEST(OrderingQrModel, ShareMessageWithoutAddressOrPhoneKeepsTwoEmptyLines) {
    // With both contact lines missing, the link is followed by three line breaks, which makes the
    // two empty lines.
    EXPECT_TRUE(deliveryShareMessage("A", "L", " ", "").contains("track live: L\n\n\nHow to order:"));
}

TEST_F(OrderingQrTest, WithoutARestaurantOnlyTheMessageShows) {
    // An empty restaurant id gives no valid link, so the page leaves out the sticker and the print
    // button altogether.
    open(parcelQrKind(), {QString(), std::nullopt});
    EXPECT_EQ(find<QLabel>("parcelQr.noRestaurant")->text(),
              "Could not resolve your restaurant. Please sign in again.");
    EXPECT_EQ(find("parcelQr.print"), nullptr);
    EXPECT_EQ(find("parcelQr.sticker"), nullptr);
}

}  // namespace
