#include "app/cloud/default_cloud.h"
#include "app/root_view.h"
#include "app/startup.h"
#include "app/wiring/app_wiring.h"
#include "app/wiring/provider_overrides.h"
#include "app/zerbano_application.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/logfile/windows_log.h"
#include "core/router/app_form.h"
#include "core/theme/app_theme.h"
#include "core/state/provider_container.h"
#include "core/utils/log.h"
#include "platform/file_exists_cache.h"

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
    ZerbanoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zerbano POS"));
    QApplication::setApplicationVersion(QStringLiteral("2.5.38"));
    // Texts, dates and numbers are English (United States) whatever the restaurant's region.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppTheme::apply(app);
    setAppForm(appFormFrom(QCoreApplication::arguments(), qEnvironmentVariable("ZERBANO_FORM")));

    // One container for the whole run, with what the application fills in for the lower layers.
    state::ProviderContainer container(app_wiring::providerOverrides());
    state::ProviderContainer::setInstance(&container);
    std::unique_ptr<RootView> root;

    StartupSteps steps{
        .openLocalStore = []() -> QCoro::Task<void> {
            auto opening = DatabaseService::initialize();
            co_await opening;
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
                keepScreenshots(root->window());
            },
    };
    [](StartupSteps steps) -> QCoro::Task<void> {
        try {
            auto startup = runStartup(std::move(steps));
            co_await startup;
        } catch (const std::exception &e) {
            // Without its local store the till cannot bill: say so and end.
            logLine(QStringLiteral("[Startup] local store could not be opened: %1").arg(QString::fromUtf8(e.what())));
            QMessageBox::critical(
                nullptr, QStringLiteral("Zerbano POS"),
                QStringLiteral("The local data could not be opened.\n\n%1").arg(QString::fromUtf8(e.what())));
            QCoreApplication::exit(1);
        }
    }(std::move(steps));

    const int code = app.exec();
    root.reset();
    state::ProviderContainer::setInstance(nullptr);
    return code;
}
