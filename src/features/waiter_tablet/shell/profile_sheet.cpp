/*
 * Builds the waiter's profile dialog and keeps it in step with the signed-in waiter and the
 * printer service. The constructor lays out the widgets, then starts a watcher whose callback,
 * refresh(), fills them in through showPrinter() and showDevices(). Buttons do not change the
 * printer widgets themselves: they call the printer notifier without waiting, and the outcome
 * comes back as a new printer state. The device rows and shownDevices_ are updated together,
 * because a row knows its printer only by its place in that list.
 */
#include "features/waiter_tablet/shell/profile_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/network_printer_dialog.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter_tablet/shell/profile_model.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace features::waiter_tablet {

namespace {

// Milliseconds passed to the halo while it pulses; showPrinter() passes 0 instead to keep the dot
// still.
constexpr int kDotPulseHalfPeriodMs = 700;
// Pixels; a longer list of printers scrolls inside this height rather than stretching the dialog.
constexpr int kDeviceListMaxHeight = 220;

}  // namespace

ProfileSheet::ProfileSheet(state::ProviderContainer &container) : DialogRoute(QString(), true) {
    setObjectName(QStringLiteral("profileSheet"));
    titleLabel()->hide();
    name_ = styledLabel(QString(), AppTypography::headingSmall());
    // Names, ids and printer texts are data. As plain text, a name such as "<b>Al</b>" appears as
    // typed, where QLabel's default would detect it as rich text.
    name_->setTextFormat(Qt::PlainText);
    id_ = styledLabel(QString(), AppTypography::bodySmall());
    id_->setTextFormat(Qt::PlainText);
    // The user card: avatar, name, id and the role pill.
    // A style sheet on the icon itself would replace its icon font: the tint goes on a frame.
    auto *avatar = new QFrame;
    avatar->setObjectName(QStringLiteral("profileSheet.avatar"));
    avatar->setFixedSize(52, 52);
    // The dot in the object name is escaped, since a bare dot in a style sheet selector starts a
    // class name. The radius 26 is half of the 52-pixel side, which makes the frame a circle, and
    // HexArgb keeps the colour's alpha.
    avatar->setStyleSheet(QStringLiteral("QFrame#profileSheet\\.avatar{background:%1;border-radius:26px;}")
                              .arg(AppColors::railIndicator().name(QColor::HexArgb)));
    auto *avatarIcon = new QHBoxLayout(avatar);
    avatarIcon->setContentsMargins(0, 0, 0, 0);
    avatarIcon->addWidget(Icon::label(Icon::person, AppColors::neonGreen(), 28), 0, Qt::AlignCenter);
    id_->setWordWrap(true);
    // Room for two wrapped lines: with a line spacing of 16 the limit is 34 pixels, and a longer
    // id is cut off there.
    id_->setMaximumHeight(id_->fontMetrics().lineSpacing() * 2 + 2);
    QLabel *role = styledLabel(QStringLiteral("WAITER"), AppTypography::label());
    role->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:9px;padding:2px 10px;")
                            .arg(AppColors::neonGreen().name(), AppColors::railIndicator().name(QColor::HexArgb)));
    auto *card = new QHBoxLayout;
    card->setSpacing(12);
    card->addWidget(avatar, 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(name_);
    who->addWidget(id_);
    who->addWidget(role, 0, Qt::AlignLeft);
    card->addLayout(who, 1);
    body()->addLayout(card);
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
    dot_ = new QWidget;
    dot_->setFixedSize(10, 10);
    dotHalo_ = new PulseHalo(dot_, 5, 5);
    dotHalo_->setObjectName(QStringLiteral("profileSheet.statusDot"));
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(dotHalo_, 0, Qt::AlignVCenter);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(0);
    statusTexts->addWidget(status_);
    statusTexts->addWidget(subtitle_);
    statusRow->addLayout(statusTexts, 1);
    body()->addLayout(statusRow);
    body()->addWidget(buildDeviceList());
    body()->addWidget(error_);
    // The handler reads watcher_ when tapped, not now, so it may be written before the watcher
    // exists.
    openSettings_ = AppButton::outlined(QStringLiteral("OPEN SETTINGS"), [this] {
        haptics::selectionClick();
        async::fireAndForget(watcher_->notifier(printerServiceProvider).openPermissionSettings(), QStringLiteral("Waiter"));
    });
    openSettings_->setObjectName(QStringLiteral("profileSheet.openSettings"));
    body()->addWidget(openSettings_);
    // The label stays empty until showPrinter() sets it. One button serves every status, so its
    // label and printerAction() have to agree.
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
        // A running scan is stopped before the sheet closes, as nobody would be left to pick from
        // its results. Other states are left alone: a connection being made carries on after
        // Cancel.
        if (watcher_->read(printerServiceProvider).status == PrinterConnectionStatus::scanning)
            async::fireAndForget(watcher_->notifier(printerServiceProvider).stopScan(), QStringLiteral("Waiter"));
        close();
    });
    cancel->setObjectName(QStringLiteral("profileSheet.cancel"));
    cancel->setFillWidth();
    body()->addWidget(cancel);
    // The watcher comes last because rebuild() leads to refresh(), which writes to the labels,
    // dot, device list and buttons created above. A widget that refresh() uses must be created
    // before this point.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// Both providers are watched here rather than read, so that a change in either one runs this
