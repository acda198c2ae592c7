/*
 * Shows the kitchen printer's state in a sheet and lets the user scan, connect, disconnect, print
 * a test page and pick the paper width. The constructor builds every widget once, and refresh()
 * then fills them from the printer state and the settings, both of which it watches. Taps call the
 * notifiers and leave the widgets as they are, so a button changes its look only when the state
 * behind it does. The device list alone grows and shrinks, with one button per device found.
 */
#include "features/kitchen/widgets/kitchen_printer_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/utils/async.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/spinner.h"
#include "core/widgets/widget_task.h"
#include "features/kitchen/kitchen_messages.h"
#include "features/kitchen/object_names.h"
#include "features/kitchen/printer_sheet_model.h"
#include "features/kitchen/widgets/kitchen_style.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::kitchen {

namespace {

const QColor kOrange = AppColors::kitchenOrange();
const QColor kRed = AppColors::kitchenAlert();

// Gives scan, test and disconnect one shape; they differ in colour and words. The height of 44
// matches the paper and permission-independent controls of the sheet, so all are equally easy to
// tap.
QPushButton *bigButton(const QString &name, const QString &text, const QColor &colour, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:12px;font-weight:bold;"
                                         "border:none;padding:0 12px;}")
                              .arg(kitchenCss(colour), kitchenCss(AppColors::kitchenText())));
    return button;
}

// The chosen width gets an orange gradient that ends slightly darker, the other a faint fill with
// a border.
QString paperStyle(bool selected) {
    return selected ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);"
                                     "color:%3;border-radius:10px;padding:8px;font-weight:bold;border:none;}")
                          .arg(kitchenCss(kOrange), kitchenCss(kOrange.darker(110)), kitchenCss(AppColors::kitchenText()))
                    : QStringLiteral("QPushButton{background:%1;color:%2;border-radius:10px;padding:8px;"
                                     "border:1px solid %3;}")
                          .arg(kitchenTint(AppColors::kitchenText(), 0.05), kitchenCss(AppColors::kitchenChipText()),
                               kitchenTint(AppColors::kitchenText(), 0.1));
}

}  // namespace

// The three add methods append to column_ in the order shown on screen. Margins and spacing come
// first, since addDevices() copies the column's spacing for its own list.
KitchenPrinterSheet::KitchenPrinterSheet(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)),
      column_(new QVBoxLayout(this)) {
    setObjectName(names::printerSheet);
    fillKitchenBackground(this);
    column_->setContentsMargins(20, 8, 20, 20);
    column_->setSpacing(12);
    addHeaderAndCard();
    addPaperAndActions();
    addDevices();
    column_->addStretch(1);
    // Must stay last: refresh() uses the labels, buttons and device rows without null checks, so
    // all of them have to exist before the watcher runs it.
    watcher_->rebuild();
}

KitchenPrinterSheet::~KitchenPrinterSheet() = default;

// The content is created without a parent and handed to openKitchenSheet(), which puts it into the
// sheet that is returned.
BottomSheet *KitchenPrinterSheet::show(QWidget *from, state::ProviderContainer &container) {
    return openKitchenSheet(from, new KitchenPrinterSheet(container), SheetOptions{0.6, true});
}

