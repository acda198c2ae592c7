// A till whose local store cannot open shows the store error screen and nothing else.
#include "app/box_cut_notice.h"
#include "app/till_start.h"
#include "core/database/box/box_file.h"
#include "core/database/database_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// A till over a temporary data folder, with the real local store and the other steps recorded.
class TillStart : public ::testing::Test {
protected:
    // The data folder is made beforehand because the cases put obstacles in it before the store is
    // opened.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    // The store is reached through static calls, so it would stay open into the next test. This
    // also runs before dir_ is destroyed and its files are removed.
    void TearDown() override { DatabaseService::shutdown(); }

    // Asks BoxStorage for the path instead of spelling it out, so the tests prepare the folder
    // that belongs to the same "Local" place given to the store.
    QString folder() const { return BoxStorage::dataFolderFor(dir_.filePath("Local")); }

    // Gives the error screen, or null when the till ran. Opening the store is real and leaves no
    // entry in done, so a good run begins with "seed region".
    std::unique_ptr<StoreErrorScreen> start() {
        const BoxStorage::Places places{dir_.filePath("Local"), dir_.filePath("Documents")};
        StartupSteps steps{
            .openLocalStore = [places] { return DatabaseService::initialize(places); },
            .seedRegion = [this]() -> QCoro::Task<void> {
                done << "seed region";
                co_return;
            },
            .startCloud = [this]() -> QCoro::Task<void> {
                done << "cloud";
                co_return;
            },
            .installLog = [this] { done << "log"; },
            .menuItems = [] { return std::vector<std::shared_ptr<MenuItem>>{}; },
            .prewarmPictures = [](QStringList) -> QCoro::Task<void> { co_return; },
            .runRootView = [this](bool) { done << "root view"; },
        };
        // The folder is passed as a function, since this line is evaluated before openLocalStore
        // has run.
        return runTask(startTill(std::move(steps), [] { return DatabaseService::store().folder(); }));
    }

    // A missing label gives an empty text, so a check for wording fails instead of crashing. A
    // check that wording is absent would pass, so it needs a positive check on the same label
    // beside it.
    static QString textOf(QWidget &screen, const char *name) {
        auto *label = screen.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    QTemporaryDir dir_;
    QStringList done;
};

TEST_F(TillStart, BrokenOrLockedFolderShowsTheStoreErrorScreenInsteadOfTheTill) {
    struct Case {
        const char *name;
        // Returns whatever must stay alive to keep the folder broken, or null when the obstacle
        // lies on disk.
        std::function<std::unique_ptr<box::BoxFile>(const QString &folder)> breakFolder;
        QString says;
        QString hides;  // of the error's own text, which is the log's
    };
    const std::vector<Case> cases = {
        {"a folder where the bills box should be",
         [](const QString &folder) {
             // A directory takes the name of the box file, so the path exists but cannot be opened
             // as a file.
             QDir().mkpath(QDir(folder).filePath("bills.box"));
             return nullptr;
         },
         "\"bills\" data could not be read", "bills.box"},
        {"a second window holding the settings box",
         [](const QString &folder) {
             // An open BoxFile plays the other window: it holds the settings box for as long as
             // the returned pointer lives.
             auto held = std::make_unique<box::BoxFile>(folder, "settings");
             held->open();
             return held;
         },
         "Another window of the till is already open on this data", "settings.box"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, or the bills.box directory of the first case would still be
        // there in the second and decide its message.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        done.clear();
        // Kept in a variable until the end of the pass. Dropping the result would close the
        // settings box before start() tries to open it.
        const auto held = c.breakFolder(folder());
        std::unique_ptr<StoreErrorScreen> screen = start();
        ASSERT_TRUE(screen);
        EXPECT_EQ(done, QStringList{"log"}) << "ran " << done.join(", ").toStdString()
                                            << " without a store; only the log file is installed, to keep the cause";
        EXPECT_EQ(screen->objectName(), "storeError");
        EXPECT_TRUE(screen->isVisible());
        EXPECT_TRUE(textOf(*screen, "storeError.message").contains(c.says))
            << textOf(*screen, "storeError.message").toStdString();
        EXPECT_FALSE(textOf(*screen, "storeError.message").contains(c.hides))
            << textOf(*screen, "storeError.message").toStdString();
        EXPECT_TRUE(textOf(*screen, "storeError.folder").contains(QDir::toNativeSeparators(folder())))
            << textOf(*screen, "storeError.folder").toStdString();

        // Quitting is the only way on.
        const auto buttons = screen->findChildren<QPushButton *>();
        // ASSERT, because buttons[0] is read next and must exist.
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->objectName(), "storeError.quit");
        QSignalSpy quit(screen.get(), &StoreErrorScreen::quitRequested);
        buttons[0]->click();
        EXPECT_EQ(quit.count(), 1);
        // TearDown runs once, after both cases, so each pass shuts the store down itself before
        // the next one clears the folder.
        DatabaseService::shutdown();
    }
}

TEST_F(TillStart, HealthyFolderRunsTheTill) {
    EXPECT_FALSE(start());
    // Here the log comes after the cloud step, while in the broken cases it is the one step that
    // runs.
    EXPECT_EQ(done, QStringList({"seed region", "cloud", "log", "root view"}));
}

TEST(BoxCutNotice, NamesTheSettingsAndBillsBoxesAndTheirCopies) {
    // The menu_items cut comes first, so the warning has to pick out the bills box by name, not by
    // position.
    const std::vector<box::BoxCut> cuts = {
        {"menu_items", 40, "/data/menu_items.box.damaged-2026-12-17T21-20-05"},
        {"bills", 1234, "/data/bills.box.damaged-2026-12-17T21-20-05"},
    };
    const QString text = boxCutWarning(cuts);
    EXPECT_TRUE(text.contains("The bills box was damaged: 1234 byte(s)")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators("/data/bills.box.damaged-2026-12-17T21-20-05")));
    EXPECT_FALSE(text.contains("menu_items")) << "other boxes are only logged";
    // A cut in another box alone gives an empty warning, and for the same input showBoxCutNotice
    // below gives null instead of an empty window.
    EXPECT_TRUE(boxCutWarning({cuts[0]}).isEmpty());
    EXPECT_TRUE(boxCutWarning({{"settings", 7, "/data/settings.box.damaged-x"}}).contains("The settings box"));

    QWidget window;
    EXPECT_EQ(showBoxCutNotice(&window, {cuts[0]}), nullptr);
    QWidget *notice = showBoxCutNotice(&window, cuts);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->objectName(), "boxCutNotice");
    auto *ok = notice->findChild<QAbstractButton *>("boxCutNotice.ok");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(notice->isVisible());
    // Checked right after the click, with no event loop run between, so the notice has to hide at
    // once.
    ok->click();
    EXPECT_FALSE(notice->isVisible());
}

}  // namespace
