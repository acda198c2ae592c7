// The help button headless: hidden without a video, opening by itself once per key (also when
// the map arrives late), the player's error text, and the founder page's buttons.
#include "features/help/demo_help_button.h"
#include "features/help/demo_player_sheet.h"
#include "features/help/demo_video_config.h"
#include "features/help/founder_demo_screen.h"
#include "features/help/help_providers.h"
#include "features/help/object_names.h"

#include "core/state/provider_container.h"
#include "platform/video_player.h"
#include "support/screen_harness.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace features::help;
using testing_support::ScreenHarness;

namespace {

// Runs the help button, the player sheet and the founder page in a test window, with the video
// map, seen flags, file picker and video backend replaced by fakes. The fixture's constructor
// installs the fakes, which read its plain fields when they are called, so a test sets those
// fields before the step that uses them. Calls to the seen flags and the picker are logged in
// events, which lets a test check their order as well as what is on screen. The fakes point back
// into the fixture, so the widgets must be destroyed before it.
class FakePlayer : public platform::VideoPlayer {
public:
    // The release count lives in the fixture, so it can still be read after the player itself is
    // destroyed.
    FakePlayer(QWidget *parent, bool plays, int *releases) : VideoPlayer(parent), plays_(plays), releases_(releases) {}
    void load(const QUrl &) override {
        // The zero timer delivers the answer from the event loop, after load has returned. Passing
        // this as the context drops the answer if the player is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (plays_)
                emit ready(4.0 / 3.0);
            else
                emit failed(QStringLiteral("no backend"));
        });
    }
    void release() override { ++*releases_; }

private:
    bool plays_;
    int *releases_;
};

class DemoHelpTest : public ::testing::Test {
protected:
    DemoHelpTest() {
        // Reads playerPlays each time a player is created, so a test can switch from failing to
        // playing between two sheets.
        platform::setVideoPlayerFactory(
            [this](QWidget *parent, QColor) { return new FakePlayer(parent, playerPlays, &releases); });
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            demoVideoConfigProvider.overrideWith([this](state::Ref &) {
                return std::make_unique<DemoVideoConfig>(DemoVideoSource{
                    [this]() -> QCoro::Task<DemoVideoMap> {
                        // With mapOpen false the fetch waits here until the test releases the
                        // gate, which imitates a map that arrives after the button is built.
                        if (!mapOpen) co_await mapGate.wait();
                        co_return DemoVideoMap(cloud);
                    },
                    []() -> QCoro::Task<QString> { co_return QString(); },
                    [](QString) -> QCoro::Task<void> { co_return; }});
            }),
            demoSeenFlagsProvider.overrideWithValue(DemoSeenFlags{[this](QString key) -> QCoro::Task<bool> {
                                                                      // Logged before answering, so events shows the
                                                                      // question even when the key turns out to be unseen.
                                                                      events << QStringLiteral("isSeen ") + key;
                                                                      co_return seen.contains(key);
                                                                  },
                                                                  [this](QString key) -> QCoro::Task<> {
                                                                      events << QStringLiteral("markSeen ") + key;
                                                                      seen << key;
                                                                      co_return;
                                                                  }}),
            demoVideoGatewayProvider.overrideWithValue(
                DemoVideoGateway{[this]() -> QCoro::Task<std::optional<QString>> {
                                     events << QStringLiteral("pick");
                                     // No value stands for a cancelled picker. The upload, record
                                     // and remove functions after it are left empty, so the flow
                                     // has to end at this point.
                                     co_return std::nullopt;
                                 },
                                 {},
                                 {},
                                 {}}),
        });
    }
    ~DemoHelpTest() override {
        // The window goes first, while the container its widgets refer to and the player factory
        // still exist.
        harness.reset();
        platform::setVideoPlayerFactory({});
    }

    // A bar holding the button, as a screen places it.
    DemoHelpButton *openBar(const QString &key) {
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        auto *button = new DemoHelpButton(key, *container);
        row->addWidget(button);
        harness->show(bar);
        return button;
    }
    // Counts hidden sheets too, so 0 after closing means the sheet is gone and not merely
    // invisible.
    int sheetsOpen() { return harness->window().findChildren<DemoPlayerSheet *>().size(); }

    // Only "menu" has a video; any other key a test uses stands for a screen without one.
    DemoVideoMap cloud{{QStringLiteral("menu"), {QStringLiteral("https://v/menu.mp4"), QStringLiteral("Menu — how to")}}};
    testing_support::Gate mapGate;
    bool mapOpen = true;
    bool playerPlays = false;
    int releases = 0;
    QSet<QString> seen;
    QStringList events;
    std::unique_ptr<state::ProviderContainer> container;
    // Declared after the container, so by default it would also be destroyed before it.
    std::unique_ptr<ScreenHarness> harness = std::make_unique<ScreenHarness>();
};

// Without a video the seen flag is not even looked up, which the empty event log proves.
TEST_F(DemoHelpTest, AKeyWithoutVideoShowsNoButtonAndNeverAsks) {
    DemoHelpButton *button = openBar(QStringLiteral("reports"));
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(sheetsOpen(), 0);
}