// Builds the title row, the status card and the error banner. Labels that depend on the printer
// start empty and get their text in refresh().
void KitchenPrinterSheet::addHeaderAndCard() {
    auto *header = new QHBoxLayout;
    auto *disc = new QLabel(Icon::glyph(Icon::print), this);
    disc->setFont(Icon::font(22));
    disc->setFixedSize(44, 44);
    disc->setAlignment(Qt::AlignCenter);
    disc->setStyleSheet(QStringLiteral("QLabel{%1 background:%2;color:%3;border-radius:22px;}")
                            .arg(Icon::css(22), kitchenCss(kOrange), kitchenCss(AppColors::kitchenText())));
    header->addWidget(disc);
    auto *titles = new QVBoxLayout;
    titles->addWidget(kitchenLabel(QStringLiteral("Kitchen Printer"), 18, true, this));
    titles->addWidget(kitchenLabel(QStringLiteral("Bluetooth thermal printer"), 12, false, this, kitchenDim()));
    header->addLayout(titles, 1);
    badgeDot_ = Icon::label(Icon::vegMark, kitchenDim(), 12, this);
    header->addWidget(badgeDot_);
    badge_ = kitchenLabel(QString(), 12, true, this);
    header->addWidget(badge_);
    column_->addLayout(header);

    auto *cardBox = new QFrame(this);
    cardBox->setObjectName(QStringLiteral("printerCard"));
    cardBox->setStyleSheet(
        QStringLiteral("QFrame#printerCard{background:%1;border-radius:14px;}").arg(kitchenCss(kitchenCard())));
    auto *cardRow = new QHBoxLayout(cardBox);
    cardGlyph_ = Icon::label(Icon::printDisabled, kitchenDim(), 26, cardBox);
    cardGlyph_->setFixedSize(44, 44);
    cardRow->addWidget(cardGlyph_);
    // Spinner and glyph share the card's first place: both are in the row, and refresh() shows
    // exactly one of them.
    cardSpinner_ = new Spinner(24, cardBox);
    cardSpinner_->setColor(kOrange);
    cardRow->addWidget(cardSpinner_);
    auto *cardText = new QVBoxLayout;
    cardTitle_ = kitchenLabel(QString(), 15, true, cardBox);
    cardText->addWidget(cardTitle_);
    cardDetail_ = kitchenLabel(QString(), 12, false, cardBox, kitchenDim());
    cardDetail_->setWordWrap(true);
    cardText->addWidget(cardDetail_);
    cardRow->addLayout(cardText, 1);
    column_->addWidget(cardBox);

    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("printerError"));
    banner_->setStyleSheet(
        QStringLiteral("QFrame#printerError{background:%1;border-radius:12px;}").arg(kitchenTint(kRed, 0.14)));
    auto *row = new QHBoxLayout(banner_);
    row->addWidget(Icon::label(Icon::errorOutline, kRed, 18, banner_), 0, Qt::AlignTop);
    bannerText_ = kitchenLabel(QString(), 12, false, banner_, kRed);
    bannerText_->setWordWrap(true);
    row->addWidget(bannerText_, 1);
    permissions_ = new QPushButton(QStringLiteral("SETTINGS"), banner_);
    permissions_->setObjectName(names::printerSettings);
    // Opens the system's permission settings through the printer notifier. The button sits in the
    // banner and so can be seen only together with an error.
    connect(permissions_, &QPushButton::clicked, this, [this] {
        async::fireAndForget(watcher_->notifier(printerServiceProvider).openPermissionSettings(),
                             QStringLiteral("Kitchen"));
    });
    row->addWidget(permissions_);
    column_->addWidget(banner_);
}

// Builds the two paper chips and the row with scan, test and disconnect. All of their handlers
// look up the notifier at the tap instead of keeping a reference.
void KitchenPrinterSheet::addPaperAndActions() {
    auto *paper = new QHBoxLayout;
    paper->addWidget(kitchenLabel(QStringLiteral("PAPER"), 12, true, this, kitchenDim()));
    for (int width : {58, 80}) {
        auto *chip = new QPushButton(QStringLiteral("%1 mm").arg(width), this);
        chip->setObjectName(width == 58 ? names::printerPaper58 : names::printerPaper80);
        chip->setMinimumHeight(44);
        // The tap only stores the width. The highlight moves when the changed settings reach
        // refresh(), so it shows the stored value and not merely the last tap.
        connect(chip, &QPushButton::clicked, this, [this, width] {
            async::fireAndForget(watcher_->notifier(settingsProvider).updatePaperWidth(width),
                                 QStringLiteral("Kitchen"));
        });
        paper->addWidget(chip, 1);
        (width == 58 ? paper58_ : paper80_) = chip;
    }
    column_->addLayout(paper);

    auto *actions = new QHBoxLayout;
    // Made without words, because refresh() sets "Scan Printers" or "Stop Scan" along with the
    // matching icon.
    scan_ = bigButton(names::printerScan, QString(), kOrange, this);
    connect(scan_, &QPushButton::clicked, this, [this] {
        auto &printer = watcher_->notifier(printerServiceProvider);
        // The status is read at the tap, so one handler serves both directions and the choice
        // can't lag behind the label's last refresh.
        const bool scanning = watcher_->read(printerServiceProvider).status == PrinterConnectionStatus::scanning;
        async::fireAndForget(scanning ? printer.stopScan() : printer.startScan(), QStringLiteral("Kitchen"));
    });
    actions->addWidget(scan_, 2);
    test_ = bigButton(names::printerTest, QStringLiteral("Test"), AppColors::neonGreen(), this);
    connect(test_, &QPushButton::clicked, this, [this] { testPrint(); });
    drop_ = bigButton(names::printerDisconnect, QStringLiteral("Disconnect"), kRed, this);
    connect(drop_, &QPushButton::clicked, this, [this] {
        async::fireAndForget(watcher_->notifier(printerServiceProvider).disconnect(), QStringLiteral("Kitchen"));
    });
    // Stretches of 2, 1 and 1 give scan about half the row while a printer is connected. When the
    // other two are hidden, scan takes the full width.
    actions->addWidget(test_, 1);
    actions->addWidget(drop_, 1);
    column_->addLayout(actions);
}

