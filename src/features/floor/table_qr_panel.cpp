/*
 * Shows a table's ordering link as a QR code and offers two ways to get it onto the table: a
 * labelled sticker saved as a picture, and a print job. The visible code and the hidden sticker
 * are built from one address. A provider watcher calls refresh(), which keeps the restaurant name
 * and the two buttons in step with the settings, the printers and the busy flag. Saving runs start
 * to finish in a single call, while printing waits in a coroutine; both set the busy flag first
 * and clear it on their way out.
 */
#include "features/floor/table_qr_panel.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/offscreen_png.h"
#include "core/widgets/qr_code_view.h"
#include "core/utils/result.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"
#include "features/floor/floor_log.h"
#include "features/floor/manage_tables_model.h"
#include "features/settings/ordering_qr_ports.h"
#include "features/settings/settings_notifier.h"
#include "platform/gallery.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::floor {

namespace {

// Makes a centred label without a parent; the layout it is added to gives it one. name() yields
// the colour as #rrggbb, so an alpha value would be lost.
QLabel *line(const QString &value, int pixelSize, int weight, const QColor &colour, double spacing = 0) {
    auto *label = new QLabel(value);
    // Without this, Qt guesses the format, and a restaurant name containing markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // In the style sheet: the application's sheet would override a font set on the label.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none; font-size: %2px; "
                                        "font-weight: %3; letter-spacing: %4px;")
                             .arg(colour.name())
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(spacing));
    return label;
}

const QColor kGrey = QColor::fromRgb(0x6B7280);
const QColor kLightGrey = QColor::fromRgb(0xD1D5DB);

}  // namespace

// Only the name label is kept as a member, since it is the one text that changes later. Number,
// seats and link are fixed once the sticker is built.
TableQrSticker::TableQrSticker(const RestaurantTable &table, const QString &link, QWidget *parent)
    : QFrame(parent), name_(line(QString(), 18, 900, QColor::fromRgb(0x111827))) {
    setObjectName(QStringLiteral("tableQrSticker"));
    // Saving draws the sticker at a scale of 4, so 320 becomes a picture 1280 pixels wide. The
    // side margins of 22 leave 276 for the content.
    setFixedWidth(320);
    // The id selector keeps the border and background on this frame; a rule without one would
    // reach the child widgets too.
    setStyleSheet(QStringLiteral("#tableQrSticker { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
    name_->setWordWrap(true);
    // Room for two lines of 24, 48 in all. A longer name is cut there and does not make the
    // sticker taller.
    name_->setMaximumHeight(2 * 24);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 26, 22, 26);
    column->setSpacing(0);
    column->addWidget(name_);
    column->addSpacing(4);
    column->addWidget(line(QStringLiteral("SCAN TO ORDER"), 9, 700, kGrey, 2.5));
    column->addSpacing(18);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("tableQrBox"));
    box->setStyleSheet(QStringLiteral("#tableQrBox { background: white; border: 1px solid #E5E7EB; }"));
    auto *boxLayout = new QVBoxLayout(box);
    // White space between the frame line and the code; scanners need a clear margin to find a QR
    // code's edge.
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(new QrCodeView(link, 220));
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(line(QStringLiteral("TABLE ") + twoDigits(table.number), 22, 900, QColor::fromRgb(0x111827)));
    column->addSpacing(2);
    column->addWidget(line(QStringLiteral("%1 SEATS").arg(table.seatCount), 11, 700, kGrey, 1.5));
    column->addSpacing(18);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(kLightGrey.name()));
    column->addWidget(rule);
    column->addSpacing(10);
    column->addWidget(line(QStringLiteral("Powered by Zerbano POS"), 9, 400, QColor::fromRgb(0x9CA3AF)));
}

void TableQrSticker::setRestaurantName(const QString &name) {
    name_->setText(stickerTitle(name));
}

