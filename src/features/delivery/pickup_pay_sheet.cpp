/*
 * Builds the counter's payment sheet and returns the cashier's choice. The heading names the
 * customer, the order and the amount; below it stand the payment choices and the split form, one
 * of them visible at a time. A method button or Credit answers at once, while Split opens the form
 * inherited from `PaymentSheet`. `showPickupPaySheet` opens the sheet and waits for that answer.
 */
#include "features/delivery/pickup_pay_sheet.h"

#include "core/region/region_config.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/delivery/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::delivery {

PickupPaySheet::PickupPaySheet(const WaiterOrder &order, double amount, bool upi) : PaymentSheet(amount) {
    setObjectName(names::kPickupPay);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(QStringLiteral("Collect payment"), AppTypography::headingSmall()));
    const QString name = order.customerName.value_or(QString()).trimmed();
    // Without a customer name the line starts with "Pickup", for example "Pickup · #12 · " and
    // then the amount.
    QLabel *line = styledLabel(QStringLiteral("%1 · #%2 · %3")
                                   .arg(name.isEmpty() ? QStringLiteral("Pickup") : name, order.displayOrderNumber(),
                                        PriceText::format(amount)),
                               AppTypography::bodyMedium());
    line->setObjectName(names::kPickupPayTitle);
    // Plain text keeps markup in a customer's name from being rendered.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    layout->addWidget(line);

    // Set before `setSplit` runs below, as the base class shows and hides this widget.
    choices_ = new QWidget;
    auto *column = new QVBoxLayout(choices_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QStringList methods{QStringLiteral("Cash"), QStringLiteral("Card")};
    if (upi) methods << QStringLiteral("UPI");
    for (const QString &method : methods) {
        // `method` is captured by copy because the click comes after the loop variable is gone.
        // The cash of 0 is no statement about the money taken: `paymentParts` reads it for Split
        // alone.
        auto *button = AppButton::primary(QStringLiteral("Paid by ") + method, [this, method] { answer({0, method}); });
        button->setObjectName(names::pickupPayMethod(method));
        button->setFillWidth();
        column->addWidget(button);
    }
    auto *row = new QHBoxLayout;
    auto *split = AppButton::outlined(QStringLiteral("Split"), [this] { setSplit(true); });
    split->setObjectName(names::kPickupPaySplit);
    auto *credit = AppButton::outlined(QStringLiteral("Credit"), [this] { answer({0, QStringLiteral("Credit")}); });
    credit->setObjectName(names::kPickupPayCredit);
    // The phone is passed on with the credit entry, so an order with a missing or blank phone
    // cannot choose Credit.
    credit->setEnabled(!order.customerPhone.value_or(QString()).trimmed().isEmpty());
    row->addWidget(split, 1);
    row->addWidget(credit, 1);
    column->addLayout(row);
    layout->addWidget(choices_);

    layout->addWidget(
        splitForm({names::kPickupPayCash, names::kPickupPayCardPart, names::kPickupPayBack, names::kPickupPaySave}, 8));
    layout->addStretch(1);
    // Starts on the choices; both views exist by now, as this call requires.
    setSplit(false);
}

QCoro::Task<std::optional<PaymentChoice>> showPickupPaySheet(QWidget *from, WaiterOrder order, double amount,
                                                             bool upiEnabled) {
    if (!from) co_return std::nullopt;
    // The sheet takes 0.6 of the window's height.
    co_return co_await askPaymentChoice(from, new PickupPaySheet(order, amount, upiEnabled), 0.6);
}

}  // namespace features::delivery
