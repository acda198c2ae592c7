/*
 * Checks the maker's side of the store: what can be done with an order, the lines on its card, the
 * product form's draft and price checks, saving a product, shrinking its photos and the country
 * that orders by chat. The plain functions are called on small tables of cases. Saving runs
 * against FakeShop, whose callbacks record each call in the fake itself, so the fake has to
 * outlive the task that runTask drives. A save uploads the new photos, then writes the product,
 * then refreshes, and a failure stops the steps after it.
 */
#include "core/utils/result.h"
#include "features/store/founder_orders_model.h"
#include "features/store/printer_store_entry.h"
#include "features/store/product_form_model.h"
#include "features/store/product_photos.h"
#include "features/store/store_providers.h"

#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace features::store;
using testing_support::runTask;

namespace {

// A missing or unknown status is treated like "pending" and allows only a cancel, while
// "delivered" and "cancelled" are final and allow nothing.
TEST(FounderOrders, ActionsFollowTheStatus) {
    using A = OrderAction;
    struct Case {
        QVariant status;
        std::vector<A> actions;
    };
    const std::vector<Case> cases{
        {"paid", {A::Ship, A::Cancel}},    {"shipped", {A::Deliver, A::Cancel}}, {"pending", {A::Cancel}},
        {QVariant(), {A::Cancel}},         {"on hold", {A::Cancel}},             {"delivered", {}},
        {"cancelled", {}},
    };
    for (const Case &c : cases) {
        PrinterOrder order{{"id", "o1"}};
        // An invalid QVariant stands for an order without the status key, so the key is left out
        // rather than stored as null.
        if (c.status.isValid()) order.insert("status", c.status);
        EXPECT_EQ(orderActions(order), c.actions) << c.status.toString().toStdString();
    }
}

TEST(FounderOrders, TrackingAndCardLines) {
    EXPECT_EQ(trackingToSend("  DTDC 123 "), std::optional<QString>("DTDC 123"));
    EXPECT_EQ(trackingToSend("   "), std::nullopt) << "an empty field leaves the earlier number alone";

    // The lines keep a fixed order of name, address, tracking. Four fields go in and one is empty,
    // so three come out, and the size is asserted first because the indexing below depends on it.
    const auto lines = founderOrderLines(
        {{"customerName", "Asha"}, {"customerPhone", ""}, {"deliveryAddress", "12 Road"}, {"tracking", "T9"}});
    ASSERT_EQ(lines.size(), 3u) << "no phone row for an empty phone";
    EXPECT_EQ(lines[0].text, "Asha");
    EXPECT_EQ(lines[1].text, "12 Road");
    EXPECT_EQ(lines[2].text, "Tracking: T9");
    EXPECT_TRUE(founderOrderLines({{"customerName", "Asha"}}).size() == 1) << "no tracking row without one";
}

TEST(ProductForm, FilledFromAProduct) {
    // The images list is present but empty here, so the picture has to come from imageUrl. The
    // price 1499.5 is rounded to 1500 for the field.
    const ProductDraft edit = draftOf(ShopProduct{{"id", "p1"},
                                                  {"name", "RP3160"},
                                                  {"price", 1499.5},
                                                  {"description", "80 mm"},
                                                  {"images", QStringList{}},
                                                  {"imageUrl", "https://f/x.jpg"},
                                                  {"active", false}});
    EXPECT_EQ(edit.id, "p1");
    EXPECT_EQ(edit.price, "1500") << "the price field holds whole rupees";
    EXPECT_FALSE(edit.active);
    EXPECT_EQ(edit.keptPictures, QStringList{"https://f/x.jpg"}) << "imageUrl when images has none";
    EXPECT_TRUE(draftOf(ShopProduct{{"id", "p2"}}).active) << "only an explicit false hides";
    EXPECT_EQ(draftOf(ShopProduct{{"id", "p2"}}).price, "0");
    // No product means the form for a new one. Its empty id is what later makes saveProduct create
    // an id.
    const ProductDraft fresh = draftOf(std::nullopt);
    EXPECT_TRUE(fresh.id.isEmpty());
    EXPECT_TRUE(fresh.active);
    EXPECT_TRUE(fresh.keptPictures.isEmpty());
}

TEST(ProductForm, NameAndPriceChecks) {
    struct Case {
        QString name;
        QString price;
        bool ok;
    };
    const std::vector<Case> cases{
        {"RP3160", "0", true},     {"RP3160", " 1499.50 ", true}, {"RP3160", "-1", false},
        {"RP3160", "12a", false},  {"RP3160", "", false},         {"RP3160", "inf", false},
        {"RP3160", "nan", false},  {"   ", "10", false},          {"RP3160", "1,499", false},
    };
    for (const Case &c : cases) {
        ProductDraft d;
        d.name = c.name;
        d.price = c.price;
        EXPECT_EQ(!draftError(d).has_value(), c.ok) << c.name.toStdString() << " / " << c.price.toStdString();
        // One message covers both fields, so the text doesn't tell whether the name or the price
        // was refused.
        if (!c.ok) EXPECT_EQ(draftError(d), std::optional<QString>("Enter a name and a valid price"));
    }
    EXPECT_EQ(parsedPrice(" 1499.50 "), std::optional<double>(1499.5));
}

TEST(ProductForm, PriceLineOfTheMakersList) {
    EXPECT_EQ(founderPriceLine({{"price", 2499.5}}), "₹2,500");
    EXPECT_EQ(founderPriceLine({{"price", 100}, {"active", false}}), "₹100  · hidden");
    EXPECT_EQ(founderPriceLine({{"price", 100}, {"active", true}}), "₹100");
    // The value here is text, not a bool. QVariant::toBool turns the text "false" into false, so
    // the function has to look at the type as well or this product would be hidden.
    EXPECT_FALSE(isHiddenProduct({{"active", "false"}})) << "only a real false hides";
}

// The maker's server as the form sees it.
struct FakeShop {
    QStringList uploads;  // "<name>|<file>"
    std::vector<QVariantMap> writes;
    // Without a value the write finishes but confirms nothing, which saveProduct reports as a
    // failed save.
    std::optional<QString> writeAnswer = QStringLiteral("saved");
    // The upload of the file with this name throws instead of answering.
    QString failUploadOf;
    int refreshes = 0;