// Heading and buttons live in one container, so refresh() can hide the whole section with a single
// call when nothing has been found.
void KitchenPrinterSheet::addDevices() {
    devices_ = new QWidget(this);
    auto *column = new QVBoxLayout(devices_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(column_->spacing());
    auto *heading = new QHBoxLayout;
    heading->addWidget(kitchenLabel(QStringLiteral("NEARBY DEVICES"), 12, true, devices_, kitchenDim()));
    deviceCount_ = kitchenLabel(QString(), 11, true, devices_);
    deviceCount_->setStyleSheet(QStringLiteral("QLabel{%1background:%2;color:%3;border-radius:8px;padding:1px 7px;}")
                                    .arg(kitchenFontCss(deviceCount_), kitchenCss(kOrange), kitchenCss(AppColors::kitchenText())));
    heading->addWidget(deviceCount_);
    heading->addStretch(1);
    column->addLayout(heading);
    // Key and value are the same string, name and address joined by a line break. A device whose
    // name changes therefore counts as a new one and gets a new button, and an existing button
    // never needs its text updated.
    deviceRows_ = std::make_unique<widgets::KeyedRows<QString, QString>>(
        column,
        [this](const QString &name) {
            // Takes the joined text apart again: "Printer A\nid-7" gives the address "id-7",
            // everything after the first line break, and the shown name "Printer A".
            const QString address = name.section(QLatin1Char('\n'), 1);
            const QString shown = name.section(QLatin1Char('\n'), 0, 0);
            auto *entry = new QPushButton(name, devices_);
            entry->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:10px;padding:8px;"
                                                "text-align:left;border:none;}")
                                     .arg(kitchenCss(kitchenCard()), kitchenCss(AppColors::kitchenText())));
            connect(entry, &QPushButton::clicked, this, [this, address, shown] {
                // The lambda captures nothing and takes its values as parameters on purpose. A
                // coroutine copies its parameters into its own frame, whereas captures stay in the
                // lambda object, which is gone after this statement while the connection is still
                // being made.
                async::fireAndForget(
                    [](PrinterServiceNotifier *printer, QString address, QString name) -> QCoro::Task<> {
                        co_await printer->connectClassicPrinter(address, name);
                    }(&watcher_->notifier(printerServiceProvider), address, shown),
                    QStringLiteral("Kitchen"));
            });
            return entry;
        },
        nullptr, 1);
    column_->addWidget(devices_);
}

