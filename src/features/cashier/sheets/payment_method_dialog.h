#pragma once

#include "core/widgets/dialogs.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::cashier {

// "How is this bill paid?": one button per method (icon and name in capitals); the answer is the
// method as stored, none when dismissed. Buttons are "paymentMethod.<method>".
class PaymentMethodDialog : public DialogRoute {
    Q_OBJECT
public:
    PaymentMethodDialog(const QString &title, const QStringList &methods, QWidget *parent = nullptr);
    // Opens the dialog over the window of `from` and answers the chosen method.
    static QCoro::Task<std::optional<QString>> ask(QWidget *from, QString title, QStringList methods);
};

}  // namespace features::cashier
