#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>

namespace features::settings {

// "2-inch / SPP Printer": the classic Bluetooth printers paired with this computer, one button
// each ("classicPrinter.<i>"), "classicPrinter.refresh", "classicPrinter.close".
class ClassicPrinterDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit ClassicPrinterDialog(state::ProviderContainer &container, QWidget *parent = nullptr);
    // True once a printer was connected; `name` is set to its listed name.
    static QCoro::Task<bool> ask(QWidget *from, state::ProviderContainer &container, QString *name);
    QString connectedName() const { return connectedName_; }

private:
    void load();
    void pick(QString mac, QString name);
    void rebuild();

    state::ProviderContainer &container_;
    QVBoxLayout *list_;
    QLabel *error_;
    AppButton *refresh_;
    AppButton *close_;
    QList<std::pair<QString, QString>> printers_;
    bool loading_ = true;
    bool connecting_ = false;
    QString connectedName_;
};

// "Find Print Channel": sweeps the connected printer's channels ("findChannel.start",
// "findChannel.close"); it cannot be closed by a tap beside it.
class FindChannelDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit FindChannelDialog(state::ProviderContainer &container, QWidget *parent = nullptr);
    static QCoro::Task<> ask(QWidget *from, state::ProviderContainer &container);

private:
    void sweep();
    void rebuild();

    state::ProviderContainer &container_;
    QVBoxLayout *content_;
    AppButton *close_;
    AppButton *start_;
    QStringList channels_;
    bool sweeping_ = false;
    bool done_ = false;
};

}  // namespace features::settings
