/*
 * Shows the printer's state and the device's printing choices as a column of cards, and runs the
 * actions behind their buttons. refresh() watches the printer service and the settings and
 * describes each card as a key with a list of texts; parts_ compares those lists and calls part()
 * for the cards that have to be made. Checked states are set afterwards on the existing controls.
 * Actions go to the notifiers, and their effects return through the watched state, with toasts and
 * snacks for outcomes.
 */
#include "features/settings/widgets/printer_section.h"

#include "core/printer/printer_providers.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/counter_services.h"
#include "features/settings/network_printer_dialog.h"
#include "features/settings/printer_dialogs.h"
#include "features/settings/printer_list_dialog.h"
#include "features/settings/printer_page_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/settings_switch.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace features::settings {

namespace {
using Id = PrinterActionTile::Id;

// The colour is written with its alpha, so a translucent colour stays translucent in the style
// sheet.
QLabel *coloured(const QString &text, const TextStyle &style, QColor color) {
    QLabel *label = styledLabel(text, style);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// There is no default label, so a compiler that checks enum switches can point out a new
// enumerator. The return after the switch covers the off state.
Icon::Name statusIcon(PrinterStatusView::Icon icon) {
    switch (icon) {
    case PrinterStatusView::Icon::searching: return Icon::bluetoothSearching;
    case PrinterStatusView::Icon::connected: return Icon::bluetoothConnected;
    case PrinterStatusView::Icon::off: break;
    }
    return Icon::bluetoothDisabled;
}

// Green marks printing and classic connecting, red marks dropping the link, amber the channel
// search; the tiles that break out of the switch share the blue.
QColor tileColor(Id id) {
    switch (id) {
    case Id::testPrint:
    case Id::classic: return AppColors::neonGreen();
    case Id::disconnect: return AppColors::error();
    case Id::findChannel: return AppColors::warning();
    case Id::scan:
    case Id::wifi: break;
    }
    return AppColors::cardBlue();
}

// A row of buttons sharing the width, that stacks them one per line once their labels no longer
// fit side by side (a phone).
class TileRow : public QWidget {
    Q_OBJECT
public:
    // The class has Q_OBJECT inside a .cpp file, which is why the generated .moc file is included
    // at the very end.
    TileRow() : line_(new QBoxLayout(QBoxLayout::LeftToRight, this)) { line_->setContentsMargins(0, 0, 0, 0); }
    QBoxLayout *line() const { return line_; }

protected:
    // Adds up the buttons' size hints and the gaps between them and compares that with the width.
    // Hints of 120, 130 and 110 with a spacing of 12 need 360 + 24 = 384: at a width of 400 they
    // stand side by side, at 360 they stack. The hints do not depend on the current direction, so
    // the row also unfolds again when it gets wider.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        int needs = line_->spacing() * std::max(0, line_->count() - 1);
        for (int i = 0; i < line_->count(); ++i)
            if (QWidget *w = line_->itemAt(i)->widget()) needs += w->sizeHint().width();
        const auto direction = needs > width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // Set only on a change, so that ordinary resizes do not cause another layout pass.
        if (line_->direction() != direction) line_->setDirection(direction);
    }

private:
    QBoxLayout *line_;
};

// These strings end up in the buttons' object names, as in "printer.action.scan", so renaming one
// breaks whoever looks the button up by name.
const char *tileName(Id id) {
    switch (id) {
    case Id::scan: return "scan";
    case Id::testPrint: return "testPrint";
    case Id::disconnect: return "disconnect";
    case Id::wifi: return "wifi";
    case Id::classic: return "classic";
    case Id::findChannel: return "findChannel";
    }
    return "";
}

// Draws one snapshot of the state and keeps no pointer to its labels. The card is not updated in
// place: refresh() has it made again when one of its listed texts changes.
AppCard *statusCard(const PrinterState &state) {
    const PrinterStatusView view = printerStatusView(state);
    const QColor color = QColor::fromRgba(view.color);
    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("printer.status"));
    if (state.status == PrinterConnectionStatus::connected) {
        QColor border = AppColors::neonGreen();
        border.setAlphaF(0.4);
        card->setColors(border, AppColors::surface());
    }
    auto *row = new QHBoxLayout;
    row->addWidget(coloured(QStringLiteral("●"), AppTypography::headingSmall(), color));
    auto *text = new QVBoxLayout;
    QLabel *title = coloured(view.title, AppTypography::headingSmall(), color);
    title->setObjectName(QStringLiteral("printer.status.title"));
    text->addWidget(title);
    QLabel *line = styledLabel(view.line, AppTypography::bodySmall());
    line->setObjectName(QStringLiteral("printer.status.line"));
    line->setProperty("tone", QStringLiteral("secondary"));
    line->setWordWrap(true);
    text->addWidget(line);
    row->addLayout(text, 1);
    row->addWidget(Icon::label(statusIcon(view.icon), color, 24));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->addLayout(row);
    // The inner strip needs a device name. A connection without one shows just the title and line,
    // and an address appears only beneath a name.
    if (state.status == PrinterConnectionStatus::connected && state.deviceName && !state.deviceName->isEmpty()) {
        auto *strip = new AppCard(nullptr, 10);
        auto *stripRow = new QHBoxLayout;
        auto *names = new QVBoxLayout;
        names->addWidget(coloured(*state.deviceName, AppTypography::bodyMedium(), AppColors::neonGreen()));
        if (state.deviceAddress && !state.deviceAddress->isEmpty()) {
            QLabel *address = styledLabel(*state.deviceAddress, AppTypography::bodySmall());
            address->setProperty("tone", QStringLiteral("muted"));
            names->addWidget(address);
        }
        stripRow->addLayout(names, 1);
        stripRow->addWidget(new Pill(QStringLiteral("● Connected")));
        static_cast<QVBoxLayout *>(strip->layout())->addLayout(stripRow);
        column->addWidget(strip);
    }
    // The spinner belongs to the printing state alone. Leaving that state changes the status
    // number in the part's texts, and the card is made again without it.
    if (state.status == PrinterConnectionStatus::printing) {
        auto *strip = new QWidget;
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new Spinner(14);
        spinner->setColor(color);
        stripRow->addWidget(spinner);
        stripRow->addWidget(coloured(QStringLiteral("Printing in progress..."), AppTypography::bodySmall(), color), 1);
        column->addWidget(strip);
    }
    return card;
}

