#include "features/kitchen/widgets/kitchen_printer_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/utils/async.h"
#include "core/widgets/bottom_sheet.h"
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

const QColor kOrange = QColor::fromRgba(0xFFFB923C);
const QColor kRed = QColor::fromRgba(0xFFEF4444);

QPushButton *bigButton(const QString &name, const QString &text, const QColor &colour, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:12px;font-weight:bold;"
                                         "border:none;padding:0 12px;}")
                              .arg(kitchenCss(colour)));
    return button;
}

void clear(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        if (item->layout()) clear(item->layout());
        delete item;
    }
}

}  // namespace

KitchenPrinterSheet::KitchenPrinterSheet(QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(this, [this] { refresh(); })),
      column_(new QVBoxLayout(this)) {
    setObjectName(names::printerSheet);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kitchenBackground());
    setPalette(palette);
    column_->setContentsMargins(20, 8, 20, 20);
    column_->setSpacing(12);
    watcher_->rebuild();
}

BottomSheet *KitchenPrinterSheet::show(QWidget *from) {
    return openBottomSheet(from, new KitchenPrinterSheet, SheetOptions{0.6, true});
}

void KitchenPrinterSheet::refresh() {
    clear(column_);
    const PrinterState &state = watcher_->watch(printerServiceProvider);
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);

    auto *header = new QHBoxLayout;
    auto *disc = kitchenLabel(QStringLiteral("🖨"), 20, false, this);
    disc->setFixedSize(44, 44);
    disc->setAlignment(Qt::AlignCenter);
    disc->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:22px;}").arg(kitchenCss(kOrange)));
    header->addWidget(disc);
    auto *titles = new QVBoxLayout;
    titles->addWidget(kitchenLabel(QStringLiteral("Kitchen Printer"), 18, true, this));
    titles->addWidget(kitchenLabel(QStringLiteral("Bluetooth thermal printer"), 12, false, this, kitchenDim()));
    header->addLayout(titles, 1);
    const PrinterBadge badge = printerBadge(state.status);
    header->addWidget(kitchenLabel(QStringLiteral("● ") + badge.word, 12, true, this, badge.colour));
    column_->addLayout(header);

    const PrinterCard card = printerCard(state);
    auto *cardBox = new QFrame(this);
    cardBox->setObjectName(QStringLiteral("printerCard"));
    cardBox->setStyleSheet(
        QStringLiteral("QFrame#printerCard{background:%1;border-radius:14px;}").arg(kitchenCss(kitchenCard())));
    auto *cardRow = new QHBoxLayout(cardBox);
    const QString glyph = card.disc == PrinterDisc::check     ? QStringLiteral("✔")
                          : card.disc == PrinterDisc::spinner ? QStringLiteral("◌")
                                                              : QStringLiteral("⎙");
    cardRow->addWidget(kitchenLabel(glyph, 22, true, cardBox, card.colour));
    auto *cardText = new QVBoxLayout;
    cardText->addWidget(kitchenLabel(card.title, 15, true, cardBox));
    auto *detail = kitchenLabel(card.detail, 12, false, cardBox, kitchenDim());
    detail->setWordWrap(true);
    cardText->addWidget(detail);
    cardRow->addLayout(cardText, 1);
    column_->addWidget(cardBox);

    if (state.errorMessage) {
        auto *bannerBox = new QFrame(this);
        bannerBox->setStyleSheet(QStringLiteral("QFrame{background:rgba(239,68,68,0.14);border-radius:12px;}"));
        auto *row = new QHBoxLayout(bannerBox);
        auto *message = kitchenLabel(QStringLiteral("⚠ ") + *state.errorMessage, 12, false, bannerBox, kRed);
        message->setWordWrap(true);
        row->addWidget(message, 1);
        if (offersPermissionSettings(*state.errorMessage)) {
            auto *open = new QPushButton(QStringLiteral("SETTINGS"), bannerBox);
            open->setObjectName(names::printerSettings);
            connect(open, &QPushButton::clicked, this, [this] {
                async::fireAndForget(watcher_->notifier(printerServiceProvider).openPermissionSettings(),
                                     QStringLiteral("Kitchen"));
            });
            row->addWidget(open);
        }
        column_->addWidget(bannerBox);
    }

    auto *paper = new QHBoxLayout;
    paper->addWidget(kitchenLabel(QStringLiteral("PAPER"), 12, true, this, kitchenDim()));
    for (int width : {58, 80}) {
        const bool selected = settings && settings->paperWidth == width;
        auto *chip = new QPushButton(QStringLiteral("%1 mm").arg(width), this);
        chip->setObjectName(width == 58 ? names::printerPaper58 : names::printerPaper80);
        chip->setStyleSheet(selected
                                ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 "
                                                 "#FB923C,stop:1 #F97316);color:white;border-radius:10px;padding:"
                                                 "8px;font-weight:bold;border:none;}")
                                : QStringLiteral("QPushButton{background:rgba(255,255,255,0.05);color:#CBD5E1;"
                                                 "border-radius:10px;padding:8px;border:1px solid "
                                                 "rgba(255,255,255,0.1);}"));
        connect(chip, &QPushButton::clicked, this, [this, width] {
            async::fireAndForget(watcher_->notifier(settingsProvider).updatePaperWidth(width),
                                 QStringLiteral("Kitchen"));
        });
        paper->addWidget(chip, 1);
    }
    column_->addLayout(paper);

    auto *actions = new QHBoxLayout;
    const bool scanning = state.status == PrinterConnectionStatus::scanning;
    auto *scan = bigButton(names::printerScan,
                           scanning ? QStringLiteral("■ Stop Scan") : QStringLiteral("⌕ Scan Printers"), kOrange, this);
    connect(scan, &QPushButton::clicked, this, [this, scanning] {
        auto &printer = watcher_->notifier(printerServiceProvider);
        async::fireAndForget(scanning ? printer.stopScan() : printer.startScan(), QStringLiteral("Kitchen"));
    });
    actions->addWidget(scan, 2);
    if (state.status == PrinterConnectionStatus::connected) {
        auto *test = bigButton(names::printerTest, QStringLiteral("Test"), AppColors::neonGreen(), this);
        connect(test, &QPushButton::clicked, this, [this] { testPrint(); });
        auto *drop = bigButton(names::printerDisconnect, QStringLiteral("Disconnect"), kRed, this);
        connect(drop, &QPushButton::clicked, this, [this] {
            async::fireAndForget(watcher_->notifier(printerServiceProvider).disconnect(), QStringLiteral("Kitchen"));
        });
        actions->addWidget(test, 1);
        actions->addWidget(drop, 1);
    }
    column_->addLayout(actions);

    if (!state.discoveredDevices.isEmpty()) {
        auto *heading = new QHBoxLayout;
        heading->addWidget(kitchenLabel(QStringLiteral("NEARBY DEVICES"), 12, true, this, kitchenDim()));
        auto *count = kitchenLabel(QString::number(state.discoveredDevices.size()), 11, true, this);
        count->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:8px;padding:1px 7px;}")
                                 .arg(kitchenCss(kOrange)));
        heading->addWidget(count);
        heading->addStretch(1);
        column_->addLayout(heading);
        for (const LeScanResult &device : sortedDevices(state.discoveredDevices)) {
            const QString address = device.device ? device.device->identifier() : QString();
            const QString name = device.name.trimmed().isEmpty() ? QStringLiteral("Unknown printer") : device.name;
            auto *entry = new QPushButton(name + QStringLiteral("\n") + address, this);
            entry->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:10px;padding:8px;"
                                                "text-align:left;border:none;}")
                                     .arg(kitchenCss(kitchenCard())));
            connect(entry, &QPushButton::clicked, this, [this, address, name] {
                async::fireAndForget(
                    [](PrinterServiceNotifier *printer, QString address, QString name) -> QCoro::Task<> {
                        co_await printer->connectClassicPrinter(address, name);
                    }(&watcher_->notifier(printerServiceProvider), address, name),
                    QStringLiteral("Kitchen"));
            });
            column_->addWidget(entry);
        }
    }
    column_->addStretch(1);
}

void KitchenPrinterSheet::testPrint() {
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    if (!settings) return;
    widgets::start(this, QStringLiteral("Kitchen"), [this, settings = *settings]() -> QCoro::Task<> {
        QCoro::Task<bool> job = watcher_->notifier(printerServiceProvider).printTestPage(settings);
        const bool sent = co_await widgets::bound(this, std::move(job));
        const QString diagnostics = watcher_->notifier(printerServiceProvider).printerDiagnostics();
        showKitchenMessage(this, testPrintMessage(sent, diagnostics), 4'000);
    });
}

}  // namespace features::kitchen
