// Files have a size per kind, and a restaurant's files together a quota: past it an upload is
// refused with resource-exhausted and the words the device shows, and nothing is stored.
#include "access_world.h"

#include "cloud/storage/upload_limits.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

using namespace access_testing;

constexpr qint64 kMiB = 1024 * 1024;

class StorageQuota : public AccessWorld {
protected:
    // The content type is what the sender declares and travels as a header; the bytes are the raw
    // body, so their length is what the limits measure.
    cloud::web::Response upload(Client &c, const QString &path, const QByteArray &type, const QByteArray &bytes) {
        cloud::web::Request r;
        r.method = "POST";
        r.path = "/storage/o/" + QString::fromLatin1(QUrl::toPercentEncoding(path));
        r.headers.insert("content-type", type);
        r.body = bytes;
        return c.send(r);
    }
    cloud::web::Response remove(Client &c, const QString &path) {
        cloud::web::Request r;
        r.method = "DELETE";
        r.path = "/storage/o/" + QString::fromLatin1(QUrl::toPercentEncoding(path));
        return c.send(r);
    }
    static QByteArray voice(qint64 size) { return QByteArray(size, 'v'); }
    // The 8-byte PNG signature is part of the size, so picture(n) is exactly n bytes long and n
    // must be at least 8. The signature makes the content agree with the declared image/png.
    static QByteArray picture(qint64 size) { return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(size - 8, 'p'); }
    // Joins code and message so that one comparison checks both. An answer without a JSON error
    // gives ": ".
    static QString errorOf(const cloud::web::Response &r) {
        const auto body = r.jsonBody();
        const QJsonObject error = body ? body->value("error").toObject() : QJsonObject();
        return error.value("code").toString() + ": " + error.value("message").toString();
    }
};

// The size limit is inclusive: 5 MiB is taken and one byte more is refused. A file too large for
// its kind answers 400, unlike one that meets a full quota, which answers 429.
TEST_P(StorageQuota, VoiceNotesAndPicturesTakeFiveMebibytesEach) {
    Client waiter = client(staffToken("w1", "waiter")), cashier = client(staffToken("c1", "cashier"));
    put("restaurants/r1/staff/w1", {{"name", "w1"}, {"role", "waiter"}, {"isActive", true}});
    put("restaurants/r1/staff/c1", {{"name", "c1"}, {"role", "cashier"}, {"isActive", true}});
    struct Case {
        // Points at one of the two clients above, which must outlive the table: the waiter sends
        // the voice notes, the cashier the pictures.
        Client *by;
        QString path;
        QByteArray type;
        QByteArray bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {&waiter, "restaurants/r1/voice_orders/WO-1.m4a", "audio/mp4", voice(5 * kMiB), 200},
        {&waiter, "restaurants/r1/voice_orders/WO-2.m4a", "audio/mp4", voice(5 * kMiB + 1), 400},
        {&waiter, "restaurants/r1/voice_orders/WO-3.m4a", "audio/mp4", voice(20 * kMiB), 400},
        {&cashier, "restaurants/r1/menu_images/m1.png", "image/png", picture(5 * kMiB + 1), 400},
        {&cashier, "restaurants/r1/branding/logo.png", "image/png", picture(5 * kMiB + 1), 400},
        {&cashier, "restaurants/r1/reports/photo.png", "image/png", picture(5 * kMiB + 1), 400},
        {&cashier, "restaurants/r1/menu_images/m2.png", "image/png", picture(kMiB), 200},
    };
    for (const auto &c : cases) {
        const auto answer = upload(*c.by, c.path, c.type, c.bytes);
        EXPECT_EQ(answer.status, c.status) << c.path.toStdString() << " " << c.bytes.size() << ": " << errorOf(answer).toStdString();
    }
    // Just the 5 MiB note and the 1 MiB picture were stored; the refused uploads add nothing to
    // the count.
    EXPECT_EQ(services->files().usedBy("r1"), 6 * kMiB);
}