// An empty help text adds no label, so such a card has no gap under its title.
AppCard *titledCard(const QString &title, const QString &help) {
    auto *card = new AppCard;
    card->layout()->addWidget(styledLabel(title, AppTypography::headingSmall()));
    if (!help.isEmpty()) card->layout()->addWidget(helpText(help));
    return card;
}
}  // namespace

PrinterSection::PrinterSection(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("printerSection"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    // Each part is described by texts alone, and the same texts come back to part() as the recipe
    // for its widget.
    parts_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(
        column_, [this](const QStringList &shows) { return part(shows); });
    // The card's own id is asked once per showing of the page.
    auto naming = watcher_->read(counterServicesProvider).deviceId();
    // ownId_ is a plain member that nothing watches, so the rebuild is needed for the kitchen
    // ticket card to pick it up. An empty id leaves it unset, and the card goes on treating this
    // device as unknown.
    widgets::whenDone(this, QStringLiteral("Printer"), std::move(naming), [this](QString id) {
        if (!id.isEmpty()) ownId_ = id;
        watcher_->rebuild();
    });
    // The first cards are requested here without waiting for the id.
    watcher_->rebuild();
}

PrinterSection::~PrinterSection() = default;

// Serves the paper chips and the switches, where success needs no message because the control
// itself shows it. The kitchen ticket device goes through setKotDevice(), which reports both
// outcomes.
void PrinterSection::store(QCoro::Task<utils::Result<>> task) {
    // A refused store of this device's own printing choices says so; the control keeps its new
    // position, which the record in memory already holds.
    widgets::whenDone(this, QStringLiteral("Printer"), std::move(task), [this](const utils::Result<> &stored) {
        if (!stored) showToast(this, stored.message(), false);
    });
}

namespace {

// Flags travel among the texts of a part as "1" or an empty string, and the makers read them back
// with isEmpty().
QString flagText(bool on) {
    return on ? QStringLiteral("1") : QString();
}

// The device's printing switches: title, help, object name and the stored value.
struct Switch {
    const char *title, *help, *name;
    // One pointer to member serves both directions: refresh() reads the setting through it and
    // switchCard() stores through it.
    bool RestaurantSettings::*value;
};
// The position in this table is used three times: in the part's key ("switch.1" is the second
// entry), as the slot in switches_, and as the order on the page. Entries can be added or moved
// here without changing the loops.
const Switch kSwitches[] = {
    {"Compatible printer mode",
     "Turn ON if your printer connects but prints nothing (common on 2-inch / older printers).", "printer.compat",
     &RestaurantSettings::compatPrintMode},
    {"Beep on KOT", "The printer buzzes when a kitchen ticket prints. Test it first — not every printer has a buzzer.",
     "printer.kotBeep", &RestaurantSettings::kotBeep},
    {"Auto-print KOT from this device",
     "Getting every kitchen ticket TWICE? Two devices are printing to the same printer — turn this off on one of "
     "them. SEND KOT still prints from here either way.",
     "printer.autoKot", &RestaurantSettings::kotAutoPrintHere},
};

}  // namespace

// Describes the wanted cards in page order, lets parts_ bring the column in line, then sets the
// checked states. Watching both providers means that a change in either one runs this again.
void PrinterSection::refresh() {
    const PrinterState &state = watcher_->watch(printerServiceProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    // Lent to part() for the length of the sync below, because the status and devices cards draw
    // from the whole state rather than from their texts.
    state_ = &state;

    // The section's parts with the texts they show; a part is made again only when they changed,
    // the paper chips and the switches are set in place.
    std::vector<std::pair<QString, QStringList>> parts;
    // The kind is put in front, so part() can tell what to make from the list alone, and a part's
    // own texts start at position 1.
    auto add = [&parts](const QString &kind, QStringList shows = {}) {
        shows.prepend(kind);
        parts.push_back({kind, std::move(shows)});
    };
    // statusCard() draws from the state, not from this list. A field it shows has to be listed
    // here too, or a change in that field alone would leave the old card standing.
    add(QStringLiteral("status"), {QString::number(int(state.status)), state.deviceName.value_or(QString()),
                                   state.deviceAddress.value_or(QString()), state.errorMessage.value_or(QString()),
                                   state.connectedCounters.join(QLatin1Char(','))});
    add(QStringLiteral("usb"), {selectedSystemPrinter(*settings).value_or(QString())});
    // Listed without texts, so its description stays the same and the card is kept; the chips are
    // checked further down.
    add(QStringLiteral("paper"));
    for (int i = 0; i < int(std::size(kSwitches)); ++i) add(QStringLiteral("switch.%1").arg(i));
    const KotDeviceView kot = kotDeviceView(settings->kotPrinterDeviceId, ownId_);
    // kotDeviceCard() reads these by position: 1 the text, 2 the case, 3 whether the own id is
    // known, 4 whether "use" is enabled, 5 whether "clear" is shown. Both places have to change
    // together.
    add(QStringLiteral("kotDevice"), {kot.text, QString::number(int(kot.kind)), flagText(ownId_.has_value()),
                                      flagText(kot.useEnabled), flagText(kot.clearShown)});
    int placed = 0;
    QStringList firstRow;
    // Hidden tiles are skipped before counting, so the first row is made of the first three shown
    // tiles. Their 3 x 4 = 12 texts form one part, added when the third arrives. A fourth shown
    // tile becomes a part of its own with 4 texts, keyed by its id.
    for (const PrinterActionTile &tile : printerActionTiles(state.status)) {
        if (!tile.shown) continue;
        const QStringList shows{QString::number(int(tile.id)), tile.label, flagText(tile.enabled), flagText(tile.busy)};
        if (placed++ < 3) {
            firstRow += shows;
            if (placed == 3) add(QStringLiteral("actions"), firstRow);
        } else {
            add(QStringLiteral("action.%1").arg(int(tile.id)), shows);
        }
    }
    // The card appears during a scan even with nothing found yet, and stays after the scan as long
    // as there are devices to pick.
    if (state.status == PrinterConnectionStatus::scanning || !state.discoveredDevices.isEmpty()) {
        // The connecting flag is not read back from the texts. It is listed so that the card is
        // made again when connecting starts or ends, which switches the loading state of its rows.
        QStringList devices{flagText(state.status == PrinterConnectionStatus::connecting)};
        for (const LeScanResult &found : state.discoveredDevices) devices << found.name;
        add(QStringLiteral("devices"), devices);
    }
    if (state.status == PrinterConnectionStatus::error && state.errorMessage && !state.errorMessage->isEmpty())
        add(QStringLiteral("error"), {*state.errorMessage});
    parts_->sync(parts);
    // Cleared at once, so the pointer does not linger after the state it points to has been
    // replaced.
    state_ = nullptr;

    // Runs after the sync, because that is where new cards register their chips and switches. A
    // stored width other than 80 or 58 leaves both chips unchecked.
    for (auto &[width, chip] : paperChips_) chip->setChecked(settings->paperWidth == width);
    // setChecked() does not emit clicked, the signal that stores a switch, so applying the stored
    // value here does not store it again.
    for (int i = 0; i < int(switches_.size()); ++i) switches_[size_t(i)]->setChecked((*settings).*kSwitches[i].value);
}

// Chooses the maker by the first text. It has to run within refresh()'s sync, the only time state_
// is set. Whatever matches no branch is drawn as the error card, so a new kind needs its branch
// above that.
QWidget *PrinterSection::part(const QStringList &shows) {
    const QString &kind = shows.value(0);
    if (kind == QLatin1String("status")) return statusCard(*state_);
    if (kind == QLatin1String("usb")) return usbCard(shows.value(1));
    if (kind == QLatin1String("paper")) return paperCard();
    // "switch." has 7 characters, so "switch.2" yields index 2.
    if (kind.startsWith(QLatin1String("switch."))) return switchCard(kind.mid(7).toInt());
    if (kind == QLatin1String("kotDevice")) return kotDeviceCard(shows);
    if (kind == QLatin1String("actions") || kind.startsWith(QLatin1String("action."))) return actionTiles(shows.mid(1));
    if (kind == QLatin1String("devices")) return devicesCard(*state_);
    auto *error = new AppCard(nullptr, 12);
    error->setObjectName(QStringLiteral("printer.error"));
    QColor tint = AppColors::error();
    // An alpha of 24 out of 255 tints the card at roughly 9 percent, under a border in the full
    // colour.
    tint.setAlpha(24);
    error->setColors(AppColors::error(), tint);
    QLabel *message = styledLabel(shows.value(1), AppTypography::bodySmall());
    message->setProperty("tone", QStringLiteral("error"));
    message->setWordWrap(true);
    error->layout()->addWidget(message);
    return error;
}

// An empty name means that no printer is chosen: the card then explains what to pick, and the test
// button is left out. The name is among the part's texts, so choosing another printer makes the
// card again.
QWidget *PrinterSection::usbCard(const QString &selected) {
    AppCard *usb = titledCard(
        QStringLiteral("USB / Installed Printer"),
        !selected.isEmpty()
            ? QStringLiteral("Selected: %1").arg(selected)
            : QStringLiteral("Choose a printer installed on this PC. A USB thermal printer installed as \"Generic / "
                             "Text Only\" works best."));
    auto *usbRow = new QHBoxLayout;
    auto *choose = AppButton::primary(!selected.isEmpty() ? QStringLiteral("Change") : QStringLiteral("Choose printer"),
                                      [this] { chooseSystemPrinter(); });
    choose->setObjectName(QStringLiteral("printer.usb.choose"));
    usbRow->addWidget(choose);
    if (!selected.isEmpty()) {
        auto *test = AppButton::outlined(QStringLiteral("Test print"), [this, selected] { testPrintTo(selected); });
        test->setObjectName(QStringLiteral("printer.usb.test"));
        usbRow->addWidget(test);
    }
    usbRow->addStretch(1);
    static_cast<QVBoxLayout *>(usb->layout())->addLayout(usbRow);
    return usb;
}

QWidget *PrinterSection::paperCard() {
    AppCard *paper = titledCard(QStringLiteral("Paper Width"), QString());
    auto *paperRow = new QHBoxLayout;
    // The list holds plain pointers to the chips of one card, so those of an earlier card have to
    // go before new ones are added.
    paperChips_.clear();
    for (const int width : {80, 58}) {
        auto *chip = new Chip(QStringLiteral("%1mm\n%2").arg(width).arg(width == 80 ? QStringLiteral("Standard")
                                                                                     : QStringLiteral("Compact")));
        chip->setObjectName(QStringLiteral("printer.paper.%1").arg(width));
        connect(chip, &QPushButton::clicked, this, [this, width] {
            // A click can flip the chip's own check mark, even on the width that is already
            // stored. The rebuild sets both chips from the settings again, so exactly the stored
            // width is marked.
            store(watcher_->notifier(settingsProvider).updatePaperWidth(width));
            watcher_->rebuild();
        });
        paperRow->addWidget(chip, 1);
        paperChips_.push_back({width, chip});
    }
    static_cast<QVBoxLayout *>(paper->layout())->addLayout(paperRow);
    return paper;
}

// The index comes from refresh()'s loop over kSwitches, by way of the part's key, which keeps it
// within the table.
QWidget *PrinterSection::switchCard(int index) {
    const Switch &s = kSwitches[index];
    auto *card = new AppCard;
    const SwitchRow row = switchRow(QString::fromUtf8(s.title), QString::fromUtf8(s.help), QString::fromLatin1(s.name));
    // Connected to clicked, which comes from the person's press and not from setChecked(). The
    // member pointer is copied into the lambda, so one handler fits each switch.
    connect(row.toggle, &QAbstractButton::clicked, this,
            [this, field = s.value](bool on) { store(watcher_->notifier(settingsProvider).setSwitch(field, on)); });
    card->layout()->addWidget(row.row);
    // Recognised by its setting rather than its index, so the test button stays with the beep
    // switch if the table is reordered.
    if (s.value == &RestaurantSettings::kotBeep) {
        auto *beep = AppButton::outlined(QStringLiteral("TEST BEEP"), [this] { testBeep(); });
        beep->setObjectName(QStringLiteral("printer.testBeep"));
        beep->setFillWidth();
        card->layout()->addWidget(beep);
    }
    // The list grows to the highest index made so far, and a skipped slot would be null. refresh()
    // walks it only after the sync has made the card of each table entry.
    if (switches_.size() <= size_t(index)) switches_.resize(size_t(index) + 1);
    switches_[size_t(index)] = row.toggle;
    return card;
}

QWidget *PrinterSection::kotDeviceCard(const QStringList &shows) {
    // Who prints the shop's kitchen tickets.
    const auto kind = KotDeviceView::Case(shows.value(2).toInt());
    // The flag was written by flagText(), so any text at all means that this device's id has
    // arrived.
    const bool known = !shows.value(3).isEmpty();
    AppCard *kotCard = titledCard(QStringLiteral("Kitchen ticket printer device"), QString());
    QLabel *kotText = styledLabel(shows.value(1), AppTypography::bodySmall());
    kotText->setObjectName(QStringLiteral("printer.kotDevice.text"));
    kotText->setWordWrap(true);
    // The warning tone waits for the own id: until that is known, a stored id cannot be told apart
    // from this device's own.
    kotText->setProperty("tone", kind == KotDeviceView::Case::thisDevice          ? QStringLiteral("accent")
                                 : kind == KotDeviceView::Case::another && known ? QStringLiteral("warning")
                                                                                 : QStringLiteral("secondary"));
    kotCard->layout()->addWidget(kotText);
    auto *kotRow = new QHBoxLayout;
    // The id is looked up at the press, not when the card is made, and without one the press does
    // nothing.
    auto *use = AppButton::outlined(QStringLiteral("USE THIS DEVICE"), [this] {
        if (ownId_) setKotDevice(*ownId_);
    });
    use->setObjectName(QStringLiteral("printer.kotDevice.use"));
    use->setEnabled(!shows.value(4).isEmpty());
    kotRow->addWidget(use);
    if (!shows.value(5).isEmpty()) {
        // An empty id is the stored form of "no device chosen", which setKotDevice() announces as
        // cleared.
        auto *clear = AppButton::outlined(QStringLiteral("Clear"), [this] { setKotDevice(QString()); });
        clear->setObjectName(QStringLiteral("printer.kotDevice.clear"));
        clear->setColor(AppColors::textSecondary());
        kotRow->addWidget(clear);
    }
    kotRow->addStretch(1);
    static_cast<QVBoxLayout *>(kotCard->layout())->addLayout(kotRow);
    return kotCard;
}

QWidget *PrinterSection::actionTiles(const QStringList &tiles) {
    // The first three side by side, sharing the width, or one under the other where their labels
    // do not fit; the others one per line. Four texts a tile: its id, label, enabled and busy.
    const bool row = tiles.size() > 4;
    // A single tile gets no row around it: its 4 texts give one button, which is returned as the
    // part itself. The 12 texts of the first row give three buttons at i = 0, 4 and 8.
    auto *box = row ? new TileRow : nullptr;
    QBoxLayout *line = box ? box->line() : nullptr;
    // TileRow counts this spacing when it decides whether the labels fit, so it has to be set on
    // the line itself.
    if (line) line->setSpacing(column_->spacing());
    AppButton *last = nullptr;
    for (qsizetype i = 0; i + 4 <= tiles.size(); i += 4) {
        const auto id = PrinterActionTile::Id(tiles[i].toInt());
        // The lambda keeps only the tile's id, as the texts it came from do not outlive this call.
        auto *button = AppButton::outlined(tiles[i + 1], [this, id = int(id)] { action(id); });
        button->setObjectName(QStringLiteral("printer.action.%1").arg(QLatin1String(tileName(id))));
        button->setColor(tileColor(id));
        button->setEnabled(!tiles[i + 2].isEmpty());
        button->setLoading(!tiles[i + 3].isEmpty());
        button->setFillWidth();
        if (line) {
            // With the width ignored, the buttons share the row equally and it can become narrower
            // than their labels, which is what lets TileRow notice and stack them. The size hints
            // it adds up are not affected by the policy.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            line->addWidget(button, 1);
        }
        last = button;
    }
    return box ? static_cast<QWidget *>(box) : last;
}

// Drawn from the state lent by refresh(). The rows are numbered by position, so a name such as
// "printer.device.0" means the first device of the current list, not a particular printer.
QWidget *PrinterSection::devicesCard(const PrinterState &state) {
    // The scan list (this system's scan ends in an error at once, so it shows only while scanning).
    AppCard *devices = titledCard(QStringLiteral("Available Devices"), QString());
    if (state.discoveredDevices.isEmpty()) {
        devices->layout()->addWidget(helpText(QStringLiteral("Searching for printers...")));
        devices->layout()->addWidget(helpText(QStringLiteral("Make sure printer is turned on")));
    }
    // While one connection is being made, every row shows as loading, not just the one pressed.
    const bool connecting = state.status == PrinterConnectionStatus::connecting;
    for (qsizetype i = 0; i < state.discoveredDevices.size(); ++i) {
        const LeScanResult &found = state.discoveredDevices[i];
        auto *row = AppButton::outlined(found.name);
        row->setObjectName(QStringLiteral("printer.device.%1").arg(i));
        row->setFillWidth();
        row->setLoading(connecting);
        // The device is copied into the lambda, because found refers into a list that may be
        // replaced before the press.
        row->setAction([this, device = found.device] { connectScanned(device); });
        devices->layout()->addWidget(row);
    }
    return devices;
}

// Picks first, connects second. Closing the list without a choice ends quietly, with no message
// and no change to the printer.
void PrinterSection::chooseSystemPrinter() {
    widgets::start(this, QStringLiteral("Printer"), [this]() -> QCoro::Task<> {
        auto picking = PrinterListDialog::pickInstalled(
            this, watcher_->notifier(printerServiceProvider), QStringLiteral("Choose printer"),
            QStringLiteral("No printers found. Install your printer in Windows first (Settings → Bluetooth & devices "
                           "→ Printers)."));
        const std::optional<QString> name = co_await widgets::bound(this, std::move(picking));
        if (!name) co_return;
        auto connecting = watcher_->notifier(printerServiceProvider).connectUsbPrinter(*name);
        const bool connected = co_await widgets::bound(this, std::move(connecting));
        showSnack(this, connected ? QStringLiteral("Printer set: %1").arg(*name) : QStringLiteral("Could not set that printer."));
    });
}

void PrinterSection::testPrintTo(const QString &name) {
    widgets::start(this, QStringLiteral("Printer"), [this, name]() -> QCoro::Task<> {
        auto printing = watcher_->notifier(printerServiceProvider).printTestPage(*watcher_->read(settingsProvider));
        const utils::Result<> sent = co_await widgets::bound(this, std::move(printing));
        showSnack(this, sent ? QStringLiteral("Test sent to %1").arg(name)
                             : QStringLiteral("Test print failed — check the printer."));
    });
}

// Prints a test page and adds the service's diagnostics to either message, so the person can see
// which connection was tried.
void PrinterSection::testPage() {
    widgets::start(this, QStringLiteral("Printer"), [this]() -> QCoro::Task<> {
        auto &printer = watcher_->notifier(printerServiceProvider);
        auto printing = printer.printTestPage(*watcher_->read(settingsProvider));
        const bool sent = (co_await widgets::bound(this, std::move(printing))).ok();
        // Read after the wait, so it is the reason as the print left it. There may be none, and
        // the message then says "unknown".
        const auto &error = watcher_->read(printerServiceProvider).errorMessage;
        const QString where = watcher_->notifier(printerServiceProvider).printerDiagnostics();
        if (sent)
            showSnack(this, QStringLiteral("Test sent to the printer  [%1]").arg(where));
        else
            showToast(this, QStringLiteral("Test print failed: %1  [%2]").arg(error ? *error : QStringLiteral("unknown"), where),
                      false);
    });
}

// Success means that the command was sent, not that a sound was heard. The message says so, since
// a printer without a buzzer gives the same result.
void PrinterSection::testBeep() {
    widgets::start(this, QStringLiteral("Printer"), [this]() -> QCoro::Task<> {
        auto beeping = watcher_->notifier(printerServiceProvider).testBeep();
        const bool sent = co_await widgets::bound(this, std::move(beeping));
        showSnack(this, sent ? QStringLiteral("Beep sent. No sound? This printer probably has no buzzer — leave the "
                                              "setting off.")
                             : QStringLiteral("Could not reach the printer."));
    });
}

// Stores which device prints the kitchen tickets, for both buttons of that card; an empty id
// clears the choice. The card's text is not touched here: it changes when refresh() sees the new
// setting.
void PrinterSection::setKotDevice(const QString &id) {
    widgets::start(this, QStringLiteral("Printer"), [this, id]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).setKotPrinterDeviceId(id);
        const bool saved = (co_await widgets::bound(this, std::move(storing))).ok();
        if (!saved)
            showSnack(this, QStringLiteral("Could not save — check your connection."));
        else
            showSnack(this, id.isEmpty() ? QStringLiteral("Cleared — any device may print again.")
                                         : QStringLiteral("This device now prints the kitchen tickets."));
    });
}

