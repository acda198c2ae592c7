/*
 * Checks how FirebaseService moves the menu to and from the cloud: the exact documents written for
 * items and categories, the live lists read back, and the upload of item photos. Documents go
 * through the fixture's engine, where stored() and put() act on the server's side; photos go to a
 * recording storage that can fail on request. Failed writes and uploads do not throw to the caller
 * but leave a log line naming the operation, so many tests end by looking at the log.
 */
#include "models/menu.h"
#include "gateway_fixture.h"
#include "models/map_read.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

using testing_support::runTask;

namespace {

const QString kItems = QStringLiteral("restaurants/u1/menu_items");

// Leaves some optional fields empty and fills others, so the expected document covers both: the
// variation has no parcel price and is written with null, the add-on has 12 and is written as
// 12.0.
MenuItem sampleItem() {
    MenuItem m;
    m.id = QStringLiteral("m1");
    m.name = QStringLiteral("Masala Dosa");
    m.price = 80;
    m.categoryId = QStringLiteral("c1");
    m.isVeg = true;
    m.stock = 4;
    m.sortOrder = 2;
    m.variations.push_back(MenuVariation{QStringLiteral("v1"), QStringLiteral("Large"), 100, std::nullopt, {}});
    m.addOns.push_back(AddOn{QStringLiteral("a1"), QStringLiteral("Ghee"), 10, 12, {}});
    m.channelPrice.insert(QStringLiteral("swiggy"), 95);
    return m;
}

class MenuDocumentsTest : public GatewayTest {};

TEST_F(MenuDocumentsTest, ItemPushReplacesTheWholeDocument) {
    // The "stale" key would survive a merge; its absence from the expected document proves a full
    // replacement.
    put(kItems + "/m1", {{"stale", true}, {"name", "old"}});
    runTask(FirebaseService::syncMenuItem(sampleItem()));
    // The kinds matter as much as the values: prices become doubles (80 is stored as 80.0), stock
    // and sort order stay integers, and unset optionals are written as null instead of being left
    // out.
    const QVariantMap expected{
        {"id", "m1"},
        {"name", "Masala Dosa"},
        {"price", 80.0},
        {"parcelPrice", null()},
        {"categoryId", "c1"},
        {"isVeg", true},
        {"isPopular", false},
        {"isActive", true},
        {"isAvailable", true},
        {"stock", qlonglong(4)},
        {"mealTimes", QVariantList{"Tiffin", "Lunch", "Dinner"}},
        {"sortOrder", qlonglong(2)},
        {"imagePath", null()},
        {"variations", QVariantList{QVariantMap{{"id", "v1"},
                                                {"name", "Large"},
                                                {"price", 100.0},
                                                {"parcelPrice", null()},
                                                {"channelPrice", QVariantMap{}}}}},
        {"addOns", QVariantList{QVariantMap{{"id", "a1"}, {"name", "Ghee"}, {"price", 10.0}, {"parcelPrice", 12.0}}}},
        {"isCombo", false},
        {"comboItemIds", QVariantList{}},
        {"nameAr", null()},
        {"shortCode", null()},
        {"suggestedItemIds", QVariantList{}},
        {"upsellEnabled", false},
        {"counter", null()},
        {"channelPrice", QVariantMap{{"swiggy", 95.0}}},
    };
    expectSameDocument(*stored(kItems + "/m1"), expected);
}

TEST_F(MenuDocumentsTest, CategoryPushAndDeletes) {
    Category c{QStringLiteral("c1"),
               QStringLiteral("Tiffin"),
               QStringLiteral("🍛"),
               3,
               false,
               std::nullopt,
               QStringList{QStringLiteral("less oil")}};
    runTask(FirebaseService::syncCategory(c));
    expectSameDocument(*stored("restaurants/u1/categories/c1"), {{"id", "c1"},
                                                                 {"name", "Tiffin"},
                                                                 {"emoji", "🍛"},
                                                                 {"sortOrder", qlonglong(3)},
                                                                 {"isActive", false},
                                                                 {"counter", null()},
                                                                 {"instructions", QVariantList{"less oil"}}});
    runTask(FirebaseService::syncMenuItem(sampleItem()));
    runTask(FirebaseService::deleteCategory(QStringLiteral("c1")));
    runTask(FirebaseService::deleteMenuItem(QStringLiteral("m1")));
    EXPECT_FALSE(stored("restaurants/u1/categories/c1"));
    EXPECT_FALSE(stored(kItems + "/m1"));
    // The operations swallow their errors, so an empty log is the sign that all of them went
    // through.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(MenuDocumentsTest, FailuresAreLoggedByOperation) {
    // Refuses both the item and the category paths. The calls still return normally, and each
    // operation has to leave exactly one line with its own name and the error code.
    refuseWritesUnder(QStringLiteral("restaurants/u1"));
    runTask(FirebaseService::syncMenuItem(sampleItem()));
    runTask(FirebaseService::deleteMenuItem(QStringLiteral("m1")));
    runTask(FirebaseService::syncCategory(Category{QStringLiteral("c1")}));
    runTask(FirebaseService::deleteCategory(QStringLiteral("c1")));
    for (const char *op : {"syncMenuItem", "deleteMenuItem", "syncCategory", "deleteCategory"})
        EXPECT_EQ(log.lines().filter(QStringLiteral("%1 failed: permission-denied").arg(op)).size(), 1) << op;
}

TEST_F(MenuDocumentsTest, StreamsFollowOtherDevicesAndSurviveABadDocument) {
    // A second device on the same engine. The stream below is opened through `device` and stays
    // there when the service is switched to this store, so the item pushed later really arrives
    // from elsewhere.
    EngineStore other(engine, QStringLiteral("u1"));
    std::vector<std::vector<QString>> seen;
    int errors = 0;
    auto sub = FirebaseService::menuItemsStream().listen(
        [&](const CloudList<MenuItem> &list) {
            std::vector<QString> names;
            for (const MenuItem &m : list.items) names.push_back(m.name);
            seen.push_back(names);
        },
        [&](std::exception_ptr) { ++errors; });
    // An empty collection is reported straight away as an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty());

    FirebaseService::setStore(&other);
    runTask(FirebaseService::syncMenuItem(sampleItem()));
    EXPECT_EQ(seen.back(), std::vector<QString>{"Masala Dosa"});

    // A sort order of 1.5 is not accepted. One bad document turns the whole update into an error,
    // so no list is sent, not even one with the good item.
    put(kItems + "/m2", {{"name", "Vada"}, {"sortOrder", 1.5}});
    EXPECT_EQ(errors, 1);
    // put() replaces the document, which removes the bad field. The same subscription then
    // delivers both items, so the error did not end it.
    put(kItems + "/m2", {{"name", "Vada"}});
    EXPECT_EQ(seen.back(), (std::vector<QString>{"Masala Dosa", "Vada"}));
    // Switched back before `other` goes out of scope, since the service would otherwise keep
    // pointing at it.
    FirebaseService::setStore(&device);
}

TEST_F(MenuDocumentsTest, ReadersFallBackToTheDocument) {
    // A missing id is taken from the document's name. A fractional stock is cut to a whole number,
    // 4.7 to 4, unlike the fractional sort order that fails in the stream test.
    const MenuItem m = FirebaseService::menuItemFromDoc({{"name", "Tea"}, {"stock", 4.7}}, "doc9");
    EXPECT_EQ(m.id, "doc9");
    EXPECT_EQ(m.stock, 4);
    EXPECT_EQ(m.mealTimes, MenuItem::defaultMealTimes());
    const Category c = FirebaseService::categoryFromDoc({}, "doc8");
    EXPECT_EQ(c.id, "doc8");
    EXPECT_EQ(c.emoji, QString::fromUtf8("\U0001F37D"));
    // Missing fields get defaults, but a field of the wrong shape throws; text where a list
    // belongs is not treated as an empty list.
    EXPECT_THROW(FirebaseService::menuItemFromDoc({{"variations", "x"}}, "d"), MapReadError);
}

TEST_F(MenuDocumentsTest, WithoutRootStreamsEndEmptyAndWritesDoNothing) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    int values = 0, errors = 0;
    auto a = FirebaseService::menuItemsStream().listen([&](const auto &) { ++values; }, [&](auto) { ++errors; });
    auto b = FirebaseService::categoriesStream().listen([&](const auto &) { ++values; }, [&](auto) { ++errors; });
    runTask(FirebaseService::syncMenuItem(sampleItem()));
    runTask(FirebaseService::deleteCategory(QStringLiteral("c1")));
    // These streams give neither a value nor an error without an owner, so a screen cannot take an
    // empty list to mean an empty menu.
    EXPECT_EQ(values + errors, 0);
    EXPECT_EQ(device.commits(), 0);
    EXPECT_EQ(device.liveListeners(), 0u);
}

