#pragma once

#include "core/widgets/dialogs.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class PrinterServiceNotifier;

namespace features::settings {

// The printers installed on this computer, to pick one: a tap answers its name, "Cancel" or a
// tap beside it answers none. Rows: "printerList.<i>", "printerList.cancel".
class PrinterListDialog : public DialogRoute {
    Q_OBJECT
public:
    PrinterListDialog(const QString &title, const QStringList &names, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<QString>> pick(QWidget *from, QString title, QStringList names);
    // The installed printer picked under `title`; none when cancelled, or, after a snack saying
    // `noneText`, when no printer is installed.
    static QCoro::Task<std::optional<QString>> pickInstalled(QWidget *from, PrinterServiceNotifier &service,
                                                             QString title, QString noneText);
};

}  // namespace features::settings
