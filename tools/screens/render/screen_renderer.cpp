#include "tools/screens/render/screen_renderer.h"

#include "core/router/navigator.h"
#include "core/sound/win_chime.h"
#include "core/state/provider_container.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/render/layout_check.h"
#include "tools/screens/stage/app_stage.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QGuiApplication>
#include <QStyleHints>
#include <QThreadPool>

#include <ctime>

namespace screens {
namespace {

QStringList *g_warnings = nullptr;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // The offscreen platform's notice about window size hints says nothing about a screen.
    const bool benign = message.contains(QLatin1String("propagateSizeHints")) ||
                        message.startsWith(QLatin1String("QStandardPaths:"));
    if (benign) return;
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg) g_warnings->append(message);
    if (g_previous) g_previous(type, context, message);
}

// Lets everything settle: queued calls, pictures decoded on workers, layouts.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone(2000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Animations still running (a shake, a slide) are taken to their end, so a picture is what a
// person sees once the screen is still, however fast the machine drew it. Endless ones (a
// spinner) keep going.
void finishAnimations() {
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QAbstractAnimation *a : top->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0)
                a->setCurrentTime(a->totalDuration());
}

Form formOf(const Entry &entry) {
    return (entry.forms & desktop) ? desktop : mobile;
}

// The device's clock set to the shop's time zone for one picture, as a restaurant sets up its
// till (else every screen that checks the clock warns of the machine's zone).
class ShopTimeZone {
public:
    explicit ShopTimeZone(const QString &region)
        : had_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", region == QLatin1String("AE") ? QByteArray("Asia/Dubai") : QByteArray("Asia/Kolkata"));
        tzset();
    }
    ~ShopTimeZone() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray previous_;
};

// One picture: a fresh restaurant and application, the window at `size`, the entry's screen and
// state, the grab. The restaurant outlives the window and the work left queued when it closes.
void drawPicture(const Entry &entry, const QString &region, const QSize &size, const QString &file,
                 RenderResult &result) {
    // Every picture starts from the same fresh restaurant and application, so a picture never
    // shows what an earlier entry did to the data or the wiring.
    stageApplication();
    const ShopTimeZone zone(region);
    FixtureRestaurant restaurant(region, stagedOverrides());
    {
        // The window and the root navigator go before the restaurant, whatever happens on the way.
        struct Unset {
            ~Unset() { setRootNavigator(nullptr); }
        } unset;
        if (entry.signIn)
            entry.signIn(restaurant);
        else
            restaurant.signIn(restaurant.ownerSession());
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Zerbano POS"));
        SnackBarHost snackBars(&window);
        auto *navigator =
            new Navigator(restaurant.container(), formOf(entry) == mobile ? AppForm::mobile : AppForm::desktop);
        window.setCentralWidget(navigator);
        setRootNavigator(navigator);
        window.resize(size);
        window.show();
        Context context{restaurant, *navigator, window, formOf(entry)};
        QWidget *screen = nullptr;
        if (!entry.address.isEmpty()) {
            navigator->go(entry.address);
            screen = navigator->top() ? navigator->top()->screen() : nullptr;
        } else if (entry.build) {
            // A builder that navigates itself returns no screen.
            screen = entry.build(context);
            if (screen)
                navigator->present(entry.name, screen);
            else if (navigator->top())
                screen = navigator->top()->screen();
        }
        settle();
        if (entry.state) entry.state(context, screen);
        settle();
        finishAnimations();
        settle();
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!window.grab().save(file))
            result.failures << file + QStringLiteral(": the picture could not be written");
        else
            result.written << file;
        QList<LayoutBreach> breaches = checkLayout(window, isTouchForm(entry.name, size));
        if (const PageRoute *page = navigator->top(); page && page->screen())
            breaches << checkBackControls(window, *page->screen(), entry.pushed);
        for (const LayoutBreach &breach : breaches) {
            const QString line = QStringLiteral("%1 %2 %3 %4").arg(region, sizeName(size), entry.name, breach.describe());
            (isKnownException(entry.name, breach) ? result.excused : result.breaches) << line;
        }
    }
    settle();
}

}  // namespace

RenderResult renderAll(const Registry &registry, const RenderOptions &options) {
    RenderResult result;
    QStringList warnings;
    g_warnings = &warnings;
    g_previous = qInstallMessageHandler(collect);
    Navigator::setAnimationsEnabled(false);
    Spinner::setTurning(false);
    // Pictures make no sound: an alert on screen would start the desktop's audio.
    setChimePlayer([] {});
    // A steady text cursor: a blinking one would show or not by how long a picture took.
    QGuiApplication::styleHints()->setCursorFlashTime(0);

    for (const QString &region : options.regions) {
        for (const Entry &entry : registry.entries()) {
            if (!options.onlyNames.isEmpty() && !options.onlyNames.contains(entry.name)) continue;
            if (!entry.regions.isEmpty() && !entry.regions.contains(region)) continue;
            const QList<QSize> sizes =
                !options.sizes.isEmpty() ? options.sizes : (entry.sizes.isEmpty() ? standardSizes() : entry.sizes);
            for (const QSize &size : sizes) {
                const QString dir = QDir(options.outDir).filePath(region + QLatin1Char('/') + sizeName(size));
                const QString file = QDir(dir).filePath(entry.name + QStringLiteral(".png"));
                warnings.clear();
                try {
                    drawPicture(entry, region, size, file, result);
                } catch (const std::exception &e) {
                    result.failures << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
                }
                for (const QString &w : warnings) result.failures << file + QStringLiteral(": Qt warning: ") + w;
            }
        }
    }
    qInstallMessageHandler(g_previous);
    g_warnings = nullptr;
    setChimePlayer({});
    return result;
}

}  // namespace screens