// link() is called in the body and reads both `table_` and `watcher_`, so these have to be set in
// the initialiser list. The tile and the sticker then encode the same address.
TableQrPanel::TableQrPanel(const RestaurantTable &table, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      table_(table),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    // Carries the table number so that several panels on one screen stay distinguishable: table 5
    // gives "tableQr.5", with ".print" and ".save" for its buttons.
    const QString prefix = QStringLiteral("tableQr.%1").arg(table.number);
    setObjectName(prefix);
    const QString address = link();
    // Laid out, never shown: "Save" draws it off-screen.
    sticker_ = new TableQrSticker(table, address);
    // The panel becomes the owner and deletes the sticker with itself. The hide() after it is
    // needed because showing a parent also shows children that were not hidden explicitly.
    sticker_->setParent(this);
    sticker_->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("qrTile"));
    tile->setStyleSheet(QStringLiteral("#qrTile { background: white; border-radius: 8px; }"));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(8, 8, 8, 8);
    tileLayout->addWidget(new QrCodeView(address, 96));
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->setSpacing(4);
    QLabel *caption = line(QStringLiteral("CUSTOMER ORDER QR"), 11, 700, AppColors::neonGreen(), 1);
    // line() centres its text, so the two labels on this side are set back to the left.
    caption->setAlignment(Qt::AlignLeft);
    side->addWidget(caption);
    QLabel *help = line(QStringLiteral("Print + stick on the table. Customer scans to self-order."), 12, 400, kGrey);
    help->setAlignment(Qt::AlignLeft);
    help->setWordWrap(true);
    side->addWidget(help);
    auto *buttons = new QHBoxLayout;
    print_ = AppButton::outlined(QStringLiteral("Print"), [this] { print(); });
    print_->setButtonIcon(Icon::icon(Icon::print, AppColors::neonGreen(), 18));
    print_->setObjectName(prefix + QStringLiteral(".print"));
    save_ = AppButton::outlined(QStringLiteral("Save"), [this] { save(); });
    save_->setButtonIcon(Icon::icon(Icon::download, AppColors::neonGreen(), 18));
    save_->setObjectName(prefix + QStringLiteral(".save"));
    buttons->addWidget(print_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    side->addLayout(buttons);
    side->addStretch(1);
    row->addLayout(side, 1);
    // Has to come last: refresh() uses `sticker_`, `print_` and `save_`, which have no value
    // before this point.
    watcher_->rebuild();
}

// The provider holds a function, and calling it gives the restaurant and business ids as they are
// at that moment.
QString TableQrPanel::link() const {
    const settings::OrderingScope scope = watcher_->read(settings::orderingScopeProvider)();
    return table_.customerUrl(scope.restaurantUid, scope.businessId);
}

// watch() makes later changes of the settings or the printers run this again. Print needs a
// printer and no running job; Save needs only the latter.
void TableQrPanel::refresh() {
    sticker_->setRestaurantName(watcher_->watch(settingsProvider)->restaurantName);
    const bool printer = watcher_->watch(printerServiceProvider).hasAnyPrinter();
    print_->setEnabled(printer && !busy_);
    save_->setEnabled(!busy_);
}

// Goes through refresh() and does not enable the buttons itself. Otherwise the end of a job would
// enable Print even if the last printer had gone meanwhile.
void TableQrPanel::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

// Works in the order picture, photo access, write, so access is not checked when there is no
// picture to store. Each way out after the flag is set clears it again, or both buttons would stay
// disabled.
void TableQrPanel::save() {
    if (busy_) return;
    setBusy(true);
    const std::optional<QByteArray> png = renderOffscreenPng(sticker_, 4.0);
    if (!png) {
        showSnackBarText(this, QStringLiteral("Could not capture QR image."), 4'000);
        setBusy(false);
        return;
    }
    const platform::Gallery &gallery = platform::gallery();
    if (!gallery.access()) {
        showSnackBarText(this, QStringLiteral("Photo permission required. Allow it in phone Settings."), 4'000);
        setBusy(false);
        return;
    }
    const QString name = stickerFileName(table_.number);
    // No message means the picture was stored. The name is passed without an extension; ".png" is
    // added only in the text shown to the user.
    const std::optional<QString> failure = gallerySaveMessage(gallery.savePng(name, *png));
    if (failure)
        showSnackBarText(this, *failure, 4'000);
    else
        showSnackBarText(this, QStringLiteral("Saved to gallery: ") + name + QStringLiteral(".png"), 3'000);
    setBusy(false);
}

void TableQrPanel::print() {
    // Asks for the printer again at the time of the tap and does not rely on the button's state
    // alone.
    if (busy_ || !watcher_->read(printerServiceProvider).hasAnyPrinter()) return;
    setBusy(true);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        // The shared pointer lives in the coroutine across the wait, so `*settings` stays valid
        // even if the provider moves on to a newer object.
        const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
        auto printing = watcher_->notifier(printerServiceProvider)
                            .printQrSticker(link(), settings->restaurantName, static_cast<int>(table_.seatCount),
                                            *settings, table_.name, static_cast<int>(table_.number));
        bool printed = false;
        try {
            printed = (co_await widgets::bound(this, std::move(printing))).ok();
        } catch (const widgets::WidgetGone &) {
            // Must come before the general handler. The panel no longer exists in this case, and
            // the lines after the try block use it.
            throw;
        } catch (...) {
            // A thrown error and a result that is not ok lead to the same message; only the thrown
            // one leaves a log entry.
            printed = false;
            floorLog(QStringLiteral("QR sticker not printed: %1").arg(utils::errorText(std::current_exception())));
        }
        showSnackBarText(this, printed ? QStringLiteral("QR sticker printed") : QStringLiteral("Print failed"), 2'000);
        setBusy(false);
    });
}

}  // namespace features::floor
