/*
 * Checks how the desktop app finds a newer version and offers it, first the manifest rules alone
 * and then the whole way from request to dialog. ManifestHost serves manifests on loopback, while
 * UpdateWorld supplies a window, a fixed app version, a manual clock and a list of opened links. A
 * check takes its host from ZERBANO_UPDATE_URL, fetches the manifest and shows a due offer in the
 * window's OverlayHost. The checker's state, the variable, the link opener and the app form are
 * shared by the process, so each test builds an UpdateWorld first and sets the variable before it
 * calls checkOnce().
 */
#include "core/update/update_dialog.h"
#include "core/update/update_manifest.h"
#include "core/update/update_object_names.h"
#include "core/update/windows_update_checker.h"

#include "core/router/app_form.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/widgets/overlay_host.h"
#include "platform/external_links.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// Runs the event loop until `done` holds, giving loopback traffic at most about 10 s.
bool pumpUntil(const std::function<bool()> &done) {
    return testing_support::waitUntil(done, 10'000, 20);
}

TEST(UpdateManifestTest, VersionsCompareByTheirFirstThreeNumbers) {
    struct Case {
        const char *version;
        bool newer;
    } cases[] = {{"2.5.39", true}, {"2.5.38", false}, {"2.5.4", false},       {"3", true},
                 {"2.6", true},    {"v2.6", true},    {"2.5.38-beta", false}, {"2.5.38.1", false},
                 {"", false},      {"2.5.x39", true}, {"2.4.99", false},      {"10.0.0", true}};
    for (const auto &c : cases)
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.version), QStringLiteral("2.5.38")), c.newer) << c.version;
}

