/*
 * Asks for a printer's address and port and tries the connection before it closes. The caller
 * supplies the texts and the connect function, so the dialog itself knows nothing about printers
 * beyond host and port. tryConnect() checks the input, locks the buttons and awaits the attempt; a
 * failure leaves the dialog open with an error for another try. ask() is the way in and yields
 * true only after a successful connection.
 */
#include "features/settings/network_printer_dialog.h"

#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/printer_page_model.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

// The base class is initialised first, so texts.title is read before texts is moved from. The hint
// has to come from texts_, which must therefore be declared ahead of address_.
NetworkPrinterDialog::NetworkPrinterDialog(Texts texts, Connect connect, QWidget *parent)
    : DialogRoute(texts.title, true, parent), texts_(std::move(texts)), connect_(std::move(connect)),
      address_(new AppTextField(QStringLiteral("IP Address"), texts_.addressHint)),
      port_(new AppTextField(QStringLiteral("Port"), QStringLiteral("9100"))),
      error_(styledLabel(QString(), AppTypography::bodySmall())) {
    setObjectName(QStringLiteral("wifiPrinter"));
    QLabel *message = styledLabel(texts_.message, AppTypography::bodyMedium());
    message->setWordWrap(true);
    message->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(message);
    address_->setObjectName(QStringLiteral("wifiPrinter.address"));
    // Only a hint for the on-screen keyboard, not a validator; the input is checked in
    // tryConnect().
    address_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    address_->setAutofocus(true);
    port_->setObjectName(QStringLiteral("wifiPrinter.port"));
    port_->setKeyboardType(Qt::ImhDigitsOnly);
    port_->setText(QStringLiteral("9100"));
    body()->addWidget(address_);
    body()->addWidget(port_);
    error_->setObjectName(QStringLiteral("wifiPrinter.error"));
    error_->setWordWrap(true);
    error_->setProperty("tone", QStringLiteral("error"));
    error_->hide();
    body()->addWidget(error_);

    cancel_ = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(false); });
    cancel_->setObjectName(QStringLiteral("wifiPrinter.cancel"));
    connectButton_ = AppButton::primary(QStringLiteral("Connect"), [this] { tryConnect(); });
    connectButton_->setObjectName(QStringLiteral("wifiPrinter.connect"));
    body()->addLayout(actionRow({cancel_, connectButton_}));
}

// The loading state doubles as the lock that tryConnect() tests, so every path that keeps the
// dialog open after an attempt has to reset it.
void NetworkPrinterDialog::setBusy(bool busy) {
    cancel_->setEnabled(!busy);
    connectButton_->setLoading(busy);
}

void NetworkPrinterDialog::tryConnect() {
    // Ignores a second trigger while an attempt is still running.
    if (connectButton_->isLoading()) return;
    const NetworkTarget target = readNetworkTarget(address_->text(), port_->text());
    const auto showError = [this](const QString &text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
        // Showing, hiding or rewrapping the error changes the height of the content, so the dialog
        // is placed anew.
        placeSurface();
    };
    if (target.host.isEmpty()) {
        showError(QStringLiteral("Enter the printer IP."));
        return;
    }
    const QString unreachable =
        QStringLiteral("Could not reach %1:%2").arg(target.host).arg(target.port) + texts_.unreachableAdvice;
    // A port outside 1..65535 would wrap into another port: refused without an attempt.
    if (!target.portInRange()) {
        // For example, 70000 cut to 16 bits would be 4464.
        showError(unreachable);
        return;
    }
    showError(QString());
    setBusy(true);
    widgets::start(this, QStringLiteral("Printer"), [this, target, unreachable, showError]() -> QCoro::Task<> {
        auto connecting = connect_(target.host, int(target.port));
        const bool connected = co_await widgets::bound(this, std::move(connecting));
        // The dialog may have been finished some other way during the wait; it must not be closed
        // a second time.
        if (isFinished()) co_return;
        if (connected) {
            close(true);
            co_return;
        }
        setBusy(false);
        showError(unreachable);
    });
}

QCoro::Task<bool> NetworkPrinterDialog::ask(QWidget *from, Texts texts, Connect connect) {
    auto *dialog = new NetworkPrinterDialog(std::move(texts), std::move(connect));
    OverlayHost::of(from)->push(dialog);
    const QVariant answer = co_await dialog->result();
    // A result without a value converts to false, so it counts as not connected.
    co_return answer.toBool();
}

}  // namespace features::settings
