/*
 * Starts the embedded cloud in temporary folders and checks sign-in, document writes, the files it
 * leaves behind and the starts that must fail. The running cloud is shared by the whole process
 * and reached through default_cloud::auth() and Firestore::instance(), so a start has to come
 * before either is used. The tests that get it running call markNotStarted before they end, which
 * makes later document calls throw.
 */
#include "app/cloud/default_cloud.h"

#include "cloud/client/firestore.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/server/store_guard.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using testing_support::runTask;

// The path is taken by value, so the coroutine's frame holds its own copy while it is suspended.
QCoro::Task<QVariantMap> writeAndRead(QString path) {
    auto doc = cloud::Firestore::instance().doc(path);
    QVariantMap fields;
    fields.insert(QStringLiteral("name"), QStringLiteral("Cafe"));
    // Merging sets the name and leaves other fields of the document as they are.
    auto writing = doc.set(fields, cloud::SetOptions::merge());
    co_await writing;
    auto reading = doc.get();
    const auto snap = co_await reading;
    co_return snap.data();
}

// Signs in with a test number's fixed code, as the code entry does.
cloud::AuthUser signIn(cloud::AuthClient &auth) {
    QString verificationId;
    auth.verifyPhoneNumber(QStringLiteral("+919876543210"), 120'000, std::nullopt,
                           {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
    // The id comes through the callback, so events are run until it is there, at most 50 times.
    for (int i = 0; i < 50 && verificationId.isEmpty(); ++i) testing_support::drainEvents();
    return runTask(auth.signInWithPhoneCredential({verificationId, QStringLiteral("111111")}));
}

TEST(DefaultCloudTest, EmbeddedCloudSignsInAndKeepsItsFilesInTheDataFolder) {
    qputenv("ZERBANO_TEST_PHONE_NUMBERS", "+919876543210=111111");
    QTemporaryDir dir;
    runTask(default_cloud::startEmbedded(dir.path()));
    // The number is read during the start, so the sign-in below still works and later tests do not
    // inherit it.
    qunsetenv("ZERBANO_TEST_PHONE_NUMBERS");
    EXPECT_TRUE(cloud::Firestore::instance().isStarted());
    ASSERT_TRUE(default_cloud::auth());
    EXPECT_FALSE(default_cloud::auth()->currentUser());

    const cloud::AuthUser owner = signIn(*default_cloud::auth());
    EXPECT_FALSE(owner.uid.isEmpty());
    EXPECT_EQ(default_cloud::auth()->currentUser(), owner);
    testing_support::drainEvents();
    // Documents are written as the signed-in owner.
    EXPECT_EQ(runTask(writeAndRead(QStringLiteral("restaurants/") + owner.uid)).value(QStringLiteral("name")),
              QVariant(QStringLiteral("Cafe")));
    // These paths are relative to the folder given to startEmbedded, which keeps its files in a
    // cloud subfolder.
    for (const char *file : {"cloud/engine.sqlite", "cloud/token_secret", "cloud/auth.json"})
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QString::fromLatin1(file)))) << file;

    default_cloud::markNotStarted(QStringLiteral("the cloud did not start"));
    EXPECT_FALSE(cloud::Firestore::instance().isStarted());
    EXPECT_THROW(runTask(writeAndRead(QStringLiteral("restaurants/") + owner.uid)), cloud::Error);
}

// The embedded cloud's store is refused like the server's, and left as it was.
TEST(DefaultCloudTest, DamagedOrEmptiedEmbeddedStoreIsRefused) {
    // One store is emptied to 0 bytes, the other holds 8192 bytes of x. The empty one shows that
    // an existing file without content is not taken for a first start.
    for (const QByteArray &bytes : {QByteArray(), QByteArray(8192, 'x')}) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("cloud")));
        QFile file(dir.filePath("cloud/engine.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the cloud looks at the file.
        file.close();
        EXPECT_THROW(runTask(default_cloud::startEmbedded(dir.path())), cloud::server::StoreRefused) << bytes.size();
        // An unchanged size shows that the refused start did not put a fresh store in its place.
        EXPECT_EQ(QFileInfo(file.fileName()).size(), bytes.size());
    }
}

TEST(DefaultCloudTest, DevelopmentModeWritesTheCodeToTheLogToo) {
    // A program set in the environment of the test run must not decide how this code is sent.
    qunsetenv("ZERBANO_SMS_PROGRAM");
    QTemporaryDir dir;
    runTask(default_cloud::startEmbedded(dir.path()));
    // The capture has to exist before the code is asked for, or the line would be missed.
    LogCapture log;
    auto auth = default_cloud::auth();
    QString verificationId;
    auth->verifyPhoneNumber(QStringLiteral("+919812345678"), 120'000, std::nullopt,
                            {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
    for (int i = 0; i < 50 && verificationId.isEmpty(); ++i) testing_support::drainEvents();
    ASSERT_FALSE(verificationId.isEmpty());
    const QString prefix = QStringLiteral("[Auth] development mode: sign-in code for +919812345678 is ");
    QString code;
    for (const QString &line : log.lines())
        if (line.startsWith(prefix)) code = line.mid(prefix.size());
    // This also fails when no line matched, as the code is then empty with size 0.
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(runTask(auth->signInWithPhoneCredential({verificationId, code})).uid.isEmpty());
    default_cloud::markNotStarted(QStringLiteral("the test ended"));
}

TEST(DefaultCloudTest, AnUnusableFolderFailsTheStart) {
    // /proc belongs to the kernel and takes no new folders, even from root, so the start fails for
    // every user.
    EXPECT_ANY_THROW(runTask(default_cloud::startEmbedded(QStringLiteral("/proc/no-cloud-here"))));
}

}  // namespace
