#include "app/cloud_start.h"

#include "cloud/client/firestore.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using testing_support::runTask;

QCoro::Task<QVariantMap> writeAndRead() {
    auto doc = cloud::Firestore::instance().doc(QStringLiteral("restaurants/owner-1"));
    QVariantMap fields;
    fields.insert(QStringLiteral("name"), QStringLiteral("Cafe"));
    co_await doc.set(fields, cloud::SetOptions::merge());
    const auto snap = co_await doc.get();
    co_return snap.data();
}

TEST(CloudStartTest, EmbeddedCloudKeepsItsFilesInTheDataFolder) {
    QTemporaryDir dir;
    runTask(cloud_start::startEmbedded(dir.path()));
    EXPECT_TRUE(cloud::Firestore::instance().isStarted());
    EXPECT_EQ(runTask(writeAndRead()).value(QStringLiteral("name")), QVariant(QStringLiteral("Cafe")));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("cloud/engine.sqlite"))));

    cloud_start::markNotStarted(QStringLiteral("the cloud did not start"));
    EXPECT_FALSE(cloud::Firestore::instance().isStarted());
    EXPECT_THROW(runTask(writeAndRead()), cloud::Error);
}

TEST(CloudStartTest, AnUnusableFolderFailsTheStart) {
    EXPECT_ANY_THROW(runTask(cloud_start::startEmbedded(QStringLiteral("/proc/no-cloud-here"))));
}

}  // namespace
