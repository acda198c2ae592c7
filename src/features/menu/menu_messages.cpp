/*
 * Shows menu messages and runs operations nobody waits for, catching their exceptions: the error's
 * text goes to the log, the given failure text to the snack bar.
 */
#include "features/menu/menu_messages.h"

#include "core/utils/result.h"
#include "core/widgets/snack_bar.h"
#include "features/menu/menu_log.h"

#include <QPointer>
#include <QWidget>

namespace features::menu {

void showMenuMessage(QWidget *from, const QString &text) {
    showSnackBar(from, {.text = text});
}

void runMenuOperation(QWidget *from, QCoro::Task<> operation, QString failure) {
    // Everything is passed as a parameter because the coroutine keeps its parameters, while
    // captures would die with this temporary lambda. The QPointer turns null if the widget is
    // destroyed meanwhile.
    [](QPointer<QWidget> from, QCoro::Task<> operation, QString failure) -> QCoro::Task<> {
        try {
            co_await std::move(operation);
        } catch (const std::exception &e) {
            menuLog(QStringLiteral("%1: %2").arg(failure, utils::errorText(e)));
            if (from) showMenuMessage(from, failure);
        }
    }(QPointer<QWidget>(from), std::move(operation), std::move(failure));
}

}  // namespace features::menu
