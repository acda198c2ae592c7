/*
 * Builds the page that gives each kitchen counter a printer of its own. The constructor lays out
 * the fixed parts and asks the watcher for a rebuild; refresh() then fills the main printer card
 * and syncs one tile per counter. A tile's buttons start coroutines: choosePairType() asks for the
 * kind of printer and passes on to pairUsb(), pairWifi() or pairMain(), and confirmRemove() ends a
 * pairing. These act through the printer notifier and do not touch the tiles, which follow the
 * printer and settings state that refresh() watches.
 */
#include "features/settings/kot_printers_screen.h"

#include "features/help/demo_help_button.h"
#include "core/printer/printer_providers.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toned_label.h"
#include "core/widgets/widget_task.h"
#include "features/settings/counter_printers_model.h"
#include "features/settings/kitchen_counters.h"
#include "features/settings/network_printer_dialog.h"
#include "features/settings/printer_list_dialog.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// The tests run in order and "BT" is the fallback: a pairing that is neither WiFi, USB nor the
// till's own counts as Bluetooth.
QString kindMark(const KotPrinter &pairing) {
    if (pairing.isWifi()) return QStringLiteral("LAN");
    if (pairing.isUsb()) return QStringLiteral("USB");
    if (pairing.isMain()) return QStringLiteral("TILL");
    return QStringLiteral("BT");
}

// The pair sheet's content: a heading and three choices, each closing the sheet with its answer.
QWidget *pairChoices(const QString &counter) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->addWidget(styledLabel(QStringLiteral("%1 printer").arg(counter), AppTypography::headingSmall()));
    // The answers must match the strings compared in choosePairType(); one without a branch there
    // would close the sheet and start nothing. They also form the object names, such as
    // "kotPrinterPair.usb".
    struct Choice {
        const char *answer, *title, *subtitle;
    } choices[] = {
        {"usb", "USB printer", "Pick a printer installed on this PC"},
        {"wifi", "LAN / network printer", "Enter the printer's IP address (wired or WiFi)"},
        {"main", "This till's own printer", "For items made at the counter — juices, coffee, desserts"},
    };
    for (const Choice &c : choices) {
        // The line sets the till's own printer apart from the two choices that pair a separate
        // one.
        if (QLatin1String(c.answer) == QLatin1String("main")) column->addWidget(dividerLine());
        auto *row = new AppCard(nullptr, 12);
        row->setObjectName(QStringLiteral("kotPrinterPair.%1").arg(QLatin1String(c.answer)));
        // Titles and subtitles are decoded as UTF-8 because the text holds dashes outside ASCII;
        // the answers are plain ASCII.
        row->layout()->addWidget(styledLabel(QString::fromUtf8(c.title), AppTypography::bodyLarge()));
        row->layout()->addWidget(tonedLabel(QString::fromUtf8(c.subtitle), AppTypography::bodySmall(), "muted"));
        // The handler itself does nothing; the answer is given by the connection below.
        row->setOnTap([] {});
        // Answered on the signal, so a test or a picture can choose by emitting it.
        QObject::connect(row, &AppCard::tapped, row, [row, answer = QString::fromLatin1(c.answer)] {
            // The route is looked up at the tap, since the content is built before it is put into
            // a sheet. Outside a route the tap has no effect.
            if (Route *route = Route::of(row)) route->close(answer);
        });
        column->addWidget(row);
    }
    column->addStretch(1);
    return content;
}
}  // namespace

KotPrintersScreen::KotPrintersScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent),
      mainIcon_(styledLabel(QString(), AppTypography::label())),
      mainName_(styledLabel(QString(), AppTypography::bodySmall())),
      tiles_(new QVBoxLayout) {
    setObjectName(QStringLiteral("kotPrinters"));
    SettingsPage *page = installPage(this, QStringLiteral("Counter Printers"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("kot"), watcher_->container()));

    auto *mainCard = new AppCard;
    auto *mainRow = new QHBoxLayout;
    mainRow->addWidget(mainIcon_);
    auto *mainText = new QVBoxLayout;
    mainText->addWidget(styledLabel(QStringLiteral("Main printer"), AppTypography::headingSmall()));
    mainName_->setObjectName(QStringLiteral("kotPrinters.mainName"));
    mainText->addWidget(mainName_);
    mainText->addWidget(tonedLabel(QStringLiteral("Bills + unassigned counters"), AppTypography::bodySmall(), "muted"));
    mainRow->addLayout(mainText, 1);
    // QLayout has no addLayout(), hence the cast. It is unchecked and relies on AppCard laying out
    // its content in a QVBoxLayout; the same holds for the casts in counterTile().
    static_cast<QVBoxLayout *>(mainCard->layout())->addLayout(mainRow);
    page->column()->addWidget(mainCard);
    page->column()->addWidget(helpText(
        QStringLiteral("Give each counter its own printer — USB on this PC, or one on the network by IP. A counter "
                       "with no printer of its own prints on another kitchen printer, never on the till's.")));
    tiles_->setSpacing(8);
    // KeyedRows calls back into counterTile() when it needs the widget for a tile, and places it
    // in tiles_.
    tileRows_ = std::make_unique<widgets::KeyedRows<QString, CounterPrinterTile>>(
        tiles_, [this](const CounterPrinterTile &tile) { return counterTile(tile); });
    // The layout was created without a parent; adding it here hands it to the page's column.
    page->column()->addLayout(tiles_);
    page->column()->addStretch(1);
    // This comes last because refresh() uses the labels and tileRows_, which must exist by then.
    watcher_->rebuild();
}