    // The closures hold a raw pointer to this fake, so a gateway must not be used after its
    // FakeShop is gone. Only the two calls that saving needs are filled in.
    std::shared_ptr<const ShopGateway> gateway() {
        auto g = std::make_shared<ShopGateway>();
        g->uploadProductImage = [this](QString name, QString file) -> QCoro::Task<std::optional<QString>> {
            // The throw comes before the upload is recorded, so a failed file never appears in
            // uploads. "gone.jpg" is different: it is recorded and then answers without a link.
            if (file == failUploadOf) throw std::runtime_error("storage/unauthorized");
            uploads << name + "|" + file;
            if (file == "gone.jpg") co_return std::nullopt;
            co_return "https://files/" + name + ".jpg";
        };
        g->setProduct = [this](bool active, QString description, QString id, QStringList images, QString name,
                               double price) -> QCoro::Task<std::optional<QString>> {
            writes.push_back({{"active", active},
                              {"description", description},
                              {"id", id},
                              {"images", images},
                              {"name", name},
                              {"price", price}});
            co_return writeAnswer;
        };
        return g;
    }
    std::function<QCoro::Task<>()> refresh() {
        return [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
    }
};

// Name, price and description are padded with spaces so that the tests can see them trimmed on the
// way to the server. Leaving out the id makes it a new product.
ProductDraft draft(QStringList kept, QStringList picked, QString id = {}) {
    ProductDraft d;
    d.id = id;
    d.name = "  RP3160 ";
    d.price = " 1499.5 ";
    d.description = " 80 mm ";
    d.keptPictures = kept;
    d.newPictures = picked;
    return d;
}

TEST(ProductSave, UploadsNewPhotosThenWritesThenRefreshes) {
    FakeShop shop;
    // One kept link and three picked files go in. "gone.jpg" yields no link, so the product is
    // written with 1 + 2 = 3 pictures, although the fake records three upload calls.
    const utils::Result<QString> outcome = runTask(
        saveProduct(shop.gateway(), draft({"https://files/old.jpg"}, {"a.jpg", "gone.jpg", "b.jpg"}), shop.refresh()));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.value(), "RP3160 saved ✓");
    ASSERT_EQ(shop.writes.size(), 1u);
    const QVariantMap &w = shop.writes[0];
    const QString id = w.value("id").toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-").match(id).hasMatch()) << "a new UUID v4";
    ASSERT_EQ(shop.uploads.size(), 3);
    // The upload name is the product id, an underscore and a 36-character id of the photo's own.
    // The bar is escaped because it would otherwise mean "or" in the pattern.
    const QRegularExpression named("^" + QRegularExpression::escape(id) + "_[0-9a-f-]{36}\\|a\\.jpg$");
    EXPECT_TRUE(named.match(shop.uploads[0]).hasMatch()) << shop.uploads[0].toStdString();
    // Index 1 is "gone.jpg", so this compares a.jpg with b.jpg. Both names begin with the same
    // product id, so the difference must lie in the photo part.
    EXPECT_NE(shop.uploads[0].section('|', 0, 0), shop.uploads[2].section('|', 0, 0)) << "a new name per photo";
    const QStringList images = w.value("images").toStringList();
    ASSERT_EQ(images.size(), 3) << "kept first, then the uploads; the missing file is skipped";
    EXPECT_EQ(images[0], "https://files/old.jpg");
    EXPECT_EQ(w.value("name").toString(), "RP3160");
    EXPECT_EQ(w.value("description").toString(), "80 mm");
    EXPECT_DOUBLE_EQ(w.value("price").toDouble(), 1499.5);
    EXPECT_EQ(shop.refreshes, 1);

