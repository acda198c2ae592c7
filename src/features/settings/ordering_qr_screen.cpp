/*
 * Shows a restaurant's ordering link as a QR sticker and lets the user copy the link, print the
 * sticker or save it to the gallery. The constructor works out the link and builds the page;
 * without a link it shows a message and leaves sticker_ null. After that refresh() keeps the
 * sticker's name and the print button in step with the settings and the printer state. Printing
 * runs as a coroutine on the widget, and busy_ keeps the actions from overlapping while it waits.
 */
#include "features/settings/ordering_qr_screen.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/offscreen_png.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/help/demo_help_button.h"
#include "features/settings/ordering_qr_model.h"
#include "features/settings/ordering_qr_ports.h"
#include "features/settings/settings_log.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/ordering_qr_sticker.h"
#include "models/ordering_host.h"
#include "platform/gallery.h"
#include "platform/share_sheet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

// kind is kept by reference, so it must outlive the screen; the objects from deliveryQrKind() and
// parcelQrKind() do.
OrderingQrScreen::OrderingQrScreen(const OrderingQrKind &kind, state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent), kind_(kind) {
    setObjectName(kind.key);
    auto *page = installPage(this, kind.title);
    page->addAction(new help::DemoHelpButton(QStringLiteral("parcel_qr"), watcher_->container()));
    QVBoxLayout *column = page->column();
    // Worked out once for the page: the sticker, the link text and the copy button all use this
    // value.
    const QString address = link();
    if (address.isEmpty()) {
        QLabel *none = helpText(QStringLiteral("Could not resolve your restaurant. Please sign in again."));
        none->setObjectName(kind.key + QStringLiteral(".noRestaurant"));
        none->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(none);
        column->addStretch(1);
        // Leaves sticker_ and the button pointers null and skips the first rebuild. refresh()
        // returns early on a null sticker_, before it would touch print_.
        return;
    }
    column->addWidget(helpText(kind.intro));
    sticker_ = new OrderingQrSticker(kind, address);
    column->addWidget(sticker_, 0, Qt::AlignHCenter);

    auto *linkBox = new AppCard(nullptr, 12);
    auto *linkRow = new QHBoxLayout;
    QLabel *shown = styledLabel(address, AppTypography::bodySmall());
    shown->setObjectName(kind.key + QStringLiteral(".link"));
    shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linkRow->addWidget(shown, 1);
    // address is captured by value, since the local is gone by the time the button is tapped.
    auto *copy = AppButton::outlined(QStringLiteral("Copy"), [this, address] {
        watcher_->read(clipboardTextProvider)(address);
        showSnack(this, QStringLiteral("Link copied"));
    });
    copy->setObjectName(kind.key + QStringLiteral(".copy"));
    linkRow->addWidget(copy);
    // The cast is unchecked and relies on AppCard laying out its content in a QVBoxLayout; with
    // another layout type this would be undefined behaviour.
    static_cast<QVBoxLayout *>(linkBox->layout())->addLayout(linkRow);
    column->addWidget(linkBox);

    auto *buttons = new QHBoxLayout;
    // Made without text, because refresh() sets the label and the icon from whether there is a
    // printer.
    print_ = AppButton::outlined(QString(), [this] { print(); });
    print_->setObjectName(kind.key + QStringLiteral(".print"));
    print_->setFillWidth();
    const QString saveLabel = QStringLiteral("SAVE");
    save_ = kind.saveFilled ? AppButton::primary(saveLabel, [this] { saveToGallery(); })
                            : AppButton::outlined(saveLabel, [this] { saveToGallery(); });
    // The icon colour follows the button style: the background colour on the filled button, neon
    // green on the outlined one.
    save_->setButtonIcon(
        Icon::icon(Icon::download, kind.saveFilled ? AppColors::background() : AppColors::neonGreen(), 18));
    save_->setObjectName(kind.key + QStringLiteral(".save"));
    save_->setFillWidth();
    buttons->addWidget(print_, 1);
    buttons->addWidget(save_, 1);
    column->addLayout(buttons);
    if (kind.shares) {
        share_ = AppButton::primary(QStringLiteral("SHARE / WHATSAPP"), [this] { share(); });
        share_->setButtonIcon(Icon::icon(Icon::share, AppColors::background(), 18));
        share_->setObjectName(kind.key + QStringLiteral(".share"));
        share_->setFillWidth();
        column->addWidget(share_);
    }
    column->addStretch(1);
    // Has to follow the creation of the widgets, because refresh() uses sticker_, print_ and
    // save_.
    watcher_->rebuild();
}

QString OrderingQrScreen::link() const {
    // read() takes the scope as it is at this call and does not subscribe to it. An empty
    // restaurantUid gives an empty link, which the constructor takes as having no restaurant.
    const OrderingScope scope = watcher_->read(orderingScopeProvider)();
    if (scope.restaurantUid.isEmpty()) return QString();
    return ordering_host::customerLink(scope.restaurantUid, kind_.linkPath, scope.businessId);
}