// ---- photos ----

class RecordingStorage final : public firebase::FileStorage {
public:
    // A coroutine, so both exceptions reach the caller when it awaits the task and not at the
    // call. The upload is recorded after the two checks, which means a failed one leaves no entry.
    QCoro::Task<QString> upload(QString objectPath, QString, QString contentType, QMap<QString, QString>) override {
        if (fail) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("offline"));
        if (failOddly) throw 42;
        uploads.push_back({objectPath, contentType});
        co_return QStringLiteral("https://files.example/") + objectPath;
    }
    std::vector<std::pair<QString, QString>> uploads;
    bool fail = false;
    bool failOddly = false;  // an error that is no std::exception
};

class MenuPhotoTest : public GatewayTest {
protected:
    // Runs after the base constructor, which has just set the file storage to null.
    MenuPhotoTest() { FirebaseService::setFileStorage(&storage); }
    // Three bytes that are no real image are enough, as the tests expect the type to follow from
    // the name. The file is closed, and so flushed, when `f` goes out of scope.
    QString file(const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("img");
        return path;
    }
    QTemporaryDir dir;
    RecordingStorage storage;
};

TEST_F(MenuPhotoTest, ExtensionAndContentTypeFollowTheFileName) {
    const struct {
        const char *name;
        const char *object;
        const char *type;
    } cases[] = {
        {"dosa.PNG", "restaurants/u1/menu_images/m1.png", "image/png"},
        {"dosa.webp", "restaurants/u1/menu_images/m1.webp", "image/webp"},
        {"dosa.jpeg", "restaurants/u1/menu_images/m1.jpg", "image/jpeg"},
        {"dosa", "restaurants/u1/menu_images/m1.jpg", "image/jpeg"},
    };
    // The object is named after the item id, and only the ending comes from the file: "PNG" is
    // lowered to png, "jpeg" becomes jpg, and a name without an ending is treated as a JPEG.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = runTask(FirebaseService::uploadMenuItemImage(QStringLiteral("m1"), file(c.name)));
        ASSERT_FALSE(storage.uploads.empty());
        EXPECT_EQ(storage.uploads.back(), std::make_pair(QString(c.object), QString(c.type)));
        EXPECT_EQ(link, QStringLiteral("https://files.example/") + c.object);
    }
}

