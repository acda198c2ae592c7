#include "features/waiter_tablet/shell/profile_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/network_printer_dialog.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter_tablet/shell/profile_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::waiter_tablet {

ProfileSheet::ProfileSheet(state::ProviderContainer &container) : DialogRoute(QString(), true) {
    setObjectName(QStringLiteral("profileSheet"));
    titleLabel()->hide();
    name_ = styledLabel(QString(), AppTypography::headingSmall());
    name_->setTextFormat(Qt::PlainText);
    id_ = styledLabel(QString(), AppTypography::bodySmall());
    id_->setTextFormat(Qt::PlainText);
    body()->addWidget(name_);
    body()->addWidget(id_);
    body()->addWidget(styledLabel(QStringLiteral("WAITER"), AppTypography::label()));
    body()->addWidget(dividerLine());
    body()->addWidget(styledLabel(QStringLiteral("PRINTER"), AppTypography::label()));
    status_ = styledLabel(QString(), AppTypography::bodyLarge());
    status_->setObjectName(QStringLiteral("profileSheet.printerStatus"));
    status_->setTextFormat(Qt::PlainText);
    subtitle_ = styledLabel(QString(), AppTypography::bodySmall());
    subtitle_->setTextFormat(Qt::PlainText);
    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::error().name()));
    body()->addWidget(status_);
    body()->addWidget(subtitle_);
    body()->addWidget(error_);
    action_ = AppButton::primary(QString(), [this] { printerAction(); });
    action_->setObjectName(QStringLiteral("profileSheet.printerAction"));
    action_->setFillWidth();
    body()->addWidget(action_);
    AppButton *wifi = AppButton::outlined(QStringLiteral("WIFI PRINTER"), [this] { showWifiDialog(); });
    wifi->setObjectName(QStringLiteral("profileSheet.wifiPrinter"));
    wifi->setFillWidth();
    body()->addWidget(wifi);
    body()->addWidget(dividerLine());
    AppButton *logoutButton = AppButton::primary(QStringLiteral("LOGOUT"), [this] { logout(); });
    logoutButton->setObjectName(QStringLiteral("profileSheet.logout"));
    logoutButton->setColor(AppColors::error());
    logoutButton->setFillWidth();
    body()->addWidget(logoutButton);
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] {
        haptics::selectionClick();
        if (watcher_->read(printerServiceProvider).status == PrinterConnectionStatus::scanning)
            async::fireAndForget(watcher_->notifier(printerServiceProvider).stopScan(), QStringLiteral("Waiter"));
        close();
    });
    cancel->setObjectName(QStringLiteral("profileSheet.cancel"));
    cancel->setFillWidth();
    body()->addWidget(cancel);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void ProfileSheet::refresh() {
    const auto &waiter = watcher_->watch(auth::currentWaiterProvider);
    name_->setText(waiter ? waiter->name : QStringLiteral("Unknown"));
    id_->setText(waiter && !waiter->id.isEmpty() ? waiter->id : QStringLiteral("—"));
    const PrinterState &printer = watcher_->watch(printerServiceProvider);
    const PrinterStatusInfo info = printerStatusInfo(printer);
    status_->setText(info.title);
    subtitle_->setText(info.subtitle.value_or(QString()));
    subtitle_->setVisible(info.subtitle.has_value());
    error_->setVisible(printer.status == PrinterConnectionStatus::error && printer.errorMessage.has_value());
    error_->setText(printer.errorMessage.value_or(QString()));
    action_->setLabel(printerActionLabel(printer.status));
}

void ProfileSheet::printerAction() {
    auto &printer = watcher_->notifier(printerServiceProvider);
    switch (watcher_->read(printerServiceProvider).status) {
    case PrinterConnectionStatus::connected:
        haptics::mediumImpact();
        async::fireAndForget(printer.disconnect(), QStringLiteral("Waiter"));
        break;
    case PrinterConnectionStatus::scanning:
        haptics::selectionClick();
        async::fireAndForget(printer.stopScan(), QStringLiteral("Waiter"));
        break;
    case PrinterConnectionStatus::connecting:
    case PrinterConnectionStatus::printing: break;
    case PrinterConnectionStatus::disconnected:
    case PrinterConnectionStatus::error:
        haptics::mediumImpact();
        async::fireAndForget(printer.startScan(), QStringLiteral("Waiter"));
        break;
    }
}

void ProfileSheet::showWifiDialog() {
    settings::NetworkPrinterDialog::Texts texts;
    texts.title = QStringLiteral("WiFi Printer");
    texts.message = QStringLiteral("Enter the network printer's IP address. The printer and this tablet must be on the "
                                   "same WiFi.");
    texts.addressHint = QStringLiteral("192.168.1.50");
    texts.unreachableAdvice = QStringLiteral("Check the IP and WiFi.");
    state::ProviderContainer *container = &watcher_->container();
    widgets::start(this, QStringLiteral("Waiter"), [this, texts, container]() -> QCoro::Task<> {
        auto asking = settings::NetworkPrinterDialog::ask(this, texts, [container](QString host, int port) {
            return container->notifier(printerServiceProvider).connectWifiPrinter(std::move(host), port);
        });
        co_await widgets::bound(this, std::move(asking));
    });
}

void ProfileSheet::logout() {
    haptics::mediumImpact();
    watcher_->notifier(auth::currentWaiterProvider).setState(std::nullopt);
    close();
    if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
}

}  // namespace features::waiter_tablet
