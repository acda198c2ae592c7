/*
 * Exercises file storage end to end: a device signs in, uploads through its client, and the stored
 * result is checked through that client and through the download link. The link goes straight to
 * the cloud's request handler, so a link that works there works without the device's session.
 * Refusals arrive as thrown errors, which a helper turns into codes to compare. Sign-in has to
 * come before an upload, and a claim given later takes effect here after the token is fetched
 * again.
 */
#include "cloud/auth/device_fixture.h"

#include <QUrl>
#include <QUrlQuery>

using namespace device_testing;

namespace {

// The eight bytes that open a PNG, then filler. The length is given explicitly, so the array does
// not depend on where a C string would end.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("logo");

// Runs the call and hands back the code of the cloud::Error it throws. When nothing is thrown, the
// test is marked failed and Internal is returned, which no caller here expects. An exception of
// another type passes through to the test.
cloud::ErrorCode errorOf(std::function<void()> fn) {
    try {
        fn();
    } catch (const cloud::Error &e) {
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return cloud::ErrorCode::Internal;
}

// Fetches a download link as a receipt printer's image fetch would: no sign-in header.
std::optional<cloud::storage::Download> fetch(cloud::functions::CloudServices &services, const QString &url) {
    cloud::web::Request r;
    r.method = "GET";
    // The path stays percent-encoded, as it would arrive over HTTP. Host and scheme are dropped
    // because the handler is called directly.
    r.path = QUrl(url).path(QUrl::FullyEncoded);
    r.query = QUrlQuery(QUrl(url));
    const auto response = testing_support::runTask(services.handle(r));
    // A status other than 200 becomes an empty result, so the tests learn that a link is dead but
    // not with which status.
    if (response.status != 200) return std::nullopt;
    return cloud::storage::Download{response.body, QString::fromLatin1(response.contentType)};
}

TEST_F(EmbeddedCloud, OwnerUploadsReplacesAndDeletesWithLinksThatNeedNoSignIn) {
    Device till = device("till");
    const auto owner = signInByPhone(till, "+919876543210", "111111");
    const QString path = "restaurants/" + owner.uid + "/branding/logo.png";
    const auto first = testing_support::runTask(till.files->upload(path, kPng, "image/png"));
    EXPECT_EQ(first.size, kPng.size());
    const auto got = fetch(services, first.downloadUrl);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, kPng);
    EXPECT_EQ(got->contentType, "image/png");
    // Asking for the link again gives the one the upload returned, so asking does not retire a
    // link already handed out.
    EXPECT_EQ(testing_support::runTask(till.files->downloadUrl(path)), first.downloadUrl);

    const auto second = testing_support::runTask(till.files->upload(path, kPng + "2", "image/png"));
    EXPECT_FALSE(fetch(services, first.downloadUrl)) << "a replaced file's old link is dead";
    EXPECT_EQ(fetch(services, second.downloadUrl)->bytes, kPng + "2");

    testing_support::runTask(till.files->remove(path));
    EXPECT_FALSE(fetch(services, second.downloadUrl));
    EXPECT_EQ(errorOf([&] { testing_support::runTask(till.files->remove(path)); }), cloud::ErrorCode::NotFound);
}

TEST_F(EmbeddedCloud, RefusedUploads) {
    Device till = device("till");
    // Not signed in yet: this is reported as Unauthenticated, before the question of whose folder
    // it is.
    EXPECT_EQ(errorOf([&] {
                  testing_support::runTask(till.files->upload("restaurants/x/branding/logo.png", kPng, "image/png"));
              }),
              cloud::ErrorCode::Unauthenticated);
    const auto owner = signInByPhone(till, "+919876543210", "111111");
    EXPECT_EQ(
        errorOf([&] {
            testing_support::runTask(till.files->upload("restaurants/someone/branding/logo.png", kPng, "image/png"));
        }),
        cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(errorOf([&] {
                  testing_support::runTask(till.files->upload("app_config/demo_videos/a.mp4", "video", "video/mp4"));
              }),
              cloud::ErrorCode::PermissionDenied);
    // The folder is the owner's own, so the content type alone is the reason for this refusal.
    EXPECT_EQ(errorOf([&] {
                  testing_support::runTask(
                      till.files->upload("restaurants/" + owner.uid + "/branding/logo.png", kPng, "text/html"));
              }),
              cloud::ErrorCode::InvalidArgument);
    EXPECT_EQ(errorOf([&] {
                  testing_support::runTask(till.files->uploadFile("restaurants/" + owner.uid + "/branding/logo.png",
                                                                  dir.filePath("missing.png"), "image/png"));
              }),
              cloud::ErrorCode::NotFound);
}

TEST_F(EmbeddedCloud, AFileKeepsItsMetadataAndBadMetadataIsRefused) {
    Device till = device("till");
    const auto owner = signInByPhone(till, "+919876543210", "111111");
    const QString path = "restaurants/" + owner.uid + "/voice_orders/WO-1.m4a";
    const auto stored = testing_support::runTask(
        till.files->upload(path, "m4a bytes", "audio/mp4", {{"orderId", "WO-1"}, {"tableNumber", "4"}}));
    const QMap<QString, QString> expected{{"orderId", "WO-1"}, {"tableNumber", "4"}};
    EXPECT_EQ(stored.metadata, expected);
    EXPECT_EQ(testing_support::runTask(till.files->describe(path)).metadata, expected);

    QMap<QString, QString> tooMany;
    // Seventeen entries, k0 to k16, each harmless alone, so the count is what gets refused. The
    // other cases break one rule each: a space in a key, an empty key, a 65-character key and a
    // 257-character value.
    for (int i = 0; i < 17; ++i) tooMany.insert(QString("k%1").arg(i), "v");
    const QMap<QString, QString> refused[] = {
        {{"order id", "x"}}, {{"", "x"}}, {{QString(65, 'k'), "x"}}, {{"note", QString(257, 'v')}}, tooMany};
    for (const auto &metadata : refused)
        EXPECT_EQ(errorOf([&] { testing_support::runTask(till.files->upload(path, "m4a", "audio/mp4", metadata)); }),
                  cloud::ErrorCode::InvalidArgument);
    EXPECT_EQ(testing_support::runTask(till.files->describe(path)).metadata, expected) << "a refused upload changes nothing";
}

TEST_F(EmbeddedCloud, TheMakerWritesAppConfigAfterClaimingSuperadmin) {
    Device maker = device("maker");
    const auto user = signInByPhone(maker, "+919876543210", "111111");
    services.auth().setClaims(user.uid, {{"superadmin", true}});
    // The token from sign-in predates the claim. Forcing a new one lets the upload below carry
    // superadmin.
    testing_support::runTask(maker.auth->getIdToken(true));
    const auto video =
        testing_support::runTask(maker.files->upload("app_config/demo_videos/billing.mp4", "mp4", "video/mp4"));
    EXPECT_EQ(fetch(services, video.downloadUrl)->contentType, "video/mp4");
}

}  // namespace