TEST_F(MenuPhotoTest, BusinessPhotosLiveUnderTheBusiness) {
    // An active business moves the photo folder below restaurants/u1/businesses/b7, just as it
    // moves the root of the documents.
    session.insert("activeBusinessId", "b7");
    runTask(FirebaseService::uploadMenuItemImage(QStringLiteral("m1"), file("a.png")));
    EXPECT_EQ(storage.uploads.back().first, "restaurants/u1/businesses/b7/menu_images/m1.png");
}

TEST_F(MenuPhotoTest, NoLinkWithoutFileScopeOrStorage) {
    // A missing file gives no link and, as the log check below shows, no log line either.
    EXPECT_EQ(runTask(FirebaseService::uploadMenuItemImage("m1", dir.filePath("missing.png"))), std::nullopt);
    const QString photo = file("a.png");
    session.clear();
    device.setSignedInUid(std::nullopt);
    EXPECT_EQ(runTask(FirebaseService::uploadMenuItemImage("m1", photo)), std::nullopt);
    EXPECT_TRUE(storage.uploads.empty());
    // Checked before the failing uploads, because from there on the log is expected to fill.
    EXPECT_TRUE(log.lines().isEmpty());

    session.insert("uid", "u1");
    storage.fail = true;
    EXPECT_EQ(runTask(FirebaseService::uploadMenuItemImage("m1", photo)), std::nullopt);
    EXPECT_TRUE(log.contains("uploadMenuItemImage failed: unavailable"));

    storage.fail = false;
    // Throws an int, which a handler for std::exception would let through; the service must still
    // return no link and log it as unknown.
    storage.failOddly = true;
    EXPECT_EQ(runTask(FirebaseService::uploadMenuItemImage("m1", photo)), std::nullopt);
    EXPECT_TRUE(log.contains("uploadMenuItemImage failed: unknown error"));
}

}  // namespace