// method again.
void ProfileSheet::refresh() {
    const auto &waiter = watcher_->watch(auth::currentWaiterProvider);
    name_->setText(waiter ? waiter->name : QStringLiteral("Unknown"));
    // A missing waiter and a waiter with an empty id both show a dash.
    id_->setText(waiter && !waiter->id.isEmpty() ? waiter->id : QStringLiteral("—"));
    showPrinter(watcher_->watch(printerServiceProvider));
}

void ProfileSheet::showPrinter(const PrinterState &printer) {
    const PrinterStatusInfo info = printerStatusInfo(printer);
    status_->setText(info.title);
    subtitle_->setText(info.subtitle.value_or(QString()));
    // Hidden rather than left blank, so the layout gives the missing line no space.
    subtitle_->setVisible(info.subtitle.has_value());
    const QColor colour = printerStatusColor(printer.status);
    dot_->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(colour.name()));
    dotHalo_->setColor(colour);
    // Printing shares the warning colour with scanning and connecting, but its dot stays still.
    dotHalo_->setPulse(printerStatusPulses(printer.status) ? kDotPulseHalfPeriodMs : 0);
    showDevices(printer);
    // Both conditions are needed. A message that remains after the status has moved on is not
    // shown, and the test also guards the dereference of errorMessage below.
    const bool failed = printer.status == PrinterConnectionStatus::error && printer.errorMessage.has_value();
    error_->setVisible(failed);
    error_->setText(printer.errorMessage.value_or(QString()));
    openSettings_->setVisible(failed && errorOffersSettings(*printer.errorMessage));
    action_->setLabel(printerActionLabel(printer.status));
}

// Creates the widgets that showDevices() switches between: a "searching" row and a scrolling list,
// inside one container that can be hidden as a whole.
QWidget *ProfileSheet::buildDeviceList() {
    devices_ = new QWidget;
    devices_->setObjectName(QStringLiteral("profileSheet.devices"));
    auto *column = new QVBoxLayout(devices_);
    column->setContentsMargins(0, 0, 0, 0);
    searching_ = new QWidget(devices_);
    auto *searchingRow = new QHBoxLayout(searching_);
    searchingRow->setContentsMargins(0, 4, 0, 4);
    searchingRow->addWidget(new Spinner(16, searching_));
    searchingRow->addWidget(styledLabel(QStringLiteral("Searching nearby devices…"), AppTypography::bodySmall()), 1);
    column->addWidget(searching_);
    deviceScroll_ = new QScrollArea(devices_);
    deviceScroll_->setWidgetResizable(true);
    deviceScroll_->setFrameShape(QFrame::NoFrame);
    deviceScroll_->setMaximumHeight(kDeviceListMaxHeight);
    auto *rows = new QWidget;
    deviceRows_ = new QVBoxLayout(rows);
    deviceRows_->setContentsMargins(0, 0, 0, 0);
    // The stretch takes up spare height, so a short list is not spread out over the area.
    deviceRows_->addStretch(1);
    // A printer found later adds its row; the rows already there (one may be under a finger) stay.
    deviceTiles_ = std::make_unique<widgets::KeyedRows<int, std::pair<int, QString>>>(
        deviceRows_,
        [this](const std::pair<int, QString> &found) {
            const auto &[place, name] = found;
            // The tile captures its place, not the printer. Its label can then be updated in
            // place, and a tap looks up whatever printer shownDevices_ holds at that place by
            // then.
            auto *tile = AppButton::outlined(name, [this, place] { connectTo(place); });
            tile->setObjectName(QStringLiteral("profileSheet.device.%1").arg(place));
            tile->setFillWidth();
            return tile;
        },
        [](QWidget *tile, const std::pair<int, QString> &found) { static_cast<AppButton *>(tile)->setLabel(found.second); });
    deviceScroll_->setWidget(rows);
    column->addWidget(deviceScroll_);
    return devices_;
}