void OrderingQrScreen::refresh() {
    if (!sticker_) return;
    // watch() instead of read() ties the screen to the provider, so a changed restaurant name runs
    // refresh() again; the printer state below works the same way.
    sticker_->setName(stickerName(watcher_->watch(settingsProvider)->restaurantName));
    const bool printer = watcher_->watch(printerServiceProvider).hasAnyPrinter();
    print_->setText(printer ? QStringLiteral("PRINT") : QStringLiteral("PRINT (no printer)"));
    print_->setButtonIcon(printer ? Icon::icon(Icon::print, AppColors::neonGreen(), 18) : QIcon());
    updateButtons();
}

// Turns busy_ into button state, so it has to be called after each change of busy_. share_ can be
// null even when the other two buttons exist.
void OrderingQrScreen::updateButtons() {
    print_->setEnabled(!busy_);
    save_->setEnabled(!busy_);
    if (share_) share_->setEnabled(!busy_);
}

void OrderingQrScreen::share() {
    if (busy_ || !sticker_) return;
    busy_ = true;
    updateButtons();
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    const QString name = stickerName(settings->restaurantName);
    const QString message = deliveryShareMessage(name, link(), settings->address, settings->phone);
    const QString subject = deliveryShareSubject(name);
    // A sticker not laid out yet: the message goes without the picture.
    const std::optional<QByteArray> png =
        sticker_->isVisible() ? renderOffscreenPng(sticker_, 4.0) : std::optional<QByteArray>();
    widgets::start(this, QStringLiteral("Settings"), [this, png, message, subject]() -> QCoro::Task<> {
        try {
            if (!png) {
                auto sharing = platform::shareSheet().shareText(message, subject);
                co_await widgets::bound(this, std::move(sharing));
            } else {
                const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
                // mkpath() also returns true when the folder is already there, so this throws only
                // when there is no usable folder.
                if (!QDir().mkpath(folder)) throw std::runtime_error("could not make " + folder.toStdString());
                const QString path = QDir(folder).filePath(QStringLiteral("delivery_qr.png"));
                QFile file(path);
                // write() returns the number of bytes taken, or -1 on an error, so comparing it
                // with the size catches a short write as well as a failed one.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*png) != png->size())
                    throw std::runtime_error("could not write " + path.toStdString());
                // Closed before sharing, so that buffered bytes have been handed to the file
                // system when another program opens the file.
                file.close();
                auto sharing = platform::shareSheet().shareFile(path, message, subject);
                co_await widgets::bound(this, std::move(sharing));
            }
        } catch (const widgets::WidgetGone &) {
            // WidgetGone has to pass through, because the lines after the catch blocks use members
            // and buttons of a screen that no longer exists.
            throw;
        } catch (const std::exception &e) {
            settingsLog(QStringLiteral("ordering QR share failed: %1").arg(utils::errorText(e)));
            showSnack(this, QStringLiteral("Could not share"), 4'000);
        }
        busy_ = false;
        updateButtons();
    });
}

// Contains no co_await, so it respects busy_ but does not set it.
void OrderingQrScreen::saveToGallery() {
    if (busy_ || !sticker_) return;
    // A sticker not laid out yet gives no picture: nothing happens, nothing is said.
    if (!sticker_->isVisible()) return;
    const std::optional<QByteArray> png = renderOffscreenPng(sticker_, 4.0);
    if (!png) return;
    const platform::Gallery &gallery = platform::gallery();
    // Access is checked only once there is a picture to store; a refusal ends here with a message
    // and nothing is written.
    if (!gallery.access()) {
        showSnack(this, QStringLiteral("Gallery permission needed."), 4'000);
        return;
    }
    const platform::GallerySave saved = gallery.savePng(kind_.pictureName, *png);
    if (saved == platform::GallerySave::Ok)
        showSnack(this, kind_.savedMessage, 4'000);
    else
        showSnack(this, QStringLiteral("Could not save: ") + platform::gallerySaveErrorText(saved), 4'000);
}

void OrderingQrScreen::print() {
    if (busy_) return;
    // The button stays enabled without a printer, so that tapping it can tell the user where to
    // connect one.
    if (!watcher_->read(printerServiceProvider).hasAnyPrinter()) {
        showSnack(this, QStringLiteral("Connect a printer first (Settings → Printer or Kitchen → Printer icon)."));
        return;
    }
    // Set before the task starts, so a second tap returns at the first check. It is cleared after
    // success and failure alike.
    busy_ = true;
    updateButtons();
    print_->setLoading(true);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        // The shared_ptr lives in the coroutine, so the settings passed on below stay valid during
        // the wait even if the provider replaces its own object.
        const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
        bool printed = false;
        try {
            auto printing =
                watcher_->notifier(printerServiceProvider)
                    .printParcelQrSticker(link(), stickerName(settings->restaurantName), *settings, kind_.printedWords);
            // Two outcomes end in "Print failed": a result that is not ok, and an exception, which
            // is also logged here.
            printed = (co_await widgets::bound(this, std::move(printing))).ok();
        } catch (const widgets::WidgetGone &) {
            // Without this clause catch (...) would swallow WidgetGone, and the code below would
            // run on a destroyed screen.
            throw;
        } catch (...) {
            printed = false;
            settingsLog(QStringLiteral("QR sticker not printed: %1").arg(utils::currentCause()));
        }
        busy_ = false;
        print_->setLoading(false);
        updateButtons();
        showSnack(this, printed ? kind_.printedMessage : QStringLiteral("Print failed"), 2'000);
    });
}

}  // namespace features::settings