// Brings every changing widget in line with the printer state and the settings. It sets each one
// outright rather than reacting to what changed, so it can run any number of times and in any
// state.
void KitchenPrinterSheet::refresh() {
    const PrinterState &state = watcher_->watch(printerServiceProvider);
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);

    const PrinterBadge badge = printerBadge(state.status);
    badge_->setText(badge.word);
    setStyleIfChanged(badge_, QStringLiteral("QLabel{%1color:%2;background:transparent;}")
                                  .arg(kitchenFontCss(badge_), kitchenCss(badge.colour)));
    setStyleIfChanged(badgeDot_, QStringLiteral("QLabel{%1 color:%2;background:transparent;}")
                                     .arg(Icon::css(12), kitchenCss(badge.colour)));
    const PrinterCard card = printerCard(state);
    const bool spinning = card.disc == PrinterDisc::spinner;
    cardSpinner_->setVisible(spinning);
    cardGlyph_->setVisible(!spinning);
    // The glyph is a check for a ready printer and the crossed-out printer otherwise. It is set
    // for the spinner case too, where it is hidden and does no harm.
    cardGlyph_->setText(Icon::glyph(card.disc == PrinterDisc::check ? Icon::checkCircle : Icon::printDisabled));
    setStyleIfChanged(cardGlyph_, QStringLiteral("QLabel{%1 color:%2;background:%3;border-radius:22px;}")
                                      .arg(Icon::css(26), kitchenCss(card.colour), kitchenTint(card.colour, 0.16)));
    cardTitle_->setText(card.title);
    cardDetail_->setText(card.detail);

    // Without an error the banner is hidden and keeps its old text unseen. The settings button
    // appears only for messages that offersPermissionSettings() accepts.
    banner_->setVisible(state.errorMessage.has_value());
    if (state.errorMessage) {
        bannerText_->setText(*state.errorMessage);
        permissions_->setVisible(offersPermissionSettings(*state.errorMessage));
    }

    // While the settings are not loaded, or hold a width other than 58 or 80, neither chip is
    // highlighted.
    for (QPushButton *chip : {paper58_, paper80_})
        setStyleIfChanged(chip, paperStyle(settings && settings->paperWidth == (chip == paper58_ ? 58 : 80)));
    const bool scanning = state.status == PrinterConnectionStatus::scanning;
    scan_->setText(scanning ? QStringLiteral("Stop Scan") : QStringLiteral("Scan Printers"));
    scan_->setIcon(Icon::icon(scanning ? Icon::stop : Icon::bluetoothSearching, AppColors::kitchenText(), 20));
    const bool connected = state.status == PrinterConnectionStatus::connected;
    // Test and disconnect need an idle, connected printer. During printing the status is a
    // different one, so both disappear until the job is over.
    test_->setVisible(connected);
    drop_->setVisible(connected);

    // A button per device found, kept while its name and address stay the same.
    devices_->setVisible(!state.discoveredDevices.isEmpty());
    deviceCount_->setText(QString::number(state.discoveredDevices.size()));
    std::vector<std::pair<QString, QString>> entries;
    for (const LeScanResult &device : sortedDevices(state.discoveredDevices)) {
        // A result without a device handle gets an empty address, and one with a blank name is
        // listed as "Unknown printer", so each result still has a line to show.
        const QString address = device.device ? device.device->identifier() : QString();
        const QString name = device.name.trimmed().isEmpty() ? QStringLiteral("Unknown printer") : device.name;
        const QString text = name + QStringLiteral("\n") + address;
        entries.push_back({text, text});
    }
    deviceRows_->sync(entries);
}

// Prints a page with a copy of the current settings and reports the outcome either way, unlike a
// ticket print, which speaks up only on failure. Without loaded settings it does nothing.
void KitchenPrinterSheet::testPrint() {
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    if (!settings) return;
    widgets::start(this, QStringLiteral("Kitchen"), [this, settings = *settings]() -> QCoro::Task<> {
        auto job = watcher_->notifier(printerServiceProvider).printTestPage(settings);
        const bool sent = (co_await widgets::bound(this, std::move(job))).ok();
        // The diagnostics are read after the wait, so they describe the printer as the test left
        // it and not as it was before.
        const QString diagnostics = watcher_->notifier(printerServiceProvider).printerDiagnostics();
        showKitchenMessage(this, testPrintMessage(sent, diagnostics), 4'000);
    });
}

}  // namespace features::kitchen
