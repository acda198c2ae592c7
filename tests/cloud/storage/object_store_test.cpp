/*
 * Runs the object store against a real temporary folder and an in-memory engine. Uploads go in
 * through put, and the link it returns is taken apart for its token, which download then needs
 * together with the exact path. Files on disk are counted beside the store's own answers, so bytes
 * left behind by a replaced, refused or removed upload would show.
 */
#include "cloud/storage/object_store.h"
#include "cloud/engine/memory_storage.h"
#include "core/utils/clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace cloud;
using namespace cloud::storage;

namespace {

// The explicit length sets how many bytes of the literal are taken. Both pictures are 19 bytes
// long, so only their content tells them apart.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("picture one");
const QByteArray kPng2 = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("picture two");
const Caller kOwner{"owner1", {}, false};

class ObjectStoreTest : public ::testing::Test {
protected:
    ObjectStoreTest()
        : engine(std::make_unique<engine::MemoryStorage>()),
          store(engine, dir.filePath("files"), "http://127.0.0.1:9/") {}

    static QString tokenOf(const QString &url) { return QUrlQuery(QUrl(url)).queryItemValue("token"); }
    // Counts the files directly in the store's folder; a folder that does not exist yet counts as
    // 0.
    int blobCount() const { return int(QDir(dir.filePath("files")).entryList(QDir::Files).size()); }

    // Members are built in this order and destroyed in reverse: store takes the folder's path and
    // the engine, so both must come before it.
    ScopedManualClock clock;
    QTemporaryDir dir;
    engine::Engine engine;
    ObjectStore store;
};

TEST_F(ObjectStoreTest, UploadGivesALinkThatDownloadsWithItsTokenOnly) {
    const QString path = "restaurants/owner1/branding/logo.png";
    const auto stored = store.put(kOwner, path, "image/png", kPng);
    EXPECT_EQ(stored.size, kPng.size());
    EXPECT_TRUE(
        stored.downloadUrl.startsWith("http://127.0.0.1:9/storage/o/restaurants%2Fowner1%2Fbranding%2Flogo.png?token="))
        << stored.downloadUrl.toStdString();
    const QString token = tokenOf(stored.downloadUrl);
    EXPECT_GE(token.size(), 32);

    const auto got = store.download(path, token);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, kPng);
    EXPECT_EQ(got->contentType, "image/png");
    EXPECT_FALSE(store.download(path, "")) << "no token";
    // Swaps only the last character: a token ending in 0 gets a 1, any other gets a 0, so the
    // result has the right length but always differs.
    EXPECT_FALSE(store.download(path, token.left(token.size() - 1) + (token.endsWith('0') ? "1" : "0")));
    EXPECT_FALSE(store.download("restaurants/owner1/branding/logo.webp", token));
    // The path is passed still encoded, with its slashes as %2F, and must come back decoded.
    EXPECT_EQ(ObjectStore::pathOfDownload(QUrl(stored.downloadUrl).path(QUrl::FullyEncoded)), path);
}

TEST_F(ObjectStoreTest, ReplacingChangesTheLinkAndDropsTheOldBytes) {
    const QString path = "restaurants/owner1/menu_images/m1.jpg";
    const auto first = store.put(kOwner, path, "image/jpeg", kPng);
    const auto second = store.put(kOwner, path, "image/jpeg", kPng2);
    EXPECT_NE(first.downloadUrl, second.downloadUrl);
    EXPECT_FALSE(store.download(path, tokenOf(first.downloadUrl)));
    EXPECT_EQ(store.download(path, tokenOf(second.downloadUrl))->bytes, kPng2);
    EXPECT_EQ(blobCount(), 1);
    EXPECT_EQ(store.describe(kOwner, path).downloadUrl, second.downloadUrl);
}

TEST_F(ObjectStoreTest, RefusedUploadsStoreNothing) {
    const Caller stranger{"owner2", {}, false};
    EXPECT_THROW(store.put(stranger, "restaurants/owner1/branding/logo.png", "image/png", kPng), Error);
    EXPECT_THROW(store.put(kOwner, "restaurants/owner1/branding/logo.png", "text/html", kPng), Error);
    EXPECT_EQ(blobCount(), 0);
    // No record may remain either, so describing the path fails as well.
    EXPECT_THROW(store.describe(kOwner, "restaurants/owner1/branding/logo.png"), Error);
}

TEST_F(ObjectStoreTest, RemoveAndRemoveUnder) {
    store.put(kOwner, "restaurants/owner1/branding/logo.png", "image/png", kPng);
    store.put(kOwner, "restaurants/owner1/menu_images/a.jpg", "image/jpeg", kPng);
    store.put(Caller{"owner10", {}, false}, "restaurants/owner10/menu_images/a.jpg", "image/jpeg", kPng);
    try {
        // Same name, other extension: a path must match exactly to be removed. The error is caught
        // by hand because its code is checked.
        store.remove(kOwner, "restaurants/owner1/branding/logo.webp");
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
    }
    store.remove(kOwner, "restaurants/owner1/branding/logo.png");
    EXPECT_EQ(blobCount(), 2);
    // The trailing slash keeps owner10 out, and with the logo already gone only a.jpg of owner1 is
    // left to count.
    EXPECT_EQ(store.removeUnder("restaurants/owner1/"), 1) << "owner10 shares the prefix text but not the folder";
    EXPECT_EQ(blobCount(), 1);
}

}  // namespace
