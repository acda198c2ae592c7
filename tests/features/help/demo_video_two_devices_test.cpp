// The maker uploads the "menu" demo on the founder page of one device; another restaurant's
// device then shows the menu's help button, which opens the video by itself once (the error
// text here, without a media backend) and again on a tap. The embedded cloud's real functions
// and file storage stand between them.
#include "features/help/demo_help_button.h"
#include "features/help/demo_player_sheet.h"
#include "features/help/demo_video_config.h"
#include "features/help/founder_demo_screen.h"
#include "features/help/help_providers.h"
#include "features/help/object_names.h"

#include "cloud/auth/device_fixture.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "core/state/provider_container.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

using namespace features::help;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class DemoVideoTwoDevices : public device_testing::EmbeddedCloud {
protected:
    DemoVideoTwoDevices() : maker(device(QStringLiteral("maker"))), till(device(QStringLiteral("till"))) {
        FirebaseService::resetForTests();
        FirebaseService::setStore(&gateway);
        // The maker signs in with the number the server names, and claims the maker's rights.
        signInByPhone(maker, QStringLiteral("+971501234567"), QStringLiteral("222222"));
        const QVariantMap claim =
            testing_support::runTask(maker.functions->call(QStringLiteral("claimSuperadmin"), QVariantMap()));
        EXPECT_EQ(claim.value(QStringLiteral("success")), QVariant(true));
        testing_support::runTask(till.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
        drainEvents();
    }
    ~DemoVideoTwoDevices() override {
        makerScreens.reset();
        tillWindow.reset();
        settle();
        makerState.reset();
        tillState.reset();
        firebase::connectCloudServices(nullptr, nullptr, nullptr);
        FirebaseService::setStore(nullptr);
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
        FirebaseService::resetForTests();
    }

    static void settle() {
        for (int i = 0; i < 10; ++i) drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }
    template <typename T = QWidget>
    static T *shown(QWidget &window, const QString &name) {
        for (T *w : window.findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    static int sheetsOpen(QWidget &window) {
        int n = 0;
        for (DemoPlayerSheet *sheet : window.findChildren<DemoPlayerSheet *>()) n += sheet->isVisible() ? 1 : 0;
        return n;
    }
    // The till's menu bar with its help button, as the menu screen places it.
    DemoHelpButton *openTillMenuBar() {
        tillWindow = std::make_unique<QWidget>();
        tillWindow->resize(393, 851);
        auto *bar = new QWidget(tillWindow.get());
        auto *row = new QHBoxLayout(bar);
        auto *button = new DemoHelpButton(QStringLiteral("menu"), *tillState);
        row->addWidget(button);
        tillWindow->show();
        settle();
        return button;
    }

    testing_support::LocalBoxes boxes;
    firebase::ClientCloudStore gateway;
    device_testing::Device maker;
    device_testing::Device till;
    std::unique_ptr<state::ProviderContainer> makerState;
    std::unique_ptr<state::ProviderContainer> tillState;
    std::unique_ptr<testing_support::ScreenHarness> makerScreens;
    std::unique_ptr<QWidget> tillWindow;
    QTemporaryDir files;
};

TEST_F(DemoVideoTwoDevices, AMenuDemoUploadedByTheMakerOpensOnceByItselfOnAnotherRestaurantsMenu) {
    // The maker's device: the founder page, its file picker answering with a small MP4.
    const QString clip = files.filePath(QStringLiteral("menu.mp4"));
    {
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) + QByteArray(4096, '\x01'));
    }
    cloud::Firestore::setInstance(maker.db);
    firebase::connectCloudServices(maker.functions, maker.auth, maker.files);
    DemoVideoGateway upload = serverDemoVideoGateway();
    upload.pickVideo = [clip]() -> QCoro::Task<std::optional<QString>> { co_return clip; };
    makerState = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{demoVideoGatewayProvider.overrideWithValue(upload)});
    makerScreens = std::make_unique<testing_support::ScreenHarness>(QSize(1366, 768));
    makerScreens->show(new FounderDemoScreen(*makerState, &makerScreens->window()));
    settle();
    QToolButton *uploadMenu = shown<QToolButton>(makerScreens->window(), QStringLiteral("founderDemo.upload.menu"));
    ASSERT_NE(uploadMenu, nullptr);
    EXPECT_EQ(uploadMenu->toolTip(), QStringLiteral("Upload"));
    uploadMenu->click();
    ASSERT_TRUE(waitUntil([&] {
        auto *snack = shown<QLabel>(makerScreens->window(), QStringLiteral("snackBar.text"));
        return snack && snack->text().startsWith(QStringLiteral("Menu demo uploaded"));
    }));
    settle();
    EXPECT_EQ(shown<QLabel>(makerScreens->window(), QStringLiteral("founderDemo.status.menu"))->text(), QStringLiteral("Video set"));
    const QVariantMap videos = stored(QStringLiteral("app_config/demo_videos")).value_or(QVariantMap());
    const QVariantMap menu = videos.value(QStringLiteral("menu")).toMap();
    EXPECT_EQ(menu.value(QStringLiteral("title")), QStringLiteral("Menu — how to"));
    EXPECT_TRUE(menu.value(QStringLiteral("url")).toString().contains(QStringLiteral("app_config%2Fdemo_videos%2Fmenu.mp4")))
        << menu.value(QStringLiteral("url")).toString().toStdString();
    makerScreens.reset();
    makerState.reset();
    firebase::connectCloudServices(nullptr, nullptr, nullptr);
    settle();

    // Another restaurant's till: its own state, the real map source, cache and seen flags; the
    // real player, which has no backend here.
    cloud::Firestore::setInstance(till.db);
    tillState = std::make_unique<state::ProviderContainer>();
    DemoHelpButton *button = openTillMenuBar();
    ASSERT_TRUE(waitUntil([&] { return sheetsOpen(*tillWindow) == 1; }));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->objectName(), names::demoHelpPrefix + QStringLiteral("menu"));
    EXPECT_TRUE(testing_support::runTask(DemoSeen::isSeen(QStringLiteral("menu"))));
    EXPECT_EQ(shown<QLabel>(*tillWindow, names::demoPlayerTitle)->text(), QStringLiteral("Menu — how to"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(*tillWindow, names::demoPlayerError); }));
    EXPECT_EQ(shown<QLabel>(*tillWindow, names::demoPlayerError)->text(), QStringLiteral("Could not load the video."));
    shown<QAbstractButton>(*tillWindow, names::demoPlayerGotIt)->click();
    settle();
    EXPECT_EQ(sheetsOpen(*tillWindow), 0);

    // The menu opened again: the button, no sheet by itself; a tap opens it.
    DemoHelpButton *again = openTillMenuBar();
    settle();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(sheetsOpen(*tillWindow), 0);
    again->click();
    settle();
    EXPECT_EQ(sheetsOpen(*tillWindow), 1);
}

}  // namespace