// The kitchen display holds its button as a plain widget: it reads "hasVideo" and tells the
// button whether its bar has room, and the button shows only with a video and room.
TEST_F(DemoHelpTest, ABarWithoutRoomOrAKeyWithoutVideoHidesTheButtonAndATapStillAnswers) {
    // Both keys are marked seen beforehand so that no sheet opens by itself; the single sheet
    // counted at the end then comes from the tap.
    seen << QStringLiteral("menu") << QStringLiteral("kitchen");
    DemoHelpButton *kitchen = openBar(QStringLiteral("kitchen"));
    EXPECT_FALSE(kitchen->property("hasVideo").toBool());
    EXPECT_FALSE(kitchen->isVisible());
    // A tap that reaches it all the same (a menu entry kept from before) says why nothing plays.
    kitchen->click();
    ScreenHarness::settle();
    EXPECT_EQ(sheetsOpen(), 0);
    EXPECT_EQ(harness->snackText(), kNoDemoVideo);

    DemoHelpButton *menu = openBar(QStringLiteral("menu"));
    // The key has a video, so from here on only shownInBar decides whether the button is visible.
    EXPECT_TRUE(menu->property("hasVideo").toBool());
    EXPECT_TRUE(menu->isVisible());
    menu->setProperty("shownInBar", false);  // a phone's bar moves it behind "More"
    EXPECT_FALSE(menu->isVisible());
    menu->setProperty("shownInBar", true);
    EXPECT_TRUE(menu->isVisible());
    menu->click();
    ScreenHarness::settle();
    EXPECT_EQ(sheetsOpen(), 1) << "a tap opens the player";
}

TEST_F(DemoHelpTest, ALateMapOpensTheVideoOnceMarkedSeenFirstThenTheErrorWithoutABackend) {
    // Must be set before the bar is opened, because the fetch checks it when the load begins.
    mapOpen = false;
    DemoHelpButton *button = openBar(QStringLiteral("menu"));
    EXPECT_FALSE(button->isVisible());
    mapGate.release();
    ScreenHarness::settle();
    EXPECT_TRUE(button->isVisible());
    // One lookup and one mark, in this order: a key that was already seen would log only the
    // lookup.
    EXPECT_EQ(events, (QStringList{QStringLiteral("isSeen menu"), QStringLiteral("markSeen menu")}));
    ASSERT_EQ(sheetsOpen(), 1);
    EXPECT_EQ(harness->text(names::demoPlayerTitle), QStringLiteral("Menu — how to"));
    // playerPlays is still false, so the fake reports "no backend"; the sheet shows its own fixed
    // sentence instead of that reason.
    auto *error = harness->find<QLabel>(names::demoPlayerError);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Could not load the video."));
    harness->click(names::demoPlayerGotIt);
    EXPECT_EQ(sheetsOpen(), 0);
    // Only a lower bound: the sheet has to release its player, but how many times it does so is
    // left open.
    EXPECT_GE(releases, 1);

    // A second visit to the screen finds the key seen: no sheet by itself, the button still plays it.
    events.clear();
    DemoHelpButton *again = openBar(QStringLiteral("menu"));
    // The lookup finds the key seen, so no second mark follows and no sheet opens.
    EXPECT_EQ(events, QStringList{QStringLiteral("isSeen menu")});
    EXPECT_EQ(sheetsOpen(), 0);
    // Set before the tap, since the value is copied into the player when the factory creates it.
    playerPlays = true;
    again->click();
    ScreenHarness::settle();
    ASSERT_EQ(sheetsOpen(), 1);
    auto *video = harness->find<QWidget>(names::demoPlayerVideo);
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    harness->click(names::demoPlayerClose);
    EXPECT_EQ(sheetsOpen(), 0);
}

// The map holds only "menu", so that row offers preview, replace and remove, while "kot" offers
// upload alone.
TEST_F(DemoHelpTest, FounderPageShowsButtonsByStateAndACancelledPickerChangesNothing) {
    harness->show(new FounderDemoScreen(*container));
    // A missing widget and a hidden one both count as not visible, so these checks hold whether
    // the page hides a button or leaves it out.
    auto visible = [&](const QString &name) {
        auto *w = harness->find<QWidget>(name);
        return w && w->isVisible();
    };
    EXPECT_TRUE(visible("founderDemo.preview.menu"));
    EXPECT_TRUE(visible("founderDemo.upload.menu"));
    EXPECT_TRUE(visible("founderDemo.remove.menu"));
    EXPECT_EQ(harness->find<QToolButton>("founderDemo.upload.menu")->toolTip(), QStringLiteral("Replace"));
    EXPECT_EQ(harness->text("founderDemo.status.menu"), QStringLiteral("Video set"));
    EXPECT_FALSE(visible("founderDemo.preview.kot"));
    EXPECT_TRUE(visible("founderDemo.upload.kot"));
    EXPECT_FALSE(visible("founderDemo.remove.kot"));
    EXPECT_EQ(harness->text("founderDemo.status.kot"), QStringLiteral("No video"));

    harness->click("founderDemo.upload.kot");
    // The pick is the only event. After it the row is no longer busy, its upload button is back,
    // and no message appears.
    EXPECT_EQ(events, QStringList{QStringLiteral("pick")});
    EXPECT_FALSE(visible("founderDemo.busy.kot"));
    EXPECT_TRUE(visible("founderDemo.upload.kot"));
    EXPECT_EQ(harness->snackText(), QString());
}

}  // namespace