    FakeShop again;
    runTask(saveProduct(again.gateway(), draft({"https://files/old.jpg"}, {}, "p1"), again.refresh()));
    EXPECT_EQ(again.writes.at(0).value("id").toString(), "p1") << "an edit keeps its id";
}

TEST(ProductSave, FailuresKeepTheFormOpenWithTheirMessage) {
    {
        FakeShop shop;
        // The only picked photo gives no link and nothing was kept, so the save stops for lack of
        // a picture and never reaches the write.
        const auto outcome = runTask(saveProduct(shop.gateway(), draft({}, {"gone.jpg"}), shop.refresh()));
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.message(), "Add at least one photo");
        EXPECT_TRUE(shop.writes.empty());
    }
    {
        FakeShop shop;
        shop.writeAnswer = std::nullopt;
        const auto outcome = runTask(saveProduct(shop.gateway(), draft({"https://x"}, {}), shop.refresh()));
        EXPECT_EQ(outcome.message(), "Save failed. Check founder access.");
        EXPECT_EQ(shop.refreshes, 0);
    }
    {
        FakeShop shop;
        shop.failUploadOf = "b.jpg";
        // Photos go up in the order picked: a.jpg is stored, then b.jpg throws. The exception ends
        // up as text in the outcome instead of leaving the task, and no product is written.
        const auto outcome = runTask(saveProduct(shop.gateway(), draft({}, {"a.jpg", "b.jpg"}), shop.refresh()));
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.message(), "Save failed: storage/unauthorized");
        EXPECT_TRUE(shop.writes.empty());
        EXPECT_EQ(shop.uploads.size(), 1) << "the photo uploaded before the error stays stored";
    }
}

QByteArray pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize sizeOfJpeg(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is passed in, so the reader detects it from the bytes themselves. That makes the
    // check below prove that the photo really was encoded again.
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    return reader.size();
}

TEST(ProductPhotos, ShrunkTo1024WideAsJpeg) {
    // The width is halved from 2048 to 1024 and the height follows from 1536 to 768, which keeps
    // the proportions. A picture 600 wide is already under the limit and keeps its size.
    EXPECT_EQ(sizeOfJpeg(*shrinkProductPhoto(pngOf(2048, 1536))), QSize(1024, 768));
    EXPECT_EQ(sizeOfJpeg(*shrinkProductPhoto(pngOf(600, 2400))), QSize(600, 2400)) << "no limit on the height";
    EXPECT_EQ(shrinkProductPhoto("not a picture"), std::nullopt);
}

TEST(PrinterStoreEntry, TheUaeOrdersByChat) {
    EXPECT_TRUE(ordersPrinterByChat("AE"));
    // The code is compared exactly: lower case with a trailing space does not count as the UAE.
    for (const QString country : {"IN", "", "US", "ae "}) EXPECT_FALSE(ordersPrinterByChat(country)) << country.toStdString();
}

}  // namespace