void PrinterSection::connectScanned(std::shared_ptr<LePrinterDevice> device) {
    // The coroutine below captures nothing and gets the container and the device as parameters.
    // Parameters are copied into the coroutine's own frame, while captures would be gone with the
    // lambda once this method returns.
    state::ProviderContainer *container = &watcher_->container();
    // The service goes on by itself if the page closes meanwhile.
    auto connecting = [](state::ProviderContainer *c, std::shared_ptr<LePrinterDevice> d) -> QCoro::Task<bool> {
        // The scan is stopped and waited for before the connection is opened.
        auto stopping = c->notifier(printerServiceProvider).stopScan();
        co_await std::move(stopping);
        auto opening = c->notifier(printerServiceProvider).connectLePrinter(std::move(d));
        co_return co_await std::move(opening);
    };
    // Only the message depends on the page; the connecting itself works through the container.
    widgets::whenDone(this, QStringLiteral("Printer"), connecting(container, std::move(device)),
                      [this, container](bool connected) {
                          // A failed connect keeps the status it had, so its reason shows here.
                          const auto &reason = container->read(printerServiceProvider).errorMessage;
                          if (!connected && reason) showSnack(this, *reason);
                      });
}

// Runs the action behind a tile. The coroutines below capture the container rather than the
// printer reference, and ask it for the notifier when they need it.
void PrinterSection::action(int which) {
    auto &printer = watcher_->notifier(printerServiceProvider);
    state::ProviderContainer *container = &watcher_->container();
    switch (Id(which)) {
    case Id::scan: {
        // One tile both starts and stops the scan, decided by the status at the press. The result
        // is ignored because the watched status shows what happened.
        auto scanning = watcher_->read(printerServiceProvider).status == PrinterConnectionStatus::scanning
                            ? printer.stopScan()
                            : printer.startScan();
        widgets::whenDone(this, QStringLiteral("Printer"), std::move(scanning), [] {});
        return;
    }
    case Id::testPrint: testPage(); return;
    case Id::disconnect:
        widgets::start(this, QStringLiteral("Printer"), [this, container]() -> QCoro::Task<> {
            const ConfirmText question{
                .title = QStringLiteral("Disconnect Printer"),
                .message = disconnectQuestion(container->read(printerServiceProvider).deviceName),
                .confirmLabel = QStringLiteral("Disconnect"),
                .destructive = true,
            };
            auto asking = showConfirmDialog(this, question);
            // Anything but a confirmation ends here with the link untouched.
            if (!co_await widgets::bound(this, std::move(asking))) co_return;
            // Not awaited: the service drops the link and clears the stored printer by itself.
            auto dropping = container->notifier(printerServiceProvider).disconnect();
            widgets::whenDone(this, QStringLiteral("Printer"), std::move(dropping), [] {});
            container->notifier(settingsProvider).updatePrinter();
        });
        return;
    case Id::wifi:
        widgets::start(this, QStringLiteral("Printer"), [this, container]() -> QCoro::Task<> {
            NetworkPrinterDialog::Texts texts{
                .title = QStringLiteral("WiFi Printer"),
                .message = QStringLiteral("Enter the network printer's IP address. The printer and this device must "
                                          "be on the same WiFi."),
                .addressHint = QStringLiteral("192.168.1.50"),
                .unreachableAdvice = QStringLiteral(". Check the IP and WiFi."),
            };
            // The dialog does the connecting through this callback, so success and failure are
            // handled there and no message follows here. The callback holds the container and not
            // the page.
            auto asking = NetworkPrinterDialog::ask(this, texts, [container](QString host, int port) {
                return container->notifier(printerServiceProvider).connectWifiPrinter(host, port);
            });
            co_await widgets::bound(this, std::move(asking));
        });
        return;
    case Id::classic:
        widgets::start(this, QStringLiteral("Printer"), [this, container]() -> QCoro::Task<> {
            // The dialog is given a plain pointer for the connected printer's name, so the string
            // has to live until the answer is in. It is read only after a positive answer.
            auto name = std::make_shared<QString>();
            auto asking = ClassicPrinterDialog::ask(this, *container, name.get());
            if (co_await widgets::bound(this, std::move(asking)))
                showSnack(this, QStringLiteral("Connected to %1 — tap Test Print").arg(*name));
        });
        return;
    case Id::findChannel:
        widgets::start(this, QStringLiteral("Printer"), [this, container]() -> QCoro::Task<> {
            // The dialog does the whole search; the page waits for it to close and uses no result.
            auto asking = FindChannelDialog::ask(this, *container);
            co_await widgets::bound(this, std::move(asking));
        });
        return;
    }
}

}  // namespace features::settings

#include "printer_section.moc"
