/*
 * Turns a list of names into a modal choice and resolves to the name that was tapped. The
 * constructor lays out one button per name in a scrolling column; `pick` wraps a new dialog in an
 * awaitable answer, and `pickInstalled` first fetches the names from the printer service, then
 * goes through `pick`. Both waits in `pickInstalled` are bound to the calling widget.
 */
#include "features/settings/printer_list_dialog.h"

#include "core/printer/printer_service_notifier.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/widget_task.h"
#include "features/settings/settings_toast.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace features::settings {

PrinterListDialog::PrinterListDialog(const QString &title, const QStringList &names, QWidget *parent)
    : DialogRoute(title, true, parent) {
    setObjectName(QStringLiteral("printerList"));
    setMaxWidth(440);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (int i = 0; i < names.size(); ++i) {
        auto *row = AppButton::outlined(names[i]);
        row->setObjectName(QStringLiteral("printerList.%1").arg(i));
        row->setFillWidth();
        // The name is copied into the handler, since the tap comes long after the loop and the
        // `names` reference are gone.
        row->setAction([this, name = names[i]] { close(name); });
        rows->addWidget(row);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Reckons 56 pixels a row: three names give 168, six would give 336 and are held at 320, from
    // where the list scrolls. The lower bound keeps one row's height for an empty list.
    scroll->setFixedHeight(std::clamp(int(names.size()) * 56, 56, 320));
    body()->addWidget(scroll);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(QStringLiteral("printerList.cancel"));
    body()->addLayout(actionRow({cancel}));
}

QCoro::Task<std::optional<QString>> PrinterListDialog::pick(QWidget *from, QString title, QStringList names) {
    return answerAs<QString>(from, new PrinterListDialog(title, names));
}

QCoro::Task<std::optional<QString>> PrinterListDialog::pickInstalled(QWidget *from, PrinterServiceNotifier &service,
                                                                     QString title, QString noneText) {
    auto listing = service.listUsbPrinters();
    const QStringList names = co_await widgets::bound(from, std::move(listing));
    if (names.isEmpty()) {
        showSnack(from, noneText);
        co_return std::nullopt;
    }
    auto picking = pick(from, std::move(title), names);
    co_return co_await widgets::bound(from, std::move(picking));
}

}  // namespace features::settings
