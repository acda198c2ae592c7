// The settings hub headless: rows by role, saving, the founder unlock, the account actions.
#include "features/settings/hub_routes.h"
#include "features/settings/hub_services.h"
#include "features/settings/kitchen_settings_routes.h"
#include "features/settings/object_names.h"
#include "features/settings/receipt_logo.h"
#include "features/settings/settings_hub_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_screen.h"
#include "features/settings/tax_settings_screen.h"

#include "features/help/help_routes.h"
#include "features/help/help_support_screen.h"
#include "features/help/legal_screen.h"

#include "core/database/database_service.h"
#include "core/router/app_shell.h"
#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/auth_providers.h"
#include "support/router_window.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::settings;
using testing_support::drainEvents;

// What the fake services were asked, and how they answer.
struct Calls {
    // The fake services raise the counters, so a test can tell an action that ran from one that
    // was refused or cancelled. Each test gets a new fixture and so starts from zero.
    int claims = 0;
    int localClears = 0;
    int wipes = 0;
    int logouts = 0;
    int storeOpens = 0;
    // While false, claimFounder answers with a refusal, so a test that wants the founder rows has
    // to set it.
    bool claimGranted = false;
    bool hasSettings = true;
    QString uploaded;
    // The number of bills the cloud clear reports as removed. While it has no value the clear
    // fails as if offline.
    std::optional<int64_t> removed;
    // Works the other way round from `removed`: no value means the deletion succeeds, and a text
    // is the message it fails with.
    std::optional<QString> deletion;
};

