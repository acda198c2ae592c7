/*
 * Shows one seat's receipt and lets staff print it or close the seat for payment at the counter,
 * after a dialog that names the amount. The sheet works on the orders it was opened with and does
 * not watch the live list. Both actions read their services and settings from the container at the
 * press, raise a busy flag, hand the work to the seat bill actions and get the outcome in a
 * callback. printing_ and closing_ shut each other out; refreshButtons turns them into button
 * states, so it has to run after a flag changes while the sheet stays open.
 */
#include "features/waiter_tablet/bills/seat_bill_sheet.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/region_provider.h"
#include "features/waiter_tablet/bills/bill_receipt_card.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/bills/seat_bill_actions.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/widgets/message_line.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::waiter_tablet {

ClosePaymentDialog::ClosePaymentDialog(double amount, const RegionConfig &region)
    : DialogRoute(QStringLiteral("Close seat · ") + region.money(amount), true) {
    setObjectName(names::kClosePayment);
    QLabel *text = styledLabel(QStringLiteral("The bill goes to the counter as PENDING and this seat opens for the next "
                                              "customer. The cashier collects when the customer pays."),
                               AppTypography::bodyMedium());
    text->setWordWrap(true);
    body()->addWidget(text);
    auto *actions = new QHBoxLayout;
    AppButton *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kClosePaymentCancel);
    AppButton *confirm =
        withIcon(AppButton::primary(QStringLiteral("PAY AT COUNTER"), [this] { close(true); }), Icon::schedule);
    confirm->setObjectName(names::kClosePaymentConfirm);
    actions->addWidget(cancel, 1);
    actions->addWidget(confirm, 2);
    body()->addLayout(actions);
}

// `region` must not be null: it is dereferenced at once to build the title, and not kept after
// that. close(true) leaves a QVariant holding true, while an answer without a value is invalid and
// reads as false, so only the PAY AT COUNTER button confirms.
QCoro::Task<bool> ClosePaymentDialog::show(QWidget *from, double amount, const RegionConfig *region) {
    auto *dialog = new ClosePaymentDialog(amount, *region);
    OverlayHost::of(from)->push(dialog);
    RouteResult answer = dialog->result();
    const QVariant value = co_await answer;
    co_return value.isValid() && value.toBool();
}

SeatBillSheet::SeatBillSheet(state::ProviderContainer &container, std::vector<WaiterOrder> orders, int64_t table,
                             int64_t seat)
    : DialogRoute(QString(), true), container_(container), orders_(std::move(orders)), table_(table), seat_(seat) {
    setObjectName(names::kSeatBill);
    setMaxWidth(480);
    titleLabel()->hide();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Uses the member orders_, since the constructor's own `orders` has been moved from by now.
    scroll->setWidget(new BillReceiptCard(table_, seat_, orders_, container_));
    scroll->setMinimumHeight(320);
    body()->addWidget(scroll, 1);
    auto *row = new QHBoxLayout;
    close_ = withIcon(AppButton::outlined(QStringLiteral("CLOSE"),
                                          [this] {
                                              haptics::selectionClick();
                                              close();
                                          }),
                      Icon::close, AppColors::neonGreen());
    print_ = withIcon(AppButton::primary(QStringLiteral("PRINT BILL"), [this] { print(); }), Icon::print);
    print_->setObjectName(names::kSeatBillPrint);
    row->addWidget(close_, 1);
    row->addWidget(print_, 2);
    body()->addLayout(row);
    pay_ = withIcon(AppButton::primary(QStringLiteral("PAY AT COUNTER · FREE THE SEAT"), [this] { payAtCounter(); }),
                    Icon::lock);
    pay_->setObjectName(names::kSeatBillPayAtCounter);
    pay_->setFillWidth();
    body()->addWidget(pay_);
    messageLine_ = new MessageLine(QStringLiteral("seatBill.message"));
    body()->addWidget(messageLine_);
    // Comes last because it goes through close_, print_ and pay_, which have no initial value and
    // are set only above.
    refreshButtons();
}

SeatBillSheet *SeatBillSheet::open(QWidget *from, state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                                   int64_t table, int64_t seat) {
    auto *sheet = new SeatBillSheet(container, std::move(orders), table, seat);
    OverlayHost::of(from)->push(sheet);
    return sheet;
}

// While either job runs all three buttons are off, and only the one at work shows loading. Paying
// also needs at least one order: with an empty list CLOSE and PRINT BILL stay on and the pay
// button stays off.
void SeatBillSheet::refreshButtons() {
    const bool idle = !printing_ && !closing_;
    close_->setEnabled(idle);
    print_->setEnabled(idle);
    print_->setLoading(printing_);
    pay_->setEnabled(idle && !orders_.empty());
    pay_->setLoading(closing_);
}

void SeatBillSheet::setMessage(const QString &message) {
    message_ = message;
    messageLine_->setMessage(message, isErrorMessage(message));
}

void SeatBillSheet::print() {
    if (printing_ || closing_) return;
    haptics::mediumImpact();
    const SeatBillServices services = container_.read(seatBillServicesProvider);
    // An unset canPrint counts as no printer; calling an empty std::function would throw. This
    // exit comes before printing_ is raised, so the buttons need no refresh.
    if (!services.canPrint || !services.canPrint()) {
        setMessage(kPrinterMissing);
        return;
    }
    // Raised before the start, as the callback lowers it again. Were the callback to run before
    // startSeatPreBill returns, raising the flag afterwards would leave the buttons locked.
    printing_ = true;
    setMessage(QString());
    refreshButtons();
    startSeatPreBill(this, services, readSeatBill(container_, orders_, table_, seat_), [this](const QString &message) {
        printing_ = false;
        setMessage(message);
        refreshButtons();
    });
}

void SeatBillSheet::payAtCounter() {
    if (printing_ || closing_ || orders_.empty()) return;
    haptics::mediumImpact();
    const SeatBillInput input = readSeatBill(container_, orders_, table_, seat_);
    // Built only for its total, the amount the dialog asks about. The close further down gets the
    // orders themselves, not this bill.
    const Bill bill = buildPreBill(input.orders, input.table, input.seat, input.zone, input.settings, DateTime::now());
    const RegionConfig *region = container_.read(regionProvider);
    widgets::start(this, QStringLiteral("Waiter"), [this, total = bill.total, region]() -> QCoro::Task<> {
        auto asking = ClosePaymentDialog::show(this, total, region);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        if (!confirmed) co_return;
        // Raised only after a yes, so a cancelled dialog leaves the message and buttons as they
        // were.
        closing_ = true;
        setMessage(QString());
        refreshButtons();
        startSeatClose(this, container_.read(seatBillServicesProvider), orders_, [this](const utils::Result<> &closed) {
            // On success closing_ stays true, so the buttons do not come back while the sheet goes
            // away. A failure lowers it, and the same orders can be tried again.
            if (closed) {
                close();
                return;
            }
            closing_ = false;
            setMessage(kCloseFailed);
            refreshButtons();
        });
    });
}

}  // namespace features::waiter_tablet
