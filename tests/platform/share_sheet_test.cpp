/*
 * Exercises DesktopShareSheet with lambdas in place of the desktop: one opens a path, one takes
 * the clipboard text, and an optional one takes a message for the user. Sharing a file copies it
 * into a Zerbano folder under the given documents path and then tries to open the copy. The
 * opener's answer decides whether a message follows, and only a failed copy raises an error. The
 * tests record what each lambda received and read the copy back from disk.
 */
#include "platform/share_sheet.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper; the test is
// marked failed but runs on.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as empty, so comparing with non-empty content also proves that the copy
// exists.
QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DesktopShareSheet, KeepsACopyUnderZerbanoAndOpensIt) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    const QString report = temp.filePath("zreport_s1.pdf");
    write(report, "%PDF first");
    QStringList opened, copied;
    platform::DesktopShareSheet sheet(
        documents.path(),
        [&](const QString &path) {
            opened << path;
            return true;
        },
        [&](const QString &text) { copied << text; });
    // The opener gets the path of the copy, not of the temporary report, so what the user sees is
    // the file that stays.
    testing_support::runTask(sheet.shareFile(report, "Z-Report", QString()));
    const QString kept = documents.filePath("Zerbano/zreport_s1.pdf");
    EXPECT_EQ(opened, QStringList{kept});
    EXPECT_EQ(copied, QStringList{"Z-Report"}) << "the text waits on the clipboard for a chat";
    testing_support::runTask(sheet.shareText("Order here", "Subject"));
    EXPECT_EQ(copied.last(), "Order here");
    EXPECT_EQ(read(kept), "%PDF first");

    // Same file name, new content: the second share meets an existing copy and has to overwrite
    // it.
    write(report, "%PDF second");
    testing_support::runTask(sheet.shareFile(report, "Z-Report", QString()));
    EXPECT_EQ(read(kept), "%PDF second") << "a new report of the same shift replaces the copy";
}

TEST(DesktopShareSheet, AKeptFileNoApplicationOpensIsSavedAndSaysWhere) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    const QString report = temp.filePath("sales_report_20261219_1510.csv");
    write(report, "Total Sales,1209.00\r\n");
    QStringList told, copied;
    // The opener answers false, as when no application handles the file. That is no error, since
    // the copy is already kept; the last lambda is told its location instead.
    platform::DesktopShareSheet sheet(
        documents.path(), [](const QString &) { return false; }, [&](const QString &text) { copied << text; },
        [&](const QString &text) { told << text; });
    EXPECT_NO_THROW(testing_support::runTask(sheet.shareFile(report, "Sales", QString(), "text/csv")));
    const QString kept = documents.filePath("Zerbano/sales_report_20261219_1510.csv");
    EXPECT_EQ(read(kept), "Total Sales,1209.00\r\n");
    EXPECT_EQ(told, QStringList{"Saved to " + QDir::toNativeSeparators(kept)});
    EXPECT_EQ(copied, QStringList{"Sales"});
}

TEST(DesktopShareSheet, AnOpenedFileSaysNothingOfItsOwn) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    const QString report = temp.filePath("zreport_s1.pdf");
    write(report, "%PDF");
    QStringList told;
    // Same setup with an opener that answers true, so the message lambda must stay unused.
    platform::DesktopShareSheet sheet(
        documents.path(), [](const QString &) { return true; }, [](const QString &) {},
        [&](const QString &text) { told << text; });
    testing_support::runTask(sheet.shareFile(report, "Z-Report", QString()));
    EXPECT_TRUE(told.isEmpty()) << "the opened application shows the file";
}

TEST(DesktopShareSheet, OnlyACopyThatCannotBeKeptIsAnError) {
    QTemporaryDir temp;
    QTemporaryDir documents;
    // A plain file named Zerbano takes the place of the folder, so the folder can't be created.
    write(documents.filePath("Zerbano"), "a file where the folder should be");
    const QString report = temp.filePath("zreport_s1.pdf");
    write(report, "%PDF");
    QStringList told;
    // Builds a new sheet per case, while all of them report into the same told list, which is
    // checked once after the loop.
    const auto sheetIn = [&](const QString &folder) {
        return platform::DesktopShareSheet(
            folder, [](const QString &) { return false; }, [](const QString &) {},
            [&](const QString &text) { told << text; });
    };
    // Each case breaks one side only: the first has a usable folder but no source file, the second
    // a good source but a blocked folder.
    const struct {
        const char *why;
        QString documents;
        QString file;
    } cases[] = {{"the file to share is missing", temp.path(), temp.filePath("missing.pdf")},
                 {"no folder can be made for the copy", documents.path(), report}};
    for (const auto &c : cases) {
        auto sheet = sheetIn(c.documents);
        EXPECT_THROW(testing_support::runTask(sheet.shareFile(c.file, "Z-Report", QString())), std::runtime_error)
            << c.why;
    }
    EXPECT_TRUE(told.isEmpty()) << "nothing was saved, so nothing says so";
}

}  // namespace
