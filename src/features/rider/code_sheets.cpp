/*
 * Builds two bottom sheets for a rider: one claims an order with the PIN from the slip, the other
 * checks the customer's code at the door. Each sheet gathers four digits, runs the check in a
 * coroutine and turns the text answer into a message, with a busy flag that keeps a second check
 * from starting meanwhile. Success closes the route with true, which the show functions at the end
 * await and return. On any other answer the sheet stays open for another try.
 */
#include "features/rider/code_sheets.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/pin_boxes.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_lists.h"
#include "features/rider/rider_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::rider {

namespace {

const QString kTag = QStringLiteral("rider");

QLabel *wrapped(const QString &text, const TextStyle &style) {
    QLabel *label = styledLabel(text, style);
    label->setWordWrap(true);
    // Plain text keeps QLabel from reading order data that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Empty only for "ok". Every answer not listed, whatever its text, falls through to the connection
// message, so a caller that has ruled out "ok" can dereference the result.
std::optional<QString> pinClaimError(const QString &answer) {
    if (answer == QLatin1String("ok")) return std::nullopt;
    if (answer == QLatin1String("taken")) return QStringLiteral("Another rider already took this order.");
    if (answer == QLatin1String("wrong_pin")) return QStringLiteral("That PIN does not match this order. Check the slip.");
    if (answer == QLatin1String("locked")) return QStringLiteral("Too many wrong codes. Ask the counter.");
    return QStringLiteral("Could not claim it — check your connection and try again.");
}

PickupPinSheet::PickupPinSheet(WaiterOrder order, state::ProviderContainer &container)
    : order_(std::move(order)), container_(container) {
    setObjectName(names::kPickupPin);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(wrapped(QStringLiteral("Order #") + order_.displayOrderNumber(), AppTypography::headingSmall()));
    double amount = 0;
    int64_t count = 0;
    for (const WaiterOrderItem &item : order_.items) {
        // Add-ons are priced per unit, so they are multiplied by the quantity as well: 2 pieces at
        // 100 with add-ons of 20 make 240.
        amount += (item.price + item.addOnsUnitTotal()) * double(item.quantity);
        count += item.quantity;
    }
    layout->addWidget(wrapped(QStringLiteral("%1 item(s) · %2").arg(count).arg(PriceText::format(amount)),
                              AppTypography::bodyMedium()));
    QLabel *ask = wrapped(QStringLiteral("Type the PICKUP PIN from the slip"), AppTypography::bodyLarge());
    ask->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(ask);
    QLabel *hint = wrapped(QStringLiteral("It is printed on the kitchen ticket that came with the food. The customer's "
                                          "address opens once the order is yours."),
                           AppTypography::bodySmall());
    hint->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(hint);
    pin_ = new QLineEdit;
    pin_->setObjectName(names::kPickupPinField);
    pin_->setMaxLength(4);
    pin_->setAlignment(Qt::AlignCenter);
    pin_->setPlaceholderText(QStringLiteral("····"));
    // The pattern accepts any number of digits on purpose of the Enter key: QLineEdit emits
    // returnPressed only for acceptable input, so a pattern of exactly four would keep Enter
    // silent on a short PIN and submit() could not show its message.
    pin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pin_));
    pin_->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont font = pin_->font();
    font.setPixelSize(28);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 14);
    pin_->setFont(font);
    pin_->setMinimumHeight(56);
    // textEdited reports the user's edits only, so the clear() after a wrong PIN does not come
    // back here. error_ is created further down, before any edit can arrive.
    connect(pin_, &QLineEdit::textEdited, this, [this](const QString &text) {
        error_->hide();
        if (text.size() == 4) submit();
    });
    connect(pin_, &QLineEdit::returnPressed, this, [this] { submit(); });
    layout->addWidget(pin_);
    error_ = new delivery::IconLine(Icon::errorOutline, AppTypography::bodySmall());
    error_->setIcon(Icon::errorOutline, AppColors::error());
    error_->label()->setObjectName(names::kPickupPinError);
    error_->label()->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    error_->hide();
    layout->addWidget(error_);
    take_ = AppButton::primary(QStringLiteral("TAKE THIS ORDER"), [this] { submit(); });
    take_->setObjectName(names::kPickupPinTake);
    take_->setFillWidth();
    layout->addWidget(take_);
    layout->addStretch(1);
    pin_->setFocus();
}