// Runs the real hub inside a router window, with a fixture restaurant signed in and the services
// that reach outside replaced by fakes. A test calls open() first, then drives the screen by
// object names through click() and type(), and reads the result from calls_, the snack bar, the
// providers or the navigator. The fakes hold a pointer to calls_, so an answer set after open()
// still counts when the service is called.
class SettingsHub : public ::testing::Test {
protected:
    // Signs in staff of the given role, or the owner when `role` has no value, and ends with the
    // hub shown at /settings. The order matters: pages and overrides are in place before the
    // window is made and the navigator moves.
    void open(const QString &country, std::optional<QString> role) {
        // Every page but the terms is built here; the terms show what an unbuilt page does.
        for (const QString &path : hubPagePaths()) {
            // A page the test registered before open() keeps its real screen. Paths that got a
            // stub are noted in stubPages_, so that TearDown removes those and no others.
            if (path == hub_paths::terms || hasScreen(path)) continue;
            registerScreen(path, [](const Location &) { return new QWidget; });
            stubPages_ << path;
        }
        restaurant = std::make_unique<FixtureRestaurant>(country);
        // Without animations a test can look at the new page right after drainEvents().
        Navigator::setAnimationsEnabled(false);
        // Starts from the device's own services and replaces members one by one below, so a member
        // that is not replaced keeps its device behaviour.
        auto services = std::make_shared<HubServices>(deviceHubServices(cloud::Firestore::instance()));
        // The lambdas copy this pointer, not the struct, so they see the values at the time of the
        // call.
        Calls *calls = &calls_;
        // The account does not start as founder, so founder rows can only come from a granted
        // claim.
        services->isFounder = []() -> QCoro::Task<utils::Result<bool>> { co_return false; };
        services->claimFounder = [calls]() -> QCoro::Task<utils::Result<>> {
            ++calls->claims;
            if (calls->claimGranted) co_return utils::Result<>();
            co_return utils::Failure{QStringLiteral("This account is not the founder."), QStringLiteral("refused")};
        };
        services->hasSettings = [calls] { return calls->hasSettings; };
        services->uploadLogo = [calls](QString path) -> QCoro::Task<utils::Result<QString>> {
            calls->uploaded = path;
            co_return QStringLiteral("https://files.example/logo.png");
        };
        services->deleteLogo = []() -> QCoro::Task<> { co_return; };
        services->forgetPrintedLogo = []() -> QCoro::Task<> { co_return; };
        services->clearBillsEverywhere = [calls]() -> QCoro::Task<utils::Result<int64_t>> {
            // An int64_t becomes a successful result. Without a number the failure carries the
            // same message builder the app has for an unanswered clear.
            if (calls->removed) co_return *calls->removed;
            co_return utils::Failure{clearedBillsMessage(std::nullopt), QStringLiteral("offline")};
        };
        services->clearLocalBills = [calls]() -> QCoro::Task<> {
            ++calls->localClears;
            co_return;
        };
        services->deleteAccountEverywhere = [calls]() -> QCoro::Task<utils::Result<>> {
            if (!calls->deletion) co_return utils::Result<>();
            co_return utils::Failure{*calls->deletion, QStringLiteral("refused")};
        };
        services->clearAllData = [calls]() -> QCoro::Task<> {
            ++calls->wipes;
            co_return;
        };
        services->openPrinterStore = [calls](QWidget *, state::ProviderContainer &) { ++calls->storeOpens; };
        std::vector<state::Override> overrides;
        // logout needs the provider's Ref, which exists only once the override runs, so it is
        // added here to a copy of the services. The count goes up and then the real auth notifier
        // signs out, which lets tests check the session and the login page as well.
        overrides.push_back(hubServicesProvider.overrideWith([services, calls](state::Ref &ref) {
            auto withLogout = std::make_shared<HubServices>(*services);
            withLogout->logout = [ref, calls]() mutable -> QCoro::Task<> {
                ++calls->logouts;
                return ref.notifier(authProvider).logout();
            };
            return std::shared_ptr<const HubServices>(withLogout);
        }));
        // The container with the overrides has to be there before the window, which is built on
        // it.
        restaurant->signIn(role ? restaurant->staffSession(*role) : restaurant->ownerSession(), std::move(overrides));
        // Registered before the move to /settings below, so that the route finds its screen.
        registerSettingsHub();
        router = std::make_unique<testing_support::RouterWindow>(restaurant->container(), AppForm::mobile,
                                                                 QSize(1280, 800));
        navigator = &router->navigator();
        navigator->go(QStringLiteral("/settings"));
        drainEvents();
        hub = router->window().findChild<SettingsScreen *>();
        ASSERT_NE(hub, nullptr);
    }
    // A hub of its own in place of the routed one, picking `path` as the logo.
    void openWithPicked(const QString &path) {
        // Stands in for the file dialog, which a headless run could not answer.
        SettingsScreen::LogoPicker picker = [path](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return path;
        };
        // `hub` now points to the new screen, so later calls such as hub->pickLogo() use the
        // picker that returns `path`.
        hub = new SettingsScreen(restaurant->container(), nullptr, picker);
        navigator->present(QStringLiteral("/settings"), hub);
        drainEvents();
    }
    void TearDown() override {
        for (const QString &path : stubPages_) unregisterScreen(path);
        // The window goes before the restaurant, because it works on the restaurant's container.
        // Draining afterwards lets deletions and queued work finish while that container still
        // exists.
        router.reset();
        drainEvents();
    }
    template <typename T = QWidget>
    T *find(const QString &name) {
        // Searches the whole window, hidden widgets included, and gives null when nothing has that
        // name. A found widget is therefore not proof that it can be seen.
        return router->window().findChild<T *>(name);
    }
    // The visible control of that name (a closed dialog may linger until its deletion).
    void click(const QString &name) {
        QAbstractButton *button = nullptr;
        // There is no break, so the last visible match is clicked. Several can exist when a new
        // confirm dialog opens before an earlier one has been deleted.
        for (QAbstractButton *b : router->window().findChildren<QAbstractButton *>(name))
            if (b->isVisible()) button = b;
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        drainEvents();
    }
    QString snack() {
        // A hidden or missing snack bar gives an empty text, so a comparison with an expected
        // message fails instead of matching an old one.
        auto *text = find<QLabel>(QStringLiteral("snackBar.text"));
        return text && text->isVisible() ? text->text() : QString();
    }
    // Takes the name of the field control; the line edit inside it has the same name with ".field"
    // added.
    void type(const QString &field, const QString &text) {
        auto *edit = find<QLineEdit>(field + QStringLiteral(".field"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        // Real key events, so the screen reacts as it does to a user. With an empty text no key is
        // sent and the clear above is the whole edit.
        QTest::keyClicks(edit, text);
    }

    Calls calls_;
    // Declared before `router`, so it is also destroyed after it.
    std::unique_ptr<FixtureRestaurant> restaurant;
    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
    SettingsScreen *hub = nullptr;
    QStringList stubPages_;
};

TEST_F(SettingsHub, CashierSeesOnlyLogoutAndNoAdminRows) {
    open(QStringLiteral("IN"), QStringLiteral("cashier"));
    EXPECT_TRUE(find(names::logout));
    EXPECT_FALSE(find(names::clearBills));
    EXPECT_FALSE(find(names::deleteAccount));
    EXPECT_FALSE(find(names::row(hub_paths::staff)));
    EXPECT_TRUE(find(names::row(hub_paths::tables)));
    // isVisibleTo(hub) asks whether the field would show when the hub does, so it tests the hub's
    // own hiding and not the state of the window. The UPI field belongs to India and is hidden in
    // the UAE test below.
    EXPECT_TRUE(find(names::upi)->isVisibleTo(hub));
}

// The index under the fields is kept while the settings change and its rows stay as they are:
// the row that has the focus keeps it.
TEST_F(SettingsHub, TheFocusedRowOfTheIndexStaysWhileTheSettingsChange) {
    open(QStringLiteral("IN"), std::nullopt);
    // hasFocus() is true only inside the active window, and a headless run does not activate one
    // by itself.
    QApplication::setActiveWindow(&router->window());
    auto *row = find(names::row(hub_paths::tables));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    drainEvents();
    ASSERT_TRUE(row->hasFocus());
    for (const char *footer : {"Visit again", "Thank you"}) {
        restaurant->container().notifier(settingsProvider).updateText(&RestaurantSettings::billFooter, QString::fromLatin1(footer));
        drainEvents();
        // Compares addresses: a row made again would be found under the same name, but as another
        // object and without the focus.
        EXPECT_EQ(find(names::row(hub_paths::tables)), row) << "the index was made again";
        EXPECT_TRUE(row->hasFocus());
    }
}

TEST_F(SettingsHub, UaeSaveRefusesAShortTrnAndStoresA15DigitOne) {
    open(QStringLiteral("AE"), std::nullopt);
    EXPECT_FALSE(find(names::upi)->isVisibleTo(hub));
    // Kept to show that saving with the UPI field hidden does not wipe its value.
    const QString upiBefore = restaurant->container().read(settingsProvider)->upiId;
    // 14 digits, one short. The banner stays hidden because it asks whether the number is empty;
    // the length is checked on save.
    type(names::taxNumber, QStringLiteral("10012345670000"));
    EXPECT_FALSE(find(names::taxBanner)->isVisibleTo(hub));
    type(names::name, QStringLiteral("Al Noor Two"));
    click(names::save);
    EXPECT_EQ(snack(), "TRN must be exactly 15 digits (or leave it empty).");
    // The refused save leaves the whole record alone, not just the tax number.
    EXPECT_NE(restaurant->container().read(settingsProvider)->restaurantName, "Al Noor Two");

    // An empty number is allowed, but it brings the banner back.
    type(names::taxNumber, QStringLiteral(""));
    EXPECT_TRUE(find(names::taxBanner)->isVisibleTo(hub));
    type(names::taxNumber, QStringLiteral("100123456700003"));
    click(names::save);
    drainEvents();
    const auto stored = DatabaseService::settingsBox().values();
    ASSERT_FALSE(stored.empty());
    // The name was typed before the refused save and not again, so this also shows that the fields
    // keep their text after a refusal.
    EXPECT_EQ(restaurant->container().read(settingsProvider)->restaurantName, "Al Noor Two");
    EXPECT_EQ(restaurant->container().read(settingsProvider)->gstin, "100123456700003");
    EXPECT_EQ(restaurant->container().read(settingsProvider)->upiId, upiBefore);
    // Compares the end only, so a mark in front of the text does not matter.
    EXPECT_TRUE(snack().endsWith("Settings saved"));
    EXPECT_FALSE(find(names::taxBanner)->isVisibleTo(hub));
}

TEST_F(SettingsHub, FirstSaveEndsOnTheCashier) {
    open(QStringLiteral("IN"), std::nullopt);
    // Set after open() and before the click, because the hub asks while saving. With settings
    // already stored the save stays on the hub, as the UAE test relies on.
    calls_.hasSettings = false;
    click(names::save);
    drainEvents();
    EXPECT_EQ(navigator->location(), "/cashier");
}

TEST_F(SettingsHub, LargeLogoGoesUpShrunkAndIsStored) {
    open(QStringLiteral("IN"), std::nullopt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    // Noise does not compress, so the file is well above the size that is uploaded as picked.
    QImage image(1200, 600, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same file size, on every run.
    QRandomGenerator noise(47);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, noise.generate() | 0xFF000000u);
    ASSERT_TRUE(image.save(path, "PNG"));
    // Guards the test's own premise: a file under the limit would go up as picked and the shrink
    // would not be tested.
    ASSERT_GE(QFileInfo(path).size(), kLogoClampBytes);
    openWithPicked(path);
    hub->pickLogo();
    // The shrink runs on a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !calls_.uploaded.isEmpty(); }, 20'000));
    // The upload was seen from inside the fake; storing the address and showing the message come
    // after it on the event loop.
    drainEvents();
    EXPECT_TRUE(calls_.uploaded.endsWith("zerbano_logo_upload.png")) << calls_.uploaded.toStdString();
    // The longer side is brought down to 512 and the shape is kept: 1200 x 600 becomes 512 x (600
    // * 512 / 1200) = 512 x 256.
    EXPECT_EQ(QImageReader(calls_.uploaded).size(), QSize(512, 256));
    EXPECT_EQ(restaurant->container().read(settingsProvider)->logoUrl, "https://files.example/logo.png");
    EXPECT_EQ(snack(), "Logo saved — prints on the next bill");
    EXPECT_TRUE(find(names::logoRemove));
}

TEST_F(SettingsHub, BlankNameIsRequired) {
    open(QStringLiteral("IN"), std::nullopt);
    // Three spaces are not empty, so this fails unless the check trims first.
    type(names::name, QStringLiteral("   "));
    click(names::save);
    EXPECT_NE(restaurant->container().read(settingsProvider)->restaurantName.trimmed(), "");
    bool shown = false;
    // The error label is looked up by its text among the labels inside the name field.
    for (QLabel *label : find(names::name)->findChildren<QLabel *>()) shown = shown || label->text() == "Required";
    EXPECT_TRUE(shown);
}

TEST_F(SettingsHub, FifthVersionTapClaimsAndShowsTheFounderRows) {
    open(QStringLiteral("IN"), std::nullopt);
    calls_.claimGranted = true;
    // Taps one to four claim nothing. The fourth leaves one to go, which is what the message says.
    for (int i = 0; i < 4; ++i) hub->tapVersion();
    EXPECT_EQ(calls_.claims, 0);
    EXPECT_TRUE(snack().endsWith("1 more tap to unlock founder tools"));
    // The fifth tap starts the claim, and the founder row appears once the granted answer has come
    // back.
    hub->tapVersion();
    drainEvents();
    EXPECT_EQ(calls_.claims, 1);
    EXPECT_TRUE(hub->founderUnlocked());
    EXPECT_TRUE(find(names::row(hub_paths::founderDemoVideos)));
}

TEST_F(SettingsHub, RowOfAPageNotBuiltIsHidden) {
    open(QStringLiteral("IN"), std::nullopt);
    // open() leaves the terms without a screen, while privacy gets a stub, so the two rows differ
    // only in whether their page is built.
    EXPECT_EQ(find(names::row(hub_paths::terms)), nullptr);
    EXPECT_NE(find(names::row(hub_paths::privacy)), nullptr);
}

TEST_F(SettingsHub, RowOfABuiltPageStacksItOverTheHub) {
    // Called before open(), which then finds a screen for the tax path and puts no stub in its
    // place.
    registerKitchenSettingsPages();
    open(QStringLiteral("IN"), std::nullopt);
    QWidget *row = find(names::row(hub_paths::tax));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    drainEvents();
    ASSERT_NE(navigator->shell(), nullptr);
    // The hub and the page above it: the hub stays underneath to go back to.
    EXPECT_EQ(navigator->shell()->depth(), 2);
    auto *tax = router->window().findChild<TaxSettingsScreen *>();
    ASSERT_NE(tax, nullptr);
    EXPECT_TRUE(tax->isVisible());
    EXPECT_FALSE(find(QStringLiteral("notFound")));
}

TEST_F(SettingsHub, TheLegalRowsOpenTheThreePages) {
    // Before open(), so that the rows lead to the real pages; with this the terms row exists too.
    features::help::registerHelpPages();
    open(QStringLiteral("IN"), std::nullopt);
    const struct {
        QString path;
        QString title;
        QString titleName;
    } rows[] = {{hub_paths::terms, "Terms of Service", "terms.title"},
                {hub_paths::privacy, "Privacy Policy", "privacy.title"},
                {hub_paths::help, "Help & Support", "helpSupport.title"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        QWidget *row = find(names::row(r.path));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        drainEvents();
        ASSERT_EQ(navigator->shell()->depth(), 2);
        // Starts with the help page and swaps in another type for the other two paths. Looking up
        // by class shows that the row opened the right screen, not just some page.
        QWidget *page = router->window().findChild<features::help::HelpSupportScreen *>();
        if (r.path == hub_paths::terms) page = router->window().findChild<features::help::TermsScreen *>();
        if (r.path == hub_paths::privacy) page = router->window().findChild<features::help::PrivacyPolicyScreen *>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        auto *title = page->findChild<QLabel *>(r.titleName);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), r.title);
        navigator->shell()->popPage();
        drainEvents();
        // Deferred deletions are sent here by hand, so a popped page is gone before the next row
        // is clicked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(navigator->shell()->depth(), 1);
    }
    // TearDown removes only the stubs open() made, so these pages are taken out here.
    // RowOfAPageNotBuiltIsHidden needs the terms to have no screen.
    for (const QString &path : {hub_paths::terms, hub_paths::privacy, hub_paths::help, hub_paths::founderDemoVideos})
        unregisterScreen(path);
}

TEST_F(SettingsHub, BuyAPrinterRunsTheStoresOwnEntry) {
    open(QStringLiteral("AE"), std::nullopt);
    QWidget *row = find(names::row(hub_paths::printerStore));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    drainEvents();
    // The fake entry only counts, so any page on the stack would have come from the hub.
    EXPECT_EQ(calls_.storeOpens, 1);
    EXPECT_EQ(navigator->shell()->depth(), 1) << "the entry decides; the hub pushes no page itself";
}

TEST_F(SettingsHub, ClearingOfflineKeepsLocalBills) {
    open(QStringLiteral("IN"), std::nullopt);
    // The cloud is asked first and the local bills are cleared only after it answers. Without an
    // answer both sides keep their bills.
    calls_.removed = std::nullopt;
    click(names::clearBills);
    click(QStringLiteral("confirmDialog.confirm"));
    EXPECT_EQ(calls_.localClears, 0);
    EXPECT_EQ(snack(), "Could not reach the server. Nothing was cleared — check your internet and try again.");

    // The same hub tries again, now with an answer of one bill, which also covers the singular
    // wording.
    calls_.removed = 1;
    click(names::clearBills);
    click(QStringLiteral("confirmDialog.confirm"));
    EXPECT_EQ(calls_.localClears, 1);
    // The answer waits for the first message's 4 seconds.
    restaurant->clock().advance(4'000);
    // The second message was queued behind the first, and the moved clock lets it appear.
    drainEvents();
    EXPECT_EQ(snack(), "Cleared 1 bill, here and in the cloud.");
}

TEST_F(SettingsHub, CancelAndKeepAccountChangeNothing) {
    open(QStringLiteral("IN"), std::nullopt);
    click(names::clearBills);
    click(QStringLiteral("confirmDialog.cancel"));
    click(names::deleteAccount);
    click(QStringLiteral("confirmDialog.cancel"));
    click(names::logout);
    click(QStringLiteral("confirmDialog.cancel"));
    // Counters do not go below zero, so a sum of zero means that none of the three ran.
    EXPECT_EQ(calls_.localClears + calls_.wipes + calls_.logouts, 0);
    EXPECT_EQ(navigator->location(), "/settings");
}

TEST_F(SettingsHub, LogoutEndsSignedOutOnLogin) {
    open(QStringLiteral("IN"), std::nullopt);
    click(names::logout);
    click(QStringLiteral("confirmDialog.confirm"));
    drainEvents();
    EXPECT_EQ(calls_.logouts, 1);
    // Checks the session itself, since the login page alone could show while the account is still
    // signed in.
    EXPECT_FALSE(restaurant->container().read(authProvider).has_value());
    EXPECT_EQ(navigator->location(), "/login");
}

TEST_F(SettingsHub, FailedDeletionStillSignsOutAndShowsWhy) {
    open(QStringLiteral("AE"), std::nullopt);
    calls_.deletion =
        QStringLiteral("Could not reach our servers. Nothing was deleted — check your internet and try again.");
    click(names::deleteAccount);
    click(QStringLiteral("confirmDialog.confirm"));
    drainEvents();
    // The local data is not wiped when the server refuses, yet the sign-out below still happens.
    EXPECT_EQ(calls_.wipes, 0);
    EXPECT_EQ(calls_.logouts, 1);
    EXPECT_FALSE(restaurant->container().read(authProvider).has_value());
    EXPECT_EQ(navigator->location(), "/login");
    QWidget *blocked = find(names::blockedDialog);
    // The reason has to be readable on the login page, after the hub that started the deletion has
    // been left.
    ASSERT_NE(blocked, nullptr);
    QStringList texts;
    // Collects all labels of the dialog, because the message is recognised by its text and not by
    // a name.
    for (QLabel *label : blocked->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains(*calls_.deletion)) << texts.join('|').toStdString();
    EXPECT_EQ(DatabaseService::billsBox().values().size(), 0u);
}

TEST_F(SettingsHub, DeletionWipesThenSignsOut) {
    open(QStringLiteral("IN"), std::nullopt);
    click(names::deleteAccount);
    click(QStringLiteral("confirmDialog.confirm"));
    drainEvents();
    // `deletion` has no value here, so the server step succeeds and the wipe follows. The counters
    // show that wipe and sign-out each ran once.
    EXPECT_EQ(calls_.wipes, 1);
    EXPECT_EQ(calls_.logouts, 1);
    EXPECT_EQ(navigator->location(), "/login");
    EXPECT_FALSE(find(names::blockedDialog));
}

}  // namespace
