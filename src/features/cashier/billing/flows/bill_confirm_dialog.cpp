/*
 * Shows the cashier what is about to be billed and brings back one of three answers: cancel, save
 * only, or print and save. The cart is first turned into plain text lines, which the dialog then
 * lays out above its buttons. A button closes the route with its choice as an integer, and a small
 * coroutine waits for that result and turns it back into the enum. Nothing here changes the cart
 * or saves a bill; that is left to the caller.
 */
#include "features/cashier/billing/flows/bill_confirm_dialog.h"

#include "core/printer/ticket_text.h"
#include "core/region/region_config.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/cashier/order/current_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// Plain text format is set because the text carries cart values: a "<" in them is shown as typed
// and not read as markup. An empty tone leaves the property unset.
QLabel *line(const QString &text, const QString &name, const QString &tone) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

QCoro::Task<BillConfirmChoice> choiceOf(DialogRoute *dialog) {
    const QVariant answer = co_await dialog->result();
    // Dismissed outside the buttons: no value, which bills nothing.
    co_return answer.isValid() ? static_cast<BillConfirmChoice>(answer.toInt()) : BillConfirmChoice::cancel;
}

}  // namespace

// The table and seat are appended one by one, so Dining at table 4, seat 2 gives "Type: Dining -
// T4 S2", and a cart without either shows just its order type.
BillConfirmLines billConfirmLines(const CurrentOrder &cart, double total, const RegionConfig &region) {
    BillConfirmLines lines;
    lines.total = QStringLiteral("Total: %1").arg(region.money(total));
    const double discount = cart.discountAmountFor(cart.subtotal());
    // Both a type and an amount above zero are needed. Otherwise `lines.discount` stays empty and
    // the dialog leaves that row out.
    if (cart.discountType && discount > 0) {
        const bool reward = *cart.discountType == QLatin1String("loyalty");
        QString text = QStringLiteral("%1: -%2").arg(reward ? QStringLiteral("Reward") : QStringLiteral("Discount"),
                                                     region.money(discount));
        if (*cart.discountType == QLatin1String("percent"))
            text += QStringLiteral(" (%1%)").arg(ticket_text::trimMoney(cart.discountValue));
        lines.discount = text;
    }
    // A cart without a payment method gives an empty text here, so the line reads "Payment: "
    // instead of dereferencing nothing.
    const QString method = cart.paymentMethod.value_or(QString());
    lines.payment = method == QLatin1String("Split")
                        ? QStringLiteral("Payment: Split — Cash %1 · Card %2")
                              .arg(region.money(cart.splitCash), region.money(cart.splitCard))
                        : QStringLiteral("Payment: %1").arg(method);
    lines.type = QStringLiteral("Type: %1").arg(cart.orderType);
    if (cart.tableNumber) lines.type += QStringLiteral(" - T%1").arg(*cart.tableNumber);
    if (cart.seatNumber) lines.type += QStringLiteral(" S%1").arg(*cart.seatNumber);
    return lines;
}

BillConfirmDialog::BillConfirmDialog(const BillConfirmLines &lines, QWidget *parent)
    : DialogRoute(QStringLiteral("Confirm Bill"), true, parent) {
    setObjectName(QStringLiteral("confirmBill"));
    body()->addWidget(line(lines.total, QStringLiteral("confirmBill.total"), QStringLiteral("accent")));
    if (lines.discount)
        body()->addWidget(line(*lines.discount, QStringLiteral("confirmBill.discount"), QStringLiteral("warning")));
    body()->addWidget(line(lines.payment, QStringLiteral("confirmBill.payment"), {}));
    body()->addWidget(line(lines.type, QStringLiteral("confirmBill.type"), {}));

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    // The returned closure holds the choice by value, since it runs on a click, long after this
    // constructor and its locals are gone.
    const auto choose = [this](BillConfirmChoice choice) {
        return [this, choice] { close(static_cast<int>(choice)); };
    };
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), choose(BillConfirmChoice::cancel));
    cancel->setObjectName(QStringLiteral("confirmBill.cancel"));
    auto *saveOnly = new AppButton(QStringLiteral("Save only"), choose(BillConfirmChoice::saveOnly));
    saveOnly->setObjectName(QStringLiteral("confirmBill.saveOnly"));
    auto *print = AppButton::primary(QStringLiteral("Print & Save"), choose(BillConfirmChoice::printAndSave));
    print->setObjectName(QStringLiteral("confirmBill.printAndSave"));
    for (AppButton *button : {cancel, saveOnly, print}) actions->addWidget(button);
    body()->addSpacing(4);
    body()->addLayout(actions);
}

// An ordinary function, not a coroutine: the dialog is built and pushed in the caller's own turn,
// and the waiting is left to `choiceOf`, which needs nothing but the dialog pointer.
QCoro::Task<BillConfirmChoice> showBillConfirmDialog(QWidget *from, BillConfirmLines lines) {
    auto *dialog = new BillConfirmDialog(lines);
    OverlayHost::of(from)->push(dialog);
    return choiceOf(dialog);
}

}  // namespace features::cashier
