/*
 * Asks for a payment method with one button each and hands back the tapped method as text. ask
 * builds and pushes the dialog, then answerOf waits for its result and turns an invalid answer
 * into none.
 */
#include "features/cashier/sheets/payment_method_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"

#include <QVBoxLayout>

namespace features::cashier {

namespace {

// The match is exact and case-sensitive; any other method gets the bank icon.
Icon::Name iconOf(const QString &method) {
    if (method == QLatin1String("Cash")) return Icon::payments;
    if (method == QLatin1String("UPI")) return Icon::smartphone;
    if (method == QLatin1String("Card")) return Icon::creditCard;
    return Icon::accountBalance;
}

QCoro::Task<std::optional<QString>> answerOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace

PaymentMethodDialog::PaymentMethodDialog(const QString &title, const QStringList &methods, QWidget *parent)
    : DialogRoute(title, true, parent) {
    setObjectName(QStringLiteral("paymentMethod"));
    for (const QString &method : methods) {
        // Capitals are for the caption alone: the closure keeps the method as given, so "Cash"
        // reads CASH but answers "Cash".
        auto *button = AppButton::outlined(method.toUpper(), [this, method] { close(method); });
        button->setButtonIcon(Icon::icon(iconOf(method), AppColors::neonGreen(), 20));
        button->setObjectName(QStringLiteral("paymentMethod.") + method);
        body()->addWidget(button);
    }
}

// Not a coroutine itself, so the dialog is already pushed when the task is returned.
QCoro::Task<std::optional<QString>> PaymentMethodDialog::ask(QWidget *from, QString title, QStringList methods) {
    auto *dialog = new PaymentMethodDialog(title, methods);
    OverlayHost::of(from)->push(dialog);
    return answerOf(dialog);
}

}  // namespace features::cashier
