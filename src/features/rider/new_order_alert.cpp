/*
 * Builds the alert once in the constructor, then lets two self-renewing timers drive it: one
 * repeats the chime, the other redraws the countdown. Both buttons and the end of the countdown
 * meet in answer(), which stops the timers and closes the route with a bool. showNewOrderAlert
 * pushes the alert and waits for that value. The timers hold a plain pointer to the alert, so they
 * must be cancelled before it goes away.
 */
#include "features/rider/new_order_alert.h"

#include "core/sound/haptics.h"
#include "core/sound/win_chime.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_lists.h"
#include "features/rider/widgets/countdown_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace features::rider {

namespace {

// Plain text format matters because order data passes through here: a customer's text with tags in
// it is shown literally instead of being rendered. The default colour is meant for the nearly
// black surface.
QLabel *plain(const QString &text, const TextStyle &style, const QColor &color = AppColors::background()) {
    QLabel *label = styledLabel(text, style);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

}  // namespace

// Rounds up, so 30 shows from 0 to 999 ms, 29 from 1000 ms, and 1 still at 29,999 ms. The tiny
// subtraction absorbs floating-point error: without it a result a hair above 29 would show as 30.
// Past the end the value stays 0.
int secondsLeft(int64_t elapsedMs) {
    const double left = double(kAlertSeconds) * (1.0 - double(elapsedMs) / double(kAlertSeconds * 1000));
    return std::max(0, int(std::ceil(left - 1e-9)));
}

// At 7,500 ms the share is 0.75; a late tick at 31,000 ms would give a negative share, which the
// clamp turns into 0.
double remainingShare(int64_t elapsedMs) {
    return std::clamp(1.0 - double(elapsedMs) / double(kAlertSeconds * 1000), 0.0, 1.0);
}

NewOrderAlert::NewOrderAlert(WaiterOrder order, const RestaurantSettings &settings, bool assigned)
    : ModalRoute(false), startMs_(Clock::instance().elapsedMs()) {
    setObjectName(names::kAlert);
    // The selector uses the object name, so this background stays on the surface and does not
    // spread to the frames and labels inside it.
    surface_->setStyleSheet(QStringLiteral("QFrame#riderAlertSurface { background: rgba(0,0,0,235); }"));
    surface_->setObjectName(QStringLiteral("riderAlertSurface"));
    auto *column = new QVBoxLayout(surface_);
    column->setContentsMargins(22, 24, 22, 24);
    column->setSpacing(14);
    column->addStretch(1);
    QLabel *title = plain(assigned ? QStringLiteral("ORDER ASSIGNED TO YOU") : QStringLiteral("NEW DELIVERY ORDER"),
                          AppTypography::label(), AppColors::neonGreen());
    title->setObjectName(names::kAlertTitle);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    ring_ = new CountdownRing;
    ring_->setObjectName(names::kAlertRing);
    // The label belongs to the ring; it is kept here because tick() writes the number into it and
    // the arc into the ring.
    seconds_ = ring_->secondsLabel();
    seconds_->setTextFormat(Qt::PlainText);
    seconds_->setObjectName(names::kAlertSeconds);
    seconds_->setAlignment(Qt::AlignCenter);
    applyTextStyle(seconds_, AppTypography::headingLarge());
    seconds_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::background())));
    column->addWidget(ring_, 0, Qt::AlignHCenter);

    auto *card = new QFrame;
    card->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 16px; }").arg(cssColor(AppColors::alertCard())));
    auto *body = new QVBoxLayout(card);
    body->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(plain(QStringLiteral("#") + order.displayOrderNumber(), AppTypography::headingSmall()));
    head->addStretch(1);
    const PayKind kind = payKindOf(order);
    // Cash is the fallback: a kind other than card or paid gets this text, and the colour below
    // follows the same choice.
    const QString pay = kind == PayKind::card ? QStringLiteral("CARD")
                        : kind == PayKind::paid ? QStringLiteral("ALREADY PAID")
                                                : QStringLiteral("CASH ON DELIVERY");
    const QColor payColor = kind == PayKind::card ? AppColors::blue() : kind == PayKind::paid ? AppColors::violet()
                                                                                              : AppColors::veg();
    head->addWidget(plain(pay, AppTypography::label(), payColor));
    body->addLayout(head);
    auto *collect = new delivery::IconLine(Icon::wallet, AppTypography::priceMedium());
    collect->setIcon(Icon::wallet, AppColors::veg());
    collect->setText(QStringLiteral("Collect ") + PriceText::format(grandTotalOf(order, settings)));
    collect->label()->setStyleSheet(QStringLiteral("color: %1; font-weight: 800;").arg(AppColors::veg().name()));
    body->addWidget(collect);
    QStringList where;
    // Blank or missing parts are dropped before joining, so a lone name has no separator after it,
    // and with neither part the whole row is left out.
    for (const std::optional<QString> &part : {order.customerName, order.deliveryAddress}) {
        const QString text = part.value_or(QString()).trimmed();
        if (!text.isEmpty()) where << text;
    }
    if (!where.isEmpty()) {
        auto *place = new delivery::IconLine(Icon::place, AppTypography::bodyMedium());
        place->setIcon(Icon::place, AppColors::background());
        place->setText(where.join(QStringLiteral(" · ")));
        place->label()->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::background())));
        body->addWidget(place);
    }
    auto *counts = new QHBoxLayout;
    counts->setSpacing(6);
    counts->addWidget(plain(QStringLiteral("%1 item(s)").arg(order.itemCount()), AppTypography::bodySmall()));
    // The distance is optional; when it is known, 2.34 is shown as "2.3 km", otherwise the icon
    // and text are not added.
    if (const std::optional<double> km = dropDistanceKm(order, settings)) {
        counts->addSpacing(12);
        counts->addWidget(Icon::label(Icon::route, AppColors::background(), 16));
        counts->addWidget(plain(QStringLiteral("%1 km").arg(QString::number(*km, 'f', 1)), AppTypography::bodySmall()));
    }
    counts->addStretch(1);
    body->addLayout(counts);
    column->addWidget(card);

    auto *buttons = new QHBoxLayout;
    // REJECT and LATER give the same false, so the caller has to tell them apart by the assigned
    // flag it passed in.
    auto *no = AppButton::outlined(assigned ? QStringLiteral("LATER") : QStringLiteral("REJECT"), [this] { answer(false); });
    no->setObjectName(names::kAlertNo);
    auto *yes = AppButton::primary(assigned ? QStringLiteral("VIEW ORDER") : QStringLiteral("ACCEPT"),
                                   [this] { answer(true); });
    yes->setButtonIcon(Icon::icon(Icon::check, AppColors::background(), 20));
    yes->setObjectName(names::kAlertYes);
    buttons->addWidget(no, 1);
    buttons->addWidget(yes, 2);
    column->addLayout(buttons);
    column->addStretch(1);

    // Started last because the first tick() writes to the ring and its label at once, so both must
    // exist by now.
    ring();
    tick();
}

