#include "platform/share_sheet.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DesktopShareSheet, KeepsACopyUnderZerbanoAndOpensIt) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    const QString report = temp.filePath("zreport_s1.pdf");
    write(report, "%PDF first");
    QStringList opened;
    platform::DesktopShareSheet sheet(documents.path(), [&](const QString &path) {
        opened << path;
        return true;
    });
    testing_support::runTask(sheet.shareFile(report, "Z-Report", QString()));
    const QString kept = documents.filePath("Zerbano/zreport_s1.pdf");
    EXPECT_EQ(opened, QStringList{kept});
    EXPECT_EQ(read(kept), "%PDF first");

    write(report, "%PDF second");
    testing_support::runTask(sheet.shareFile(report, "Z-Report", QString()));
    EXPECT_EQ(read(kept), "%PDF second") << "a new report of the same shift replaces the copy";
}

TEST(DesktopShareSheet, NoApplicationToOpenItIsAnError) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    const QString report = temp.filePath("zreport_s1.pdf");
    write(report, "%PDF");
    platform::DesktopShareSheet sheet(documents.path(), [](const QString &) { return false; });
    EXPECT_THROW(testing_support::runTask(sheet.shareFile(report, "Z-Report", QString())), std::runtime_error);
    EXPECT_THROW(testing_support::runTask(sheet.shareFile(temp.filePath("missing.pdf"), "Z-Report", QString())),
                 std::runtime_error);
}

}  // namespace