// Goes with every claim: on before the call and off once the answer is in, so the field can be
// typed in again.
void PickupPinSheet::setBusy(bool busy) {
    busy_ = busy;
    pin_->setEnabled(!busy);
    take_->setLoading(busy);
}

void PickupPinSheet::submit() {
    // The fourth digit, Enter and the button all lead here; the flag lets only one claim run at a
    // time.
    if (busy_) return;
    const QString pin = pin_->text().trimmed();
    const auto showError = [this](const QString &text) {
        error_->setText(text);
        error_->show();
    };
    // Enter and the button can arrive with fewer digits, so the length is checked here too.
    if (pin.size() != 4) {
        showError(QStringLiteral("Enter the 4 digits printed on the slip."));
        return;
    }
    // Read at each attempt, not when the sheet opens, so a session that ended meanwhile is
    // noticed.
    const std::optional<StaffMember> rider = container_.read(riderProvider);
    if (!rider) {
        showError(QStringLiteral("Sign in again — your session has expired."));
        return;
    }
    setBusy(true);
    error_->hide();
    const delivery::DeliveryOrderCalls calls = container_.read(delivery::deliveryOrderCallsProvider);
    // The rider, PIN and calls are captured by value because the coroutine goes on after submit()
    // has returned and its locals are gone.
    widgets::start(this, kTag, [this, calls, rider = *rider, pin, showError]() -> QCoro::Task<> {
        const QString answer = co_await widgets::bound(this, calls.claim(order_.id, rider.id, rider.name, pin));
        setBusy(false);
        if (answer == QLatin1String("ok")) {
            haptics::mediumImpact();
            if (Route *route = Route::of(this)) route->close(true);
            co_return;
        }
        // Only a wrong PIN empties the field. After a lost connection the digits stay, and the
        // button can send them again.
        if (answer == QLatin1String("wrong_pin")) {
            haptics::heavyImpact();
            pin_->clear();
        }
        // "ok" has returned above, so pinClaimError gives a text here.
        showError(*pinClaimError(answer));
    });
}

// Like pinClaimError, empty only for "ok"; the "unreachable" that ask() starts from ends in the
// connection message.
std::optional<QString> doorCodeError(const QString &answer) {
    if (answer == QLatin1String("ok")) return std::nullopt;
    if (answer == QLatin1String("wrong")) return QStringLiteral("Wrong OTP — try again");
    if (answer == QLatin1String("locked")) return QStringLiteral("Too many wrong codes. Ask the counter.");
    return QStringLiteral("Could not check the code — check your connection and try again.");
}

OtpSheet::OtpSheet(DoorCodeCheck check) : check_(std::move(check)) {
    setObjectName(names::kOtp);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 24);
    layout->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(Icon::label(Icon::lock, AppColors::neonGreen(), 24));
    heading->addWidget(wrapped(QStringLiteral("Enter delivery OTP"), AppTypography::headingSmall()), 1);
    layout->addLayout(heading);
    layout->addWidget(wrapped(QStringLiteral("Ask the customer for their 4-digit code to confirm delivery."),
                              AppTypography::bodyMedium()));
    boxes_ = new PinBoxes(4, false);
    boxes_->setObjectName(names::kOtpBoxes);
    layout->addWidget(boxes_, 0, Qt::AlignHCenter);
    wrong_ = wrapped(QStringLiteral("Wrong OTP — try again"), AppTypography::bodySmall());
    wrong_->setObjectName(names::kOtpWrong);
    wrong_->setAlignment(Qt::AlignCenter);
    wrong_->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error().name()));
    wrong_->hide();
    layout->addWidget(wrong_);
    verify_ = AppButton::primary(QStringLiteral("VERIFY & DELIVER"), [this] { verify(); });
    verify_->setObjectName(names::kOtpVerify);
    verify_->setFillWidth();
    // Stays off until the boxes hold four digits; the codeChanged handler below switches it.
    verify_->setEnabled(false);
    layout->addWidget(verify_);
    auto *override_ = new QPushButton(QStringLiteral("Customer can't share the OTP?"));
    override_->setObjectName(names::kOtpOverride);
    override_->setFlat(true);
    override_->setMinimumHeight(44);
    connect(override_, &QPushButton::clicked, this, [this] {
        widgets::start(this, kTag, [this]() -> QCoro::Task<> {
            ConfirmText text;
            text.title = QStringLiteral("Deliver without OTP?");
            text.message = QStringLiteral("Use only when the customer cannot share the code. The order will be marked "
                                          "delivered without OTP verification.");
            text.confirmLabel = QStringLiteral("Deliver");
            const bool deliver = co_await widgets::bound(this, showConfirmDialog(this, text));
            // Passing no code is how the check learns that the rider chose to deliver without one.
            // Declining the dialog leaves the sheet as it was.
            if (deliver) ask(std::nullopt);
        });
    });
    layout->addWidget(override_);
    layout->addStretch(1);
    connect(boxes_, &PinBoxes::codeChanged, this, [this](const QString &entered) {
        if (wrongShown_) setWrong(false);
        verify_->setEnabled(entered.size() == 4);
        // The fourth digit starts the check by itself; the button serves for repeating it.
        if (entered.size() == 4) verify();
    });
    boxes_->focusFirstEmpty();
}