// Destroying the unique_ptr in tileRows_ needs the complete type, which this source file has.
KotPrintersScreen::~KotPrintersScreen() = default;

void KotPrintersScreen::refresh() {
    const PrinterState &printer = watcher_->watch(printerServiceProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    const bool connected = printer.status == PrinterConnectionStatus::connected;
    mainIcon_->setText(connected ? QStringLiteral("PRINTER") : QStringLiteral("NO PRINTER"));
    mainIcon_->setProperty("tone", connected ? QStringLiteral("accent") : QStringLiteral("muted"));
    // Qt does not apply style sheet rules again when a dynamic property changes, so without this
    // the label would keep the look of its former tone.
    repolish(mainIcon_);
    // The name depends on whether one is known, not on the connection status, so the two labels
    // are decided separately.
    mainName_->setText(printer.deviceName ? *printer.deviceName : QStringLiteral("Not connected"));

    // The counters come from the menu afresh at every build, read without watching. A tile per
    // counter, kept while what it shows stays the same.
    const QStringList counters = kitchenCounterList(watcher_->read(menuCountersProvider));
    // The counter's name is the key that matches old tiles to new ones. If just the "Bar" printer
    // connects, the "Bar" tile is built anew and the others stay.
    tileRows_->sync(widgets::keyedBy(counterPrinterTiles(counters, settings->kotPrinters, printer.connectedCounters),
                                     &CounterPrinterTile::counter));
}

// Builds a finished card that is not updated afterwards: changed data leads to a new card through
// KeyedRows. The dot and the kind mark share one tone, so both show whether the counter's printer
// is connected. An unpaired counter gets neither the mark nor the Remove button.
QWidget *KotPrintersScreen::counterTile(const CounterPrinterTile &tile) {
    auto *card = new AppCard(nullptr, 12);
    card->setObjectName(QStringLiteral("kotPrinters.%1").arg(tile.counter));
    auto *row = new QHBoxLayout;
    const QString dotTone = tile.connected ? QStringLiteral("accent") : QStringLiteral("muted");
    row->addWidget(tonedLabel(QStringLiteral("●"), AppTypography::bodyMedium(), dotTone));
    if (tile.pairing) row->addWidget(tonedLabel(kindMark(*tile.pairing), AppTypography::label(), dotTone));
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(styledLabel(tile.counter, AppTypography::headingSmall()));
    QLabel *line = tonedLabel(tile.line, AppTypography::bodySmall(), tile.lineTone);
    line->setObjectName(QStringLiteral("kotPrinters.%1.line").arg(tile.counter));
    line->setWordWrap(true);
    text->addWidget(line);
    row->addLayout(text, 1);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    // The first row belongs to the card's layout by now, so the variable can be used again for the
    // row of buttons.
    row = new QHBoxLayout;
    row->addStretch(1);
    if (tile.pairing) {
        // The counter and the name are copied into the handler, because `tile` is a reference that
        // need not outlast this call.
        auto *remove = AppButton::outlined(QStringLiteral("Remove"), [this, counter = tile.counter,
                                                                     name = tile.pairing->name] {
            confirmRemove(counter, name);
        });
        remove->setObjectName(QStringLiteral("kotPrinters.%1.remove").arg(tile.counter));
        remove->setColor(AppColors::error());
        row->addWidget(remove);
    }
    // The same button serves a first pairing and a change of printer; the model's label tells the
    // user which it is.
    auto *pair = AppButton::outlined(tile.pairLabel, [this, counter = tile.counter] { choosePairType(counter); });
    pair->setObjectName(QStringLiteral("kotPrinters.%1.pair").arg(tile.counter));
    row->addWidget(pair);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

void KotPrintersScreen::choosePairType(const QString &counter) {
    // The counter is copied into the coroutine: the reference comes from the tile button's
    // handler, and that tile may be replaced while the sheet is open.
    widgets::start(this, QStringLiteral("Printer"), [this, counter]() -> QCoro::Task<> {
        SheetOptions options;
        options.heightShare = 0.45;
        auto choosing = showBottomSheet(this, pairChoices(counter), options);
        const QVariant answer = co_await widgets::bound(this, std::move(choosing));
        // An answer that is none of the three kinds starts nothing; an invalid QVariant, for
        // example, turns into an empty string here. Each pairing step starts a task of its own, so
        // this one ends without waiting for it.
        const QString kind = answer.toString();
        if (kind == QLatin1String("usb")) pairUsb(counter);
        if (kind == QLatin1String("wifi")) pairWifi(counter);
        if (kind == QLatin1String("main")) pairMain(counter);
    });
}

// Needs no further question, as the till's printer is already known: the choice is stored for the
// counter and the outcome shown. For "Bar" that reads "Bar tickets print on this till's own
// printer."
void KotPrintersScreen::pairMain(const QString &counter) {
    widgets::start(this, QStringLiteral("Printer"), [this, counter]() -> QCoro::Task<> {
        auto pairing = watcher_->notifier(printerServiceProvider).connectMainKotPrinter(counter);
        const bool paired = co_await widgets::bound(this, std::move(pairing));
        showSnack(this, paired ? QStringLiteral("%1 tickets print on this till's own printer.").arg(counter)
                               : QStringLiteral("Could not save that choice."));
    });
}

void KotPrintersScreen::pairUsb(const QString &counter) {
    widgets::start(this, QStringLiteral("Printer"), [this, counter]() -> QCoro::Task<> {
        auto picking = PrinterListDialog::pickInstalled(
            this, watcher_->notifier(printerServiceProvider), QStringLiteral("%1 printer").arg(counter),
            QStringLiteral("No printers installed on this PC. Add the printer in Windows Settings first, then come "
                           "back."));
        const std::optional<QString> name = co_await widgets::bound(this, std::move(picking));
        // No name means that nothing was picked, so the pairing stays as it was and no message
        // appears.
        if (!name) co_return;
        auto pairing = watcher_->notifier(printerServiceProvider).connectUsbKotPrinter(*name, counter);
        const bool paired = co_await widgets::bound(this, std::move(pairing));
        if (paired) {
            // arg() with two values fills both places in one pass, so a printer name that itself
            // contains "%1" is shown unchanged.
            showSnack(this, QStringLiteral("%1 → %2").arg(counter, *name));
            co_return;
        }
        // The call answers just true or false; the reason is in the printer state. It is read, not
        // watched, because this runs outside refresh().
        const auto &error = watcher_->read(printerServiceProvider).errorMessage;
        showSnack(this, error ? *error : QStringLiteral("Could not set that printer."));
    });
}

void KotPrintersScreen::pairWifi(const QString &counter) {
    widgets::start(this, QStringLiteral("Printer"), [this, counter]() -> QCoro::Task<> {
        NetworkPrinterDialog::Texts texts{
            .title = QStringLiteral("%1 — WiFi printer").arg(counter),
            .message = QStringLiteral("Enter the network printer's IP. It must be on the same WiFi as this device."),
            .addressHint = QStringLiteral("192.168.1.51"),
            .unreachableAdvice = QStringLiteral("."),
        };
        // The dialog's callback holds the container instead of `this`, so the connection attempt
        // does not go through the screen. The container has to outlive the dialog.
        state::ProviderContainer *container = &watcher_->container();
        auto asking = NetworkPrinterDialog::ask(this, texts, [container, counter](QString host, int port) {
            return container->notifier(printerServiceProvider).connectWifiKotPrinter(host, port, counter);
        });
        const bool connected = co_await widgets::bound(this, std::move(asking));
        // On false this screen adds no message of its own.
        if (connected) showSnack(this, QStringLiteral("%1 WiFi printer connected").arg(counter));
    });
}

// The name serves the question's wording; the pairing is found by its counter. With the counter
// "Bar" and the name "P1" the message begins "P1 will no longer print Bar tickets".
void KotPrintersScreen::confirmRemove(const QString &counter, const QString &name) {
    widgets::start(this, QStringLiteral("Printer"), [this, counter, name]() -> QCoro::Task<> {
        const ConfirmText question{
            .title = QStringLiteral("Remove %1 printer?").arg(counter),
            .message = QStringLiteral("%1 will no longer print %2 tickets, and the pairing is deleted from this device "
                                      "— you would have to set it up again.")
                           .arg(name, counter),
            .confirmLabel = QStringLiteral("Remove"),
            .cancelLabel = QStringLiteral("Keep"),
            .destructive = true,
        };
        auto asking = showConfirmDialog(this, question);
        // Without a clear yes the coroutine ends here, before anything is removed.
        if (!co_await widgets::bound(this, std::move(asking))) co_return;
        auto removing = watcher_->notifier(printerServiceProvider).disconnectKotPrinter(counter);
        co_await widgets::bound(this, std::move(removing));
    });
}

}  // namespace features::settings