// Scanning with nothing found shows the searching row; scanning with two found shows the list
// without that row; not scanning with nothing found hides the whole block. Results stay listed
// after the scan ends, for as long as the state carries them.
void ProfileSheet::showDevices(const PrinterState &printer) {
    const bool scanning = printer.status == PrinterConnectionStatus::scanning;
    devices_->setVisible(scanning || !printer.discoveredDevices.isEmpty());
    searching_->setVisible(scanning && printer.discoveredDevices.isEmpty());
    deviceScroll_->setVisible(!printer.discoveredDevices.isEmpty());
    // The place is both the key and part of the value, since the tile builder receives just the
    // value. Printers "A" and "B" give {0, {0, "A"}} and {1, {1, "B"}}. Keying by place also keeps
    // two printers of the same name in separate rows.
    std::vector<std::pair<int, std::pair<int, QString>>> names;
    for (qsizetype i = 0; i < printer.discoveredDevices.size(); ++i)
        names.push_back({int(i), {int(i), printer.discoveredDevices[i].name}});
    // Stored in the same pass as the rows, so that place 1 on screen and place 1 in the list mean
    // the same printer.
    shownDevices_ = printer.discoveredDevices;
    deviceTiles_->sync(names);
    for (const auto &[place, found] : names) deviceTiles_->row(place)->show();  // the list may already be on screen
    // Measured after the rows are shown, because a layout leaves hidden widgets out of its size
    // hint. Rows needing 120 pixels get 120; rows needing 400 get 220 and scroll.
    deviceScroll_->setFixedHeight(std::min(kDeviceListMaxHeight, deviceRows_->sizeHint().height()));
}

void ProfileSheet::connectTo(int place) {
    // With two printers listed, places 0 and 1 pass while -1 and 2 return before the list is
    // indexed, without a haptic.
    if (place < 0 || place >= shownDevices_.size()) return;
    haptics::selectionClick();
    async::fireAndForget(watcher_->notifier(printerServiceProvider).connectLePrinter(shownDevices_[place].device),
                         QStringLiteral("Waiter"));
}

void ProfileSheet::printerAction() {
    auto &printer = watcher_->notifier(printerServiceProvider);
    // The status is read at the moment of the tap, so the action follows the current state even if
    // it changed since the button was built.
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
    // Nothing to start or stop here: a tap gives neither a haptic nor a call.
    case PrinterConnectionStatus::printing: break;
    case PrinterConnectionStatus::disconnected:
    case PrinterConnectionStatus::error:
        haptics::mediumImpact();
        // An error is retried by scanning afresh, not by reconnecting to the earlier printer.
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
    // The connect callback holds the container instead of the sheet, so it does not need the
    // sheet's members. The container has to outlive the dialog's use of it.
    state::ProviderContainer *container = &watcher_->container();
    widgets::start(this, QStringLiteral("Waiter"), [this, texts, container]() -> QCoro::Task<> {
        auto asking = settings::NetworkPrinterDialog::ask(this, texts, [container](QString host, int port) {
            return container->notifier(printerServiceProvider).connectWifiPrinter(std::move(host), port);
        });
        // The answer is not used: the sheet redraws from the state of printerServiceProvider.
        co_await widgets::bound(this, std::move(asking));
    });
}

void ProfileSheet::logout() {
    haptics::mediumImpact();
    // The waiter is cleared before the login page opens, so that page does not start with someone
    // still signed in. The printer connection is not touched.
    watcher_->notifier(auth::currentWaiterProvider).setState(std::nullopt);
    close();
    // Without a root navigator the waiter is still signed out and the sheet closed; just the move
    // to the login page is skipped.
    if (Navigator *navigator = rootNavigator()) navigator->go(QStringLiteral("/login"));
}

}  // namespace features::waiter_tablet