TEST(UpdateManifestTest, ManifestReadsTextsAndOffersOnlyWhatIsDue) {
    // Gives nothing both for a manifest that can't be read and for one with no update due, so the
    // checks below cover both with the same call.
    const auto offer = [](const char *json) -> std::optional<UpdateOffer> {
        const auto manifest = parseUpdateManifest(QByteArray(json));
        return manifest ? updateOfferFor(*manifest, QStringLiteral("2.5.38")) : std::nullopt;
    };
    EXPECT_FALSE(offer(R"({"latestVersion":"2.5.38","downloadUrl":"https://h/x.exe"})"));
    // The spaces around version and notes are there to be trimmed.
    const auto available = offer(R"({"latestVersion":" 2.5.39 ","downloadUrl":"https://h/x.exe","notes":" Faster "})");
    ASSERT_TRUE(available);
    EXPECT_FALSE(available->required);
    EXPECT_EQ(available->latestVersion, QStringLiteral("2.5.39"));
    EXPECT_EQ(available->notes, QStringLiteral("Faster"));
    // The latest version equals the installed one, yet the minimum 2.5.39 lies above 2.5.38. That
    // alone makes an offer, and a required one. A plain http link is accepted.
    const auto required = offer(R"({"latestVersion":"2.5.38","minVersion":"2.5.39","downloadUrl":"http://h/x.exe"})");
    ASSERT_TRUE(required);
    EXPECT_TRUE(required->required);
    // A minimum equal to the installed version is met and forces nothing.
    EXPECT_FALSE(offer(R"({"latestVersion":"2.5.38","minVersion":"2.5.38","downloadUrl":"https://h/x.exe"})"));
    EXPECT_FALSE(offer(R"({"latestVersion":"2.5.40","downloadUrl":""})"));
    EXPECT_FALSE(offer(R"({"latestVersion":"2.5.40","downloadUrl":"file:///C:/x.exe"})"));
    // The link contains a bracket followed by a quote, which would end a plain raw string, hence
    // the j delimiter.
    EXPECT_FALSE(offer(R"j({"latestVersion":"2.5.40","downloadUrl":"javascript:alert(1)"})j"));
    // A version given as a JSON number is not read as text, so there is no offer even though 2.6
    // would be newer.
    EXPECT_FALSE(offer(R"({"latestVersion":2.6,"downloadUrl":"https://h/x.exe"})"));
    EXPECT_FALSE(offer(R"(["2.6"])"));
    EXPECT_FALSE(offer("not json"));
}

// A host of manifests on loopback: /new, /required, /same, /bad; anything else is a 404.
struct ManifestHost {
    QHttpServer server;
    quint16 port = 0;
    QStringList asked;
    ManifestHost() {
        const auto manifest = [this](const char *body) {
            // The handler keeps the pointer to the body and the address of this host. The bodies
            // are string literals and live as long as the program, but the host must not be moved
            // or copied once its routes are set.
            return [this, body](const QHttpServerRequest &request) {
                // Written only when a route matches, so a request that ends in a 404 leaves no
                // entry.
                asked << request.url().path() + QLatin1Char('?') + request.url().query();
                return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray(body));
            };
        };
        server.route(
            QStringLiteral("/new/windows_version.json"),
            manifest(
                R"({"latestVersion":"2.5.39","downloadUrl":"https://downloads.test/z.exe","notes":"Faster printing"})"));
        server.route(
            QStringLiteral("/required/windows_version.json"),
            manifest(
                R"({"latestVersion":"2.5.40","minVersion":"2.5.39","downloadUrl":"https://downloads.test/z.exe"})"));
        server.route(QStringLiteral("/same/windows_version.json"),
                     manifest(R"({"latestVersion":"2.5.38","downloadUrl":"https://downloads.test/z.exe"})"));
        server.route(QStringLiteral("/bad/windows_version.json"), manifest("<html>oops</html>"));
        // Port 0 lets the system pick a free port, and listen() returns the one chosen. It stays 0
        // when listening fails.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString folder(const char *name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(name));
    }
};

struct UpdateWorld {
    ScopedManualClock clock;
    QWidget window;
    // Owned by the window as its child, so it goes with the window.
    QWidget *dashboard = new QWidget(&window);
    QStringList opened;
    UpdateWorld() {
        QCoreApplication::setApplicationVersion(QStringLiteral("2.5.38"));
        setAppForm(AppForm::desktop);
        // The checker remembers that it has run. Without this reset, a check in an earlier test
        // would keep the first one here from doing anything.
        WindowsUpdateChecker::resetForTest();
        window.resize(1366, 768);
        window.show();
        platform::setExternalLinkOpener([this](const QString &link) {
            opened << link;
            return true;
        });
    }
    // This body runs before the members are destroyed, so the checker is reset while clock and
    // window still exist. The opener has to go too, as it holds the address of this object.
    ~UpdateWorld() {
        WindowsUpdateChecker::resetForTest();
        platform::setExternalLinkOpener({});
        qunsetenv("ZERBANO_UPDATE_URL");
    }
    // The dialog shown now (a closed one waits for its deferred delete).
    UpdateDialog *dialog() {
        auto *host = window.findChild<OverlayHost *>();
        return host ? qobject_cast<UpdateDialog *>(host->top()) : nullptr;
    }
    QString text(const QString &name) {
        auto *label = dialog() ? dialog()->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QString();
    }
    // Null both when no dialog is shown and when the dialog has no such button. A test that
    // expects a missing button must therefore assert the dialog first.
    QPushButton *button(const QString &name) { return dialog() ? dialog()->findChild<QPushButton *>(name) : nullptr; }
};

TEST(UpdateCheckTest, NewerVersionShowsAvailableOnceAndAgainAfterFourHours) {
    ManifestHost host;
    ASSERT_NE(host.port, 0);
    UpdateWorld world;
    // The folder ends in a slash here and has none in the other tests. The path checked below
    // shows that no double slash comes of it.
    qputenv("ZERBANO_UPDATE_URL", host.folder("new").toUtf8() + "/");
    // The manual clock stands still during the check, so the request must carry exactly this
    // number of milliseconds.
    const qint64 nowMs = world.clock->nowMicros() / 1000;
    runTask(WindowsUpdateChecker::checkOnce(world.dashboard));
    ASSERT_TRUE(world.dialog());
    EXPECT_EQ(host.asked, QStringList{QStringLiteral("/new/windows_version.json?t=%1").arg(nowMs)});
    EXPECT_EQ(world.text(update_names::title), QStringLiteral("Update available"));
    EXPECT_EQ(world.text(update_names::message), QStringLiteral("Zerbano POS 2.5.39 is ready (you have 2.5.38)."));
    EXPECT_EQ(world.text(update_names::notes), QStringLiteral("Faster printing"));

    // Every later frame does nothing more; one timer for the run.
    runTask(WindowsUpdateChecker::checkOnce(world.dashboard));
    EXPECT_EQ(host.asked.size(), 1);
    EXPECT_EQ(world.clock->pendingTimers(), 1u);

    // A tap outside closes it; the next tick offers it again.
    QTest::mouseClick(world.dialog(), Qt::LeftButton, {}, QPoint(5, 5));
    testing_support::drainEvents();
    EXPECT_FALSE(WindowsUpdateChecker::dialogOpen());
    world.clock->advance(WindowsUpdateChecker::kPeriodMs);
    // The clock only fires the timer. The fetch behind it uses real sockets and needs the event
    // loop to run for a while.
    ASSERT_TRUE(pumpUntil([] { return WindowsUpdateChecker::dialogOpen(); }));
    EXPECT_EQ(host.asked.size(), 2);

    // DOWNLOAD opens the link and closes an optional update.
    world.button(update_names::download)->click();
    testing_support::drainEvents();
    EXPECT_EQ(world.opened, QStringList{QStringLiteral("https://downloads.test/z.exe")});
    EXPECT_FALSE(WindowsUpdateChecker::dialogOpen());
}

TEST(UpdateCheckTest, RequiredUpdateCannotBeClosed) {
    ManifestHost host;
    UpdateWorld world;
    qputenv("ZERBANO_UPDATE_URL", host.folder("required").toUtf8());
    runTask(WindowsUpdateChecker::checkOnce(world.dashboard));
    ASSERT_TRUE(world.dialog());
    EXPECT_EQ(world.text(update_names::title), QStringLiteral("Update required"));
    EXPECT_EQ(world.text(update_names::message),
              QStringLiteral("This version (2.5.38) has a known problem that can black the screen during billing. "
                             "Please update to 2.5.40 to continue."));
    EXPECT_EQ(world.button(update_names::later), nullptr);
    QTest::mouseClick(world.dialog(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(world.dialog(), Qt::Key_Escape);
    testing_support::drainEvents();
    // Looked up again after the events were drained, since a closed dialog would only be gone by
    // then.
    ASSERT_TRUE(world.dialog());
    EXPECT_FALSE(world.dialog()->isFinished());
    world.button(update_names::download)->click();
    // A second click opens the link again, because a required update keeps its dialog after the
    // first.
    world.button(update_names::download)->click();
    testing_support::drainEvents();
    EXPECT_EQ(world.opened.size(), 2);
    EXPECT_TRUE(WindowsUpdateChecker::dialogOpen());
}

TEST(UpdateCheckTest, NothingDueOrAFailingHostShowsAndLogsNothing) {
    ManifestHost host;
    for (const char *folder : {"same", "bad", "missing"}) {
        // A new world for each folder resets the checker, so each round really makes its own
        // check.
        UpdateWorld world;
        LogCapture log;
        qputenv("ZERBANO_UPDATE_URL", host.folder(folder).toUtf8());
        runTask(WindowsUpdateChecker::checkOnce(world.dashboard));
        EXPECT_FALSE(world.dialog()) << folder;
        EXPECT_TRUE(log.lines().isEmpty()) << folder << log.lines().join('\n').toStdString();
    }
    // The last world in the loop removed the variable when it was destroyed, so this check runs
    // without a host.
    UpdateWorld unset;
    runTask(WindowsUpdateChecker::checkOnce(unset.dashboard));
    EXPECT_FALSE(unset.dialog());
    EXPECT_EQ(host.asked.size(), 2);  // "same" and "bad"; the 404 and the unset host ask no manifest route
}

TEST(UpdateCheckTest, HostHeldPastSixSecondsShowsNothing) {
    QTcpServer silent;  // takes the request and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    UpdateWorld world;
    LogCapture log;
    qputenv("ZERBANO_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toUtf8());
    bool done = false;
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine, while captures would vanish with the temporary lambda at the first wait. The
    // returned task is dropped, which in QCoro leaves the coroutine running.
    [](QWidget *screen, bool *done) -> QCoro::Task<> {
        co_await WindowsUpdateChecker::checkOnce(screen);
        *done = true;
    }(world.dashboard, &done);
    // The connection must stand before the clock moves, so that the time-out ends the wait and not
    // a failed connect.
    ASSERT_TRUE(pumpUntil([&] { return silent.hasPendingConnections(); }));
    // One millisecond short of the limit the check must still be waiting, and the next one ends
    // it.
    world.clock->advance(WindowsUpdateChecker::kFetchTimeoutMs - 1);
    testing_support::drainEvents();
    EXPECT_FALSE(done);
    world.clock->advance(1);
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FALSE(world.dialog());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(UpdateCheckTest, MobileFormNeverChecks) {
    ManifestHost host;
    UpdateWorld world;
    // Comes after the world is built, because its constructor sets the desktop form.
    setAppForm(AppForm::mobile);
    qputenv("ZERBANO_UPDATE_URL", host.folder("new").toUtf8());
    runTask(WindowsUpdateChecker::checkOnce(world.dashboard));
    EXPECT_TRUE(host.asked.isEmpty());
    // Not even the timer for later checks is started.
    EXPECT_EQ(world.clock->pendingTimers(), 0u);
    setAppForm(AppForm::desktop);
}

}  // namespace
