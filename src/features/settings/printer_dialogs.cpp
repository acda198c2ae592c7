/*
 * Provides two printer dialogs: one lists paired Bluetooth printers and connects the one picked,
 * the other prints on each channel of a printer and reports the outcome. Both follow the same
 * cycle: set a state flag, call rebuild() to redraw from the flags, wait for the printer service
 * in a coroutine, then change the flags and call rebuild() again. Callers use the static ask()
 * methods, which push a dialog onto the overlay and wait for its result.
 */
#include "features/settings/printer_dialogs.h"

#include "core/printer/printer_providers.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {
QLabel *errorLine(const QString &text) {
    return wrappedLabel(text, AppTypography::bodySmall(), QStringLiteral("error"));
}
}  // namespace

// container is kept by reference and used by tasks started later, so it must outlive the dialog.
ClassicPrinterDialog::ClassicPrinterDialog(state::ProviderContainer &container, QWidget *parent)
    : DialogRoute(QStringLiteral("2-inch / SPP Printer"), true, parent), container_(container),
      list_(new QVBoxLayout), error_(errorLine(QString())) {
    setObjectName(QStringLiteral("classicPrinter"));
    body()->addWidget(helpText(QStringLiteral(
        "For cheap 2-inch printers that connect but print nothing. First PAIR the printer in Android Settings → "
        "Bluetooth, then pick it below.")));
    body()->addLayout(list_);
    // error_ sits beside list_ and not inside it, so clearing the list in rebuild() leaves the
    // label alone.
    error_->setObjectName(QStringLiteral("classicPrinter.error"));
    error_->hide();
    body()->addWidget(error_);
    close_ = AppButton::outlined(QStringLiteral("Close"), [this] { close(false); });
    close_->setObjectName(QStringLiteral("classicPrinter.close"));
    refresh_ = AppButton::outlined(QStringLiteral("Refresh"), [this] { load(); });
    refresh_->setObjectName(QStringLiteral("classicPrinter.refresh"));
    body()->addLayout(actionRow({close_, refresh_}));
    // Comes last because load() calls rebuild() at once, and that uses close_ and refresh_.
    load();
}

void ClassicPrinterDialog::rebuild() {
    clearLayout(list_);
    if (loading_) {
        list_->addWidget(new Spinner(20));
    } else if (printers_.isEmpty()) {
        QLabel *none = errorLine(QStringLiteral(
            "No paired Bluetooth printers found. Pair it in Android Settings → Bluetooth, then tap Refresh."));
        none->setObjectName(QStringLiteral("classicPrinter.none"));
        list_->addWidget(none);
    }
    // The loop does not run while loading_ is set, so printers from an earlier load stay out of
    // sight behind the spinner.
    for (int i = 0; !loading_ && i < printers_.size(); ++i) {
        const auto &[mac, name] = printers_[i];
        // A printer without a name is shown as "Printer" above its address, though pick() still
        // gets the empty name. mac and name are copied into the lambda, because load() later
        // clears printers_.
        auto *button = AppButton::outlined((name.isEmpty() ? QStringLiteral("Printer") : name) + QLatin1Char('\n') + mac,
                                           [this, mac, name] { pick(mac, name); });
        button->setObjectName(QStringLiteral("classicPrinter.%1").arg(i));
        button->setFillWidth();
        // One attempt at a time: the printer buttons, Close and Refresh are all disabled until the
        // attempt has ended.
        button->setEnabled(!connecting_);
        list_->addWidget(button);
    }
    close_->setEnabled(!connecting_);
    refresh_->setEnabled(!loading_ && !connecting_);
    placeSurface();
}

void ClassicPrinterDialog::load() {
    loading_ = true;
    error_->hide();
    rebuild();
    widgets::start(this, QStringLiteral("Printer"), [this]() -> QCoro::Task<> {
        auto listing = container_.notifier(printerServiceProvider).pairedClassicPrinters();
        const QList<PairedPrinter> paired = co_await widgets::bound(this, std::move(listing));
        // Emptied only when the new listing has arrived, so a refresh replaces the entries and
        // does not add to them.
        printers_.clear();
        for (const PairedPrinter &p : paired) printers_.append({p.mac, p.name});
        loading_ = false;
        rebuild();
    });
}

