/*
 * Fetches an uploaded file through its download link with plain HTTP requests, and checks which
 * address the listener behind such links takes. The first test signs in with a test number,
 * uploads as that owner and signs out before fetching, so the 200 cannot come from a session. It
 * then asks the same host and port for things that must answer 404. The second test starts
 * listeners one after another on one port file and compares their addresses.
 */
#include "app/cloud/default_cloud.h"
#include "app/cloud/download_listener.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/storage_client.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// The status stays 0 when no HTTP answer came at all, so a refused connection is not mistaken for
// a 404.
struct Fetched {
    int status = 0;
    QByteArray body;
};

// A plain request as a receipt printer or an image view makes it: no sign-in.
QCoro::Task<Fetched> fetch(QUrl url, QByteArray method = "GET") {
    QNetworkAccessManager network;
    // The manager is the reply's parent and deletes it too. Declared after the manager, the reply
    // goes first and is freed once.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(QNetworkRequest(url), method));
    co_await reply.get();
    co_return Fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

cloud::AuthUser signIn(cloud::AuthClient &auth) {
    QString verificationId;
    auth.verifyPhoneNumber("+919876543210", 120'000, std::nullopt,
                           {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
    // The id arrives through the callback, so events are run up to 50 times until it is filled.
    for (int i = 0; i < 50 && verificationId.isEmpty(); ++i) testing_support::drainEvents();
    return runTask(auth.signInWithPhoneCredential({verificationId, "111111"}));
}

TEST(DownloadLinksTest, AnUploadedFileOpensFromItsLinkWithoutSignIn) {
    qputenv("ZERBANO_TEST_PHONE_NUMBERS", "+919876543210=111111");
    QTemporaryDir dir;
    runTask(default_cloud::startEmbedded(dir.path()));
    // The start has already read the number, and later tests in this process must not inherit it.
    qunsetenv("ZERBANO_TEST_PHONE_NUMBERS");
    const cloud::AuthUser owner = signIn(*default_cloud::auth());
    QByteArray logo;
    QBuffer buffer(&logo);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    const auto stored =
        runTask(default_cloud::storage()->upload("restaurants/" + owner.uid + "/receipt/logo.png", logo, "image/png"));

    const QUrl link(stored.downloadUrl);
    EXPECT_EQ(link.host(), "127.0.0.1");
    EXPECT_GT(link.port(), 0);
    runTask(default_cloud::auth()->signOut());
    const Fetched file = runTask(fetch(link));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, logo);

    // Only downloads are served here: no uploads, deletes, sign-in or wrong tokens.
    QUrl wrongToken = link;
    wrongToken.setQuery("token=not-the-token");
    EXPECT_EQ(runTask(fetch(wrongToken)).status, 404);
    EXPECT_EQ(runTask(fetch(link, "DELETE")).status, 404);
    QUrl signInUrl = link;
    signInUrl.setPath("/auth/refresh");
    signInUrl.setQuery(QString());
    EXPECT_EQ(runTask(fetch(signInUrl, "POST")).status, 404);
    // This copy keeps the link's valid token and changes only the path, so the 404 is due to the
    // path.
    QUrl meta = link;
    meta.setPath("/storage/meta/restaurants/" + owner.uid + "/receipt/logo.png");
    EXPECT_EQ(runTask(fetch(meta)).status, 404);
    EXPECT_EQ(runTask(fetch(link)).body, logo) << "the file is still there";
}

TEST(DownloadLinksTest, ARestartKeepsThePortSoEarlierLinksStillOpen) {
    QTemporaryDir dir;
    const QString portFile = dir.filePath("download_port");
    QUrl first;
    {
        // The inner scope destroys this listener and frees its port, while the port file stays in
        // the folder for the next one.
        default_cloud::DownloadListener listener;
        listener.start(portFile);
        first = listener.baseUrl();
    }
    default_cloud::DownloadListener again;
    again.start(portFile);
    EXPECT_EQ(again.baseUrl(), first);

    default_cloud::DownloadListener third;  // the kept port is busy now: another free one
    third.start(portFile);
    EXPECT_NE(third.baseUrl().port(), first.port());
    EXPECT_GT(third.baseUrl().port(), 0);
}

}  // namespace