// The count for r1 runs through 10 MiB after two notes, 12 after the small one, 8 once note 1
// shrinks from 5 to 1, 3 after note 2 is deleted and 8 again at the end. The step from 10 to 12
// shows that filling the quota exactly is allowed.
TEST_P(StorageQuota, ARestaurantsFilesStopAtItsQuotaAndDeletingMakesRoom) {
    put("restaurants/r1/staff/w1", {{"name", "w1"}, {"role", "waiter"}, {"isActive", true}});
    Client waiter = client(staffToken("w1", "waiter"));
    Client otherOwner = client(token("r2"));
    const auto note = [](int n) { return QStringLiteral("restaurants/r1/voice_orders/WO-%1.m4a").arg(n); };
    for (int n = 1; n <= 2; ++n) EXPECT_EQ(upload(waiter, note(n), "audio/mp4", voice(5 * kMiB)).status, 200) << n;
    // 10 of 12 MiB are taken: the next full note does not fit.
    const auto refused = upload(waiter, note(3), "audio/mp4", voice(5 * kMiB));
    // A 5 MiB note is within the limit for one file, so the quota alone refuses it: 10 + 5 = 15
    // MiB is more than 12.
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(errorOf(refused), "resource-exhausted: Storage is full. Ask the owner.");
    // A stored file has a document here, keyed by its encoded path. Its absence shows that the
    // refused upload left no record behind.
    EXPECT_FALSE(stored("_system/storage/objects/" + QString::fromLatin1(QUrl::toPercentEncoding(note(3)))));
    EXPECT_EQ(services->files().usedBy("r1"), 10 * kMiB);
    // What still fits is taken; a note replaced by a shorter one frees the difference.
    EXPECT_EQ(upload(waiter, note(4), "audio/mp4", voice(2 * kMiB)).status, 200);
    // With 12 of 12 MiB taken, this passes only because the 5 MiB it replaces are given back;
    // counted on top, even 1 MiB would not fit.
    EXPECT_EQ(upload(waiter, note(1), "audio/mp4", voice(kMiB)).status, 200);
    EXPECT_EQ(services->files().usedBy("r1"), 8 * kMiB);
    EXPECT_EQ(remove(waiter, note(2)).status, 200);
    EXPECT_EQ(services->files().usedBy("r1"), 3 * kMiB);
    // The note refused earlier now fits, as 3 + 5 = 8 MiB.
    EXPECT_EQ(upload(waiter, note(3), "audio/mp4", voice(5 * kMiB)).status, 200);
    // Another restaurant counts its own files.
    EXPECT_EQ(upload(otherOwner, "restaurants/r2/voice_orders/WO-1.m4a", "audio/mp4", voice(5 * kMiB)).status, 200);
    EXPECT_EQ(services->files().usedBy("r2"), 5 * kMiB);
}

// The record gives a size, and this test stores no content for its blob, so the count has to come
// from the size field. At 11 MiB the file is also larger than an upload may be, yet it counts in
// full.
TEST_P(StorageQuota, FilesStoredBeforeTheCountAreCountedOnce) {
    // Stored by an earlier server that kept no count.
    put("_system/storage/objects/" + QString::fromLatin1(QUrl::toPercentEncoding("restaurants/r1/menu_images/a.png")),
        {{"path", "restaurants/r1/menu_images/a.png"}, {"size", 11 * kMiB}, {"blob", "gone"}});
    Client owner = client(token("r1"));
    // 11 + 2 = 13 MiB is over the quota, while 11 + 1 = 12 just fits. Were the old file added
    // again at the second upload, that one would be refused too.
    EXPECT_EQ(upload(owner, "restaurants/r1/menu_images/b.png", "image/png", picture(2 * kMiB)).status, 429);
    EXPECT_EQ(upload(owner, "restaurants/r1/menu_images/b.png", "image/png", picture(kMiB)).status, 200);
    EXPECT_EQ(services->files().usedBy("r1"), 12 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(Ways, StorageQuota, ::testing::ValuesIn(kWays), wayName);

}  // namespace