// The strings are taken by value because rebuild() clears the list with the tapped button in it,
// and that button's lambda owns the originals.
void ClassicPrinterDialog::pick(QString mac, QString name) {
    connecting_ = true;
    error_->hide();
    rebuild();
    widgets::start(this, QStringLiteral("Printer"), [this, mac, name]() -> QCoro::Task<> {
        auto connecting = container_.notifier(printerServiceProvider).connectClassicPrinter(mac, name);
        const bool connected = co_await widgets::bound(this, std::move(connecting));
        // The Close button is disabled during the attempt, but the dialog may have finished in
        // another way; its answer then stands and no label is changed.
        if (isFinished()) co_return;
        if (connected) {
            // Stored before closing, since ask() reads it as soon as the result arrives.
            connectedName_ = name;
            close(true);
            co_return;
        }
        // Reached after a failed attempt in a dialog that is still open; the rebuild() below
        // enables the buttons again for another try.
        connecting_ = false;
        error_->setText(QStringLiteral("Could not connect to %1. Make sure it is ON and paired.").arg(name));
        error_->show();
        rebuild();
    });
}

// `name` must be a valid pointer for as long as the caller waits. It is written only after a
// successful connection and otherwise keeps its value.
QCoro::Task<bool> ClassicPrinterDialog::ask(QWidget *from, state::ProviderContainer &container, QString *name) {
    auto *dialog = new ClassicPrinterDialog(container);
    OverlayHost::of(from)->push(dialog);
    // A QPointer turns null when its object is deleted, so the dialog can be checked after the
    // wait before its name is read.
    const QPointer<ClassicPrinterDialog> alive(dialog);
    // A result that carries no value converts to false, so leaving the dialog without connecting
    // counts as not connected.
    const QVariant answer = co_await dialog->result();
    if (answer.toBool() && alive) *name = alive->connectedName();
    co_return answer.toBool();
}

FindChannelDialog::FindChannelDialog(state::ProviderContainer &container, QWidget *parent)
    : DialogRoute(QStringLiteral("Find Print Channel"), false, parent), container_(container),
      content_(new QVBoxLayout) {
    setObjectName(QStringLiteral("findChannel"));
    body()->addLayout(content_);
    close_ = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    close_->setObjectName(QStringLiteral("findChannel.close"));
    start_ = AppButton::primary(QStringLiteral("Start"), [this] { sweep(); });
    start_->setObjectName(QStringLiteral("findChannel.start"));
    start_->setColor(AppColors::warning());
    body()->addLayout(actionRow({close_, start_}));
    rebuild();
}

// Draws one of three states: waiting for Start, sweeping, or done. The instructions stay up during
// the sweep, because the user has to watch the slips while they print.
void FindChannelDialog::rebuild() {
    clearLayout(content_);
    if (!done_)
        content_->addWidget(helpText(QStringLiteral(
            "Your printer connects but prints nothing. Tap Start — the app prints a slip on each channel. Watch the "
            "printer and note which slip (CHANNEL 1, 2, 3 …) actually prints.")));
    if (sweeping_) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new Spinner(16));
        line->addWidget(styledLabel(QStringLiteral("Printing on each channel…"), AppTypography::bodySmall()), 1);
        content_->addWidget(row);
    }
    if (done_) {
        content_->addWidget(helpText(QStringLiteral("Which slip printed clearly? Tap that channel to lock it.")));
        if (channels_.isEmpty()) {
            QLabel *none = errorLine(QStringLiteral("No writable channels were found on this printer."));
            none->setObjectName(QStringLiteral("findChannel.none"));
            content_->addWidget(none);
        }
        // This system's sweep finds no channel, so there is no entry to lock.
    }
    close_->setText(done_ ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    // The dialog's button cannot be used during a sweep; it comes back as "Close" once done_ is
    // set.
    close_->setEnabled(!sweeping_);
    start_->setVisible(!done_);
    start_->setEnabled(!sweeping_);
    placeSurface();
}

// The flag is set and drawn before the task starts, which disables Start and so prevents a second
// sweep alongside the first.
void FindChannelDialog::sweep() {
    sweeping_ = true;
    rebuild();
    widgets::start(this, QStringLiteral("Printer"), [this]() -> QCoro::Task<> {
        auto sweeping = container_.notifier(printerServiceProvider).sweepPrintChannels();
        channels_ = co_await widgets::bound(this, std::move(sweeping));
        sweeping_ = false;
        // Not reset anywhere in this class, and it hides Start, so each dialog sweeps once;
        // another sweep needs a new dialog.
        done_ = true;
        rebuild();
    });
}

// There is no answer to pass on: the caller only waits until the dialog has closed.
QCoro::Task<> FindChannelDialog::ask(QWidget *from, state::ProviderContainer &container) {
    auto *dialog = new FindChannelDialog(container);
    OverlayHost::of(from)->push(dialog);
    co_await dialog->result();
}

}  // namespace features::settings
