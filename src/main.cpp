#include "app/application_pages.h"
#include "app/automation/automation_endpoint.h"
#include "app/box_cut_notice.h"
#include "app/cloud/default_cloud.h"
#include "app/root_view.h"
#include "app/start_warm_up.h"
#include "app/startup.h"
#include "app/till_start.h"
#include "app/wiring/app_wiring.h"
#include "app/wiring/provider_overrides.h"
#include "app/zerbano_application.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/logfile/windows_log.h"
#include "core/router/app_form.h"
#include "core/theme/app_theme.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "platform/file_exists_cache.h"
#include "platform/voice_recorder.h"

#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

// Headless runs: keep a picture of the window so a person can see it.
void keepScreenshots(MainWindow &window) {
    const QString shot = qEnvironmentVariable("ZERBANO_SCREENSHOT");
    if (shot.isEmpty()) return;
    auto *shooter = new QTimer(&window);
    QObject::connect(shooter, &QTimer::timeout, &window, [&window, shot] { window.grab().save(shot); });
    shooter->start(3000);
    QTimer::singleShot(1000, &window, [&window, shot] { window.grab().save(shot); });
}

}  // namespace

int main(int argc, char *argv[]) {
    // Before Qt Multimedia loads: the backend that writes voice notes as AAC in .m4a.
    platform::chooseMediaBackend();
    ZerbanoApplication app(argc, argv);
    // Only end-to-end tests name the automation socket; a normal run opens nothing.
    const auto automationEndpoint = automation::AutomationEndpoint::openFromEnvironment();
    QApplication::setApplicationName(QStringLiteral("Zerbano POS"));
    QApplication::setApplicationVersion(QStringLiteral("2.5.38"));
    // Texts, dates and numbers are English (United States) whatever the restaurant's region.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppTheme::apply(app);
    setAppForm(appFormFrom(QCoreApplication::arguments(), qEnvironmentVariable("ZERBANO_FORM")));

    // One container for the whole run, with what the application fills in for the lower layers.
    state::ProviderContainer container(app_wiring::providerOverrides());
    state::ProviderContainer::setInstance(&container);
    registerApplicationPages();
    std::unique_ptr<RootView> root;

    StartupSteps steps{
        .openLocalStore = []() -> QCoro::Task<void> {
            auto opening = DatabaseService::initialize();
            co_await opening;
            app_wiring::connectDevice();
            app_wiring::connectLocalServices();
        },
        .seedRegion = [] { return SettingsRepository().seedCountryLocal(QStringLiteral("AE")); },
        .startCloud = []() -> QCoro::Task<void> {
            auto starting = default_cloud::startConfigured(DatabaseService::store().folder());
            co_await starting;
            app_wiring::connectCloudGateway();
        },
        .installLog = [] { WindowsLog::install(); },
        .menuItems = [] { return DatabaseService::menuItemsBox().values(); },
        .prewarmPictures = [](QStringList paths) { return FileExistsCache::shared().prewarm(std::move(paths)); },
        .runRootView =
            [&](bool cloudStarted) {
                if (!cloudStarted) default_cloud::markNotStarted(QStringLiteral("the cloud did not start"));
                root = std::make_unique<RootView>(container);
                root->window().show();
                app_wiring::connectShareSheet(root->window());
                // Read while the cashier looks at the first screen, not when the first bill is made.
                async::fireAndForget(warmUpAfterFirstScreen(), QStringLiteral("Startup"));
                showBoxCutNotice(&root->window(), DatabaseService::store().cutBoxes());
                keepScreenshots(root->window());
            },
    };
    // Without its local store the till must not take sales: the store error screen, then quit.
    std::unique_ptr<StoreErrorScreen> storeError;
    [](StartupSteps steps, std::unique_ptr<StoreErrorScreen> &storeError) -> QCoro::Task<void> {
        try {
            auto till = startTill(std::move(steps), [] { return DatabaseService::store().folder(); });
            storeError = co_await till;
            if (storeError)
                QObject::connect(storeError.get(), &StoreErrorScreen::quitRequested, [] { QCoreApplication::exit(1); });
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Startup] the start-up failed: %1").arg(utils::errorText(e)));
            QMessageBox::critical(nullptr, QStringLiteral("Zerbano POS"),
                                  QStringLiteral("The till could not start. The cause is written in the till's log."));
            QCoreApplication::exit(1);
        }
    }(std::move(steps), storeError);

    const int code = app.exec();
    storeError.reset();
    root.reset();
    state::ProviderContainer::setInstance(nullptr);
    return code;
}
