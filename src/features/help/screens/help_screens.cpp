// The help area for zerbano-screens: the terms, privacy and help pages; a bar with the help
// button; the player sheet loading and failed; the founder page with keys set, unset and busy.
#include "core/state/provider_container.h"
#include "features/help/demo_help_button.h"
#include "features/help/demo_player_sheet.h"
#include "features/help/demo_video_config.h"
#include "features/help/founder_demo_screen.h"
#include "features/help/help_providers.h"
#include "features/help/help_support_screen.h"
#include "features/help/legal_screen.h"
#include "platform/video_player.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>

using namespace features::help;

namespace {

using screens::settle;

// Never answers: an upload that stays busy.
using NoAnswer = screens::NoAnswer<>;

// A player that keeps loading.
class LoadingPlayer : public platform::VideoPlayer {
    Q_OBJECT
public:
    using VideoPlayer::VideoPlayer;
    // With load() and release() both empty, this player never reports a video as ready or failed,
    // which holds the sheet in its loading state.
    void load(const QUrl &) override {}
    void release() override {}
};

// Only "menu" and "kot" have a video. The other entries lean on that: the "reports" button has
// none to offer, and "cashier" is a key without a video on the founder page.
DemoVideoMap fixtureVideos() {
    return {{QStringLiteral("menu"), {QStringLiteral("https://files.example/app_config/demo_videos/menu.mp4"),
                                      QStringLiteral("Menu — how to")}},
            {QStringLiteral("kot"), {QStringLiteral("https://files.example/app_config/demo_videos/kot.mp4"),
                                     QStringLiteral("KOT / Printers — how to")}}};
}

// The owner with the fixture's videos, every key seen, and a gateway whose uploads never end.
void signInWithVideos(FixtureRestaurant &r) {
    // The lambdas below capture this map by value, since they are called after this function has
    // returned.
    const DemoVideoMap videos = fixtureVideos();
    r.signIn(r.ownerSession(),
             {demoVideoConfigProvider.overrideWith([videos](state::Ref &) {
                  // A real DemoVideoConfig runs over canned answers: the first function returns
                  // the map at once, and the last accepts its argument and drops it, so nothing is
                  // stored between pictures.
                  return std::make_unique<DemoVideoConfig>(DemoVideoSource{
                      [videos]() -> QCoro::Task<DemoVideoMap> { co_return DemoVideoMap(videos); },
                      []() -> QCoro::Task<QString> { co_return QString(); },
                      [](QString) -> QCoro::Task<void> { co_return; }});
              }),
              demoVideoGatewayProvider.overrideWithValue(DemoVideoGateway{
                  []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/videos/menu.mp4"); },
                  [](QString, QString) -> QCoro::Task<std::optional<QString>> {
                      // The await never completes, so the co_return below it is not reached and
                      // the founder page stays busy. The picker above answers with a path at once,
                      // so no file dialog opens.
                      co_await NoAnswer{};
                      co_return std::nullopt;
                  },
                  [](QString, QString, QString) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); },
                  [](QString) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); }})});
}

// A bar as a screen places the button in, beside its title.
QWidget *barWithButton(state::ProviderContainer &container) {
    // The title has stretch 1 and takes the spare width, which pushes the buttons to the right end
    // of the bar.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Menu Management")), 1);
    bar->addWidget(new DemoHelpButton(QStringLiteral("menu"), container));
    bar->addWidget(new DemoHelpButton(QStringLiteral("reports"), container));  // no video: no space
    column->addLayout(bar);
    column->addStretch(1);
    return page;
}

// Makes the entry for the player sheet opened from the bar's menu button. `loading` picks the
// player: true puts in LoadingPlayer, false leaves the current factory as it is.
screens::Entry playerEntry(const QString &name, bool loading) {
    return screens::Entry{
        .name = name,
        .signIn = signInWithVideos,
        .build = [](screens::Context &c) -> QWidget * { return barWithButton(c.restaurant.container()); },
        .state =
            [loading](screens::Context &, QWidget *screen) {
                // The order matters: settle so that the videos can reach the button, set the
                // factory before the click that opens the sheet, then settle again so that the
                // sheet is up for the picture.
                settle();
                if (loading)
                    platform::setVideoPlayerFactory([](QWidget *parent, QColor) { return new LoadingPlayer(parent); });
                // If the button is not found the click is skipped, and the picture shows the bar
                // without a sheet.
                if (auto *button = screen->findChild<QToolButton *>(QStringLiteral("demoHelp.menu"))) button->click();
                settle();
                // The factory is global, so it is cleared here to keep LoadingPlayer out of
                // entries that run later. Clearing comes after the second settle, so a player made
                // while the sheet opens still comes from the factory set above.
                platform::setVideoPlayerFactory({});
            }};
}

}  // namespace

// The three text pages need no sign-in because they take no provider container; the entries that
// show the button, the sheet or the founder page use signInWithVideos.
void registerHelpScreens(screens::Registry &registry) {
    registry.add(screens::Entry{.name = QStringLiteral("help.terms"),
                                .build = [](screens::Context &) -> QWidget * { return new TermsScreen; }});
    registry.add(screens::Entry{.name = QStringLiteral("help.privacy"),
                                .build = [](screens::Context &) -> QWidget * { return new PrivacyPolicyScreen; }});
    registry.add(screens::Entry{.name = QStringLiteral("help.support"),
                                .build = [](screens::Context &) -> QWidget * { return new HelpSupportScreen; }});
    registry.add(screens::Entry{
        .name = QStringLiteral("help.button"),
        .signIn = signInWithVideos,
        .build = [](screens::Context &c) -> QWidget * { return barWithButton(c.restaurant.container()); },
        .state = [](screens::Context &, QWidget *) { settle(); }});
    // Both player entries share one builder and differ only in the flag, so a change to the click
    // sequence affects both.
    registry.add(playerEntry(QStringLiteral("help.playerLoading"), true));
    registry.add(playerEntry(QStringLiteral("help.playerFailed"), false));
    // Nothing is clicked here, so the picture shows the cards at rest, two with a video and the
    // rest without.
    registry.add(screens::Entry{
        .name = QStringLiteral("help.founder"),
        .signIn = signInWithVideos,
        .build = [](screens::Context &c) -> QWidget * { return new FounderDemoScreen(c.restaurant.container()); },
        .state = [](screens::Context &, QWidget *) { settle(); }});
    registry.add(screens::Entry{
        .name = QStringLiteral("help.founderBusy"),
        .signIn = signInWithVideos,
        .build = [](screens::Context &c) -> QWidget * { return new FounderDemoScreen(c.restaurant.container()); },
        .state =
            [](screens::Context &, QWidget *screen) {
                // The cards must have their state before the upload is clicked. After the click
                // the picker answers, the upload starts and never ends, and the last settle lets
                // the busy card be drawn.
                settle();
                if (auto *b = screen->findChild<QToolButton *>(QStringLiteral("founderDemo.upload.cashier")))
                    b->click();
                settle();
            }});
}

#include "help_screens.moc"