// Covers an alert destroyed before it was answered; a timer left running would call into a deleted
// object. An id of 0 means nothing is pending.
NewOrderAlert::~NewOrderAlert() {
    if (ringTimer_) Clock::instance().cancel(ringTimer_);
    if (countdown_) Clock::instance().cancel(countdown_);
}

void NewOrderAlert::placeSurface() {
    surface_->setGeometry(rect());
}

void NewOrderAlert::ring() {
    if (closed_) return;
    winChime();
    ringTimer_ = Clock::instance().schedule(kRingEveryMs, [this] {
        // This timer has just fired, so its id is cleared before ring() sets a new one; answer()
        // and the destructor then do not cancel a spent id.
        ringTimer_ = 0;
        ring();
    });
}

void NewOrderAlert::tick() {
    countdown_ = 0;
    if (closed_) return;
    // Measured from the start instead of counting ticks, so late ticks do not lengthen the
    // countdown.
    const int64_t elapsed = Clock::instance().elapsedMs() - startMs_;
    const int left = secondsLeft(elapsed);
    seconds_->setText(QStringLiteral("%1\nsec").arg(left));
    ring_->setRemaining(remainingShare(elapsed));
    // Running out counts as a no. The return keeps a new tick from being scheduled after the
    // close.
    if (left <= 0) {
        answer(false);
        return;
    }
    countdown_ = Clock::instance().schedule(kTickMs, [this] { tick(); });
}

void NewOrderAlert::answer(bool yes) {
    // The first answer wins: a tap after the time-out, or a second tap, does nothing and cannot
    // close the route twice.
    if (closed_) return;
    closed_ = true;
    if (ringTimer_) Clock::instance().cancel(std::exchange(ringTimer_, 0));
    if (countdown_) Clock::instance().cancel(std::exchange(countdown_, 0));
    if (yes)
        haptics::mediumImpact();
    else
        haptics::selectionClick();
    // This value is what showNewOrderAlert receives from result().
    close(yes);
}

// Without a widget to find the overlay from, the answer is false at once and no alert is shown.
// The settings reference is used while the alert is built, before the coroutine first suspends, so
// it is not needed during the wait. A false result does not say whether the rider declined or the
// time ran out.
QCoro::Task<bool> showNewOrderAlert(QWidget *from, WaiterOrder order, const RestaurantSettings &settings, bool assigned) {
    if (!from) co_return false;
    auto *alert = new NewOrderAlert(std::move(order), settings, assigned);
    OverlayHost::of(from)->push(alert);
    const QVariant answer = co_await alert->result();
    co_return answer.toBool();
}

}  // namespace features::rider