void OtpSheet::verify() {
    if (boxes_->code().size() == 4) ask(boxes_->code());
}

// Both ways in, with a code and without, share this method, so they share the busy flag and the
// handling of the answer.
void OtpSheet::ask(std::optional<QString> code) {
    if (checking_) return;
    checking_ = true;
    verify_->setLoading(true);
    widgets::start(this, kTag, [this, code]() -> QCoro::Task<> {
        // The answer that stands when the sheet was given no check function; it is shown as an
        // error and does not close the sheet.
        QString answer = QStringLiteral("unreachable");
        if (check_) answer = co_await widgets::bound(this, check_(code));
        checking_ = false;
        verify_->setLoading(false);
        const std::optional<QString> error = doorCodeError(answer);
        if (!error) {
            haptics::mediumImpact();
            if (Route *route = Route::of(this)) route->close(true);
            co_return;
        }
        haptics::heavyImpact();
        // The label carries whichever error came back, such as the locked message, not just the
        // wrong-code text it was built with.
        wrong_->setText(*error);
        setWrong(true);
        // Without the blocker, a codeChanged from clear() would reach the handler while
        // wrongShown_ is set and take the error away as soon as it appeared. As the handler stays
        // silent, the button is switched off by hand below.
        const QSignalBlocker quiet(boxes_);
        boxes_->clear();
        verify_->setEnabled(false);
        boxes_->focusFirstEmpty();
    });
}

void OtpSheet::setWrong(bool wrong) {
    wrongShown_ = wrong;
    wrong_->setVisible(wrong);
    for (int i = 0; i < boxes_->length(); ++i)
        boxes_->box(i)->setStyleSheet(wrong ? QStringLiteral("border: 1.5px solid %1;").arg(AppColors::error().name())
                                            : QString());
    shake();
}

void OtpSheet::shake() {
    auto *animation = new QPropertyAnimation(boxes_, "pos", this);
    // Offsets are taken from the present position and the last key returns to it, so the boxes end
    // where the layout put them: from x = 100 they pass 92, 108 and 96 and stop at 100.
    const QPoint at = boxes_->pos();
    animation->setDuration(400);
    animation->setKeyValueAt(0, at);
    animation->setKeyValueAt(0.25, at + QPoint(-8, 0));
    animation->setKeyValueAt(0.5, at + QPoint(8, 0));
    animation->setKeyValueAt(0.75, at + QPoint(-4, 0));
    animation->setKeyValueAt(1, at);
    // Each run makes its own animation, which deletes itself at the end; the sheet as its parent
    // frees it if the sheet goes first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<bool> showPickupPinSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order) {
    if (!from) co_return false;
    BottomSheet *route = openBottomSheet(from, new PickupPinSheet(std::move(order), container), SheetOptions{0.6, true});
    const QVariant answer = co_await route->result();
    // A sheet dismissed without an answer gives an invalid QVariant, which toBool() turns into
    // false, so the caller sees true only for a claimed order.
    co_return answer.toBool();
}

QCoro::Task<std::optional<bool>> showOtpVerifySheet(QWidget *from, DoorCodeCheck check) {
    if (!from) co_return std::nullopt;
    BottomSheet *route = openBottomSheet(from, new OtpSheet(std::move(check)), SheetOptions{0.55, true});
    const QVariant answer = co_await route->result();
    // Checked before toBool(), which would turn a dismissed sheet into false; the caller gets an
    // empty result for it instead.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

}  // namespace features::rider
