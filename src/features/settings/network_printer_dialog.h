#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>

#include <functional>

namespace features::settings {

// A network printer by IP address and port: the main printer's "WiFi Printer" or a kitchen
// counter's. "Connect" tries `connect`; the dialog closes with true once it answered true and
// otherwise stays open with "Could not reach <host>:<port>" and the `unreachableAdvice`.
// Controls: "wifiPrinter.address", ".port", ".error", ".connect", ".cancel".
class NetworkPrinterDialog : public DialogRoute {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString message;
        QString addressHint;
        QString unreachableAdvice;  // after "Could not reach <host>:<port>"
    };
    using Connect = std::function<QCoro::Task<bool>(QString host, int port)>;

    NetworkPrinterDialog(Texts texts, Connect connect, QWidget *parent = nullptr);

    // Opens the dialog over the window of `from`; true when a printer was connected.
    static QCoro::Task<bool> ask(QWidget *from, Texts texts, Connect connect);

private:
    void tryConnect();
    void setBusy(bool busy);

    Texts texts_;
    Connect connect_;
    AppTextField *address_;
    AppTextField *port_;
    QLabel *error_;
    AppButton *connectButton_;
    AppButton *cancel_;
};

}  // namespace features::settings
