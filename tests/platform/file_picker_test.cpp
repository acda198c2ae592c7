/*
 * Drives platform::pickFile without a user: the test starts the task, finds the dialog it opened
 * under the parent widget, and accepts or rejects it from code. The task must then finish with the
 * chosen path or with nothing, and the dialog must be gone. Both outcomes run through the same
 * body, chosen by PickCase.
 */
#include "platform/file_picker.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum class Answer { Pick, Cancel };

struct PickCase {
    const char *name;
    Answer answer;
    bool picked;
};

class PickFileTest : public ::testing::TestWithParam<PickCase> {};

// The dialog deletes itself as it closes; the answer must still come back.
TEST_P(PickFileTest, AnswersThePickedFileOnlyWhenOneWasChosen) {
    QTemporaryDir folder;
    const QString logo = folder.filePath("logo.png");
    {
        QFile file(logo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    QWidget parent;
    // The task is started but not waited for, since it can't finish before the dialog is answered
    // below.
    const auto outcome = testing_support::startTask(
        platform::pickFile(&parent, QStringLiteral("Choose a logo"), QStringLiteral("Images (*.png *.jpg)")));
    auto *dialog = parent.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    // A QPointer turns null when its object is deleted, so it can be checked at the end where the
    // plain pointer would dangle.
    const QPointer<QFileDialog> shown(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a logo"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.png *.jpg)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    if (GetParam().answer == Answer::Pick) {
        dialog->setDirectory(folder.path());
        dialog->selectFile(logo);
        // Called by name because QFileDialog declares accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
    } else {
        QMetaObject::invokeMethod(dialog, "reject");
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome->has_value(); }, 2000));
    // The outer optional tells that the task has finished, the inner one whether a file was
    // chosen. Cancel therefore gives a filled outer and an empty inner value.
    EXPECT_EQ(**outcome, GetParam().picked ? std::optional<QString>(logo) : std::nullopt);
    // Deletions requested with deleteLater() wait for an event loop, and none is running here, so
    // they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the dialog is gone once it answered";
}

INSTANTIATE_TEST_SUITE_P(Answers, PickFileTest,
                         ::testing::Values(PickCase{"Pick", Answer::Pick, true},
                                           PickCase{"Cancel", Answer::Cancel, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
