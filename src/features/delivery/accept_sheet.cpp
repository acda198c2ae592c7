/*
 * Shows one waiting delivery order and turns its two buttons into calls. The constructor builds
 * the widgets once; refresh() fills in what depends on the order, the settings and the clock,
 * while refreshEta() derives chips, text box and buttons from custom_, minutes_, the typed text
 * and busy_, so a handler changes that state first and then calls it. busy_ is the shared gate:
 * while an accept or reject call runs, both buttons are off and the waiting list no longer closes
 * the sheet. Each successful flow closes the route with true or false, which
 * showDeliveryAcceptSheet() passes to its caller.
 */
#include "features/delivery/accept_sheet.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/state/next_value.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/accept_sheet_model.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/object_names.h"
#include "features/delivery/reject_reason_dialog.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace features::delivery {

namespace {

const QString kTag = QStringLiteral("deliveryDesk");

// Plain text format shows markup characters in an order's data as typed: "<b>" in an item name
// stays visible instead of turning the rest bold.
QLabel *line(const QString &text, QWidget *parent = nullptr) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The order is an own copy because followWaitingList() replaces it as the list changes. The
// container is kept as a bare pointer for awaitNumber(), so it has to outlive the sheet.
AcceptSheet::AcceptSheet(WaiterOrder order, state::ProviderContainer &container)
    : order_(std::move(order)), minutes_(kDefaultEta), container_(&container) {
    setObjectName(names::kAcceptSheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *badge = new Pill(QStringLiteral("NEW DELIVERY"), QStringLiteral("warning"));
    header->addWidget(badge);
    number_ = styledLabel(QString(), AppTypography::headingSmall());
    number_->setObjectName(names::kAcceptNumber);
    number_->setTextFormat(Qt::PlainText);
    header->addWidget(number_);
    header->addStretch(1);
    value_ = styledLabel(QString(), AppTypography::priceMedium());
    value_->setObjectName(names::kAcceptValue);
    header->addWidget(value_);
    layout->addLayout(header);

    // A missing or blank detail gets no row at all: "   " trims to nothing and returns before the
    // icon is made.
    const auto addDetail = [&](const std::optional<QString> &text, Icon::Name icon) {
        const QString t = text.value_or(QString()).trimmed();
        if (t.isEmpty()) return;
        auto *detail = new IconLine(icon, AppTypography::bodyMedium());
        detail->setText(t);
        layout->addWidget(detail);
    };
    addDetail(order_.customerName, Icon::person);
    addDetail(order_.customerPhone, Icon::phone);
    addDetail(order_.deliveryAddress, Icon::place);
    QLabel *items = line(itemsLine(order_));
    items->setObjectName(names::kAcceptItems);
    layout->addWidget(items);
    placed_ = line(QString());
    placed_->setObjectName(names::kAcceptPlaced);
    placed_->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(placed_);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("divider", true);
    layout->addWidget(divider);
    layout->addWidget(styledLabel(QStringLiteral("Delivery time (total)"), AppTypography::label()));
    QLabel *hint = line(QStringLiteral("The customer will see “Arriving in ~X min”."));
    hint->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(hint);

    // The chips wrap onto a second line on a phone rather than squeezing their labels.
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 8, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    for (int minutes : kEtaChoices) {
        auto *chip = new Chip(QStringLiteral("%1 min").arg(minutes));
        chip->setObjectName(names::acceptEta(minutes));
        chip->setCheckable(true);
        // Only the state changes here. Text typed under Custom stays in its box, so going back to
        // Custom brings it up again.
        connect(chip, &QPushButton::clicked, this, [this, minutes] {
            custom_ = false;
            minutes_ = minutes;
            refreshEta();
        });
        etaChips_.push_back(chip);
        chips->addWidget(chip);
    }
    customChip_ = new Chip(QStringLiteral("Custom"));
    customChip_->setObjectName(names::kAcceptCustom);
    customChip_->setCheckable(true);
    // minutes_ keeps the last chip but no longer counts, so ACCEPT goes off until the box holds a
    // valid number. refreshEta() comes before the focus because it is what makes the box visible.
    connect(customChip_, &QPushButton::clicked, this, [this] {
        custom_ = true;
        refreshEta();
        typed_->field()->setFocus();
    });
    chips->addWidget(customChip_);
    layout->addWidget(chipBox);

    typed_ = new AppTextField(QString(), QStringLiteral("e.g. 40"));
    typed_->setObjectName(names::kAcceptCustomBox);
    typed_->field()->setObjectName(names::kAcceptCustomEta);
    // The filter only keeps out non-digits, and lets the box be emptied. The range is left to
    // effectiveEta(): "0" or "999" can be typed, but ACCEPT stays disabled.
    typed_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*"))));
    typed_->setKeyboardType(Qt::ImhDigitsOnly);
    QLabel *suffix = styledLabel(QStringLiteral("min"), AppTypography::bodyMedium());
    suffix->setObjectName(names::kAcceptCustomSuffix);
    typed_->setSuffix(suffix);
    typed_->setVisible(false);
    layout->addWidget(typed_);
    connect(typed_, &AppTextField::textChanged, this, [this] { refreshEta(); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    reject_ = AppButton::outlined(QStringLiteral("REJECT"), [this] { reject(); });
    reject_->setObjectName(names::kAcceptReject);
    reject_->setColor(AppColors::error());
    accept_ = AppButton::primary(QStringLiteral("ACCEPT"), [this] { accept(); });
    accept_->setObjectName(names::kAcceptAccept);
    buttons->addWidget(reject_, 1);
    buttons->addWidget(accept_, 2);
    layout->addLayout(buttons);

    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    // The values handed to the listener are ignored, as followWaitingList() reads the current list
    // itself.
    watcher_->listen(
        awaitingDeliveryAcceptanceProvider,
        state::Listener<state::AsyncValue<Orders>>(
            [this](const state::AsyncValue<Orders> *, const state::AsyncValue<Orders> &) { followWaitingList(); }));
    // The first fill comes last because refresh() and refreshEta() write to labels, chips and
    // buttons that must all exist by then.
    watcher_->rebuild();
    refreshEta();
}

// Watching the settings, rather than reading them, brings a changed country or price setting into
// the value shown. The waiting time is worked out here too, so it is as old as the last refresh.
void AcceptSheet::refresh() {
    const auto settings = watcher_->watch(settingsProvider);
    number_->setText(QStringLiteral("#") + order_.displayOrderNumber());
    value_->setText(RegionConfig::fromCountry(settings->country).money(deliveryOrderValue(order_, *settings)));
    placed_->setText(placedLine(order_, DateTime::now()));
}

void AcceptSheet::refreshEta() {
    // Each chip is set again from the state because a checkable button toggles itself on a click:
    // tapping the chosen chip would otherwise leave it unticked. With minutes_ at 30 and custom_
    // false, only the second chip is checked.
    for (std::size_t i = 0; i < etaChips_.size(); ++i) etaChips_[i]->setChecked(!custom_ && minutes_ == kEtaChoices[i]);
    customChip_->setChecked(custom_);
    // Shown from the state, not from the chip's toggle, which fires before custom is set.
    typed_->setVisible(custom_);
    // No valid minutes means a bare "ACCEPT" label and a disabled button. REJECT needs no minutes
    // and depends on busy_ alone.
    const std::optional<int> eta = effectiveEta(custom_, minutes_, typed_->text());
    accept_->setLabel(acceptLabel(eta));
    accept_->setEnabled(!busy_ && eta.has_value());
    reject_->setEnabled(!busy_);
}

void AcceptSheet::followWaitingList() {
    const Orders *waiting = watcher_->read(awaitingDeliveryAcceptanceProvider).valueOrNull();
    // A list without a value says nothing about this order, so the sheet stays open.
    if (!waiting) return;
    for (const WaiterOrder &order : *waiting) {
        if (order.id != order_.id) continue;
        // The cloud fills the number in after the order lands: show it as it stands now.
        order_ = order;
        refresh();
        return;
    }
    // During a call, the order may have left the list because of this very sheet. The running flow
    // then closes the route itself, with its answer.
    if (busy_) return;
    // Taken elsewhere: after this frame, close whatever is on top of this sheet's stack.
    QTimer::singleShot(0, this, [this] {
        // The route is looked up when the timer fires, not before, since it may have finished in
        // the meantime. With the sheet as the timer's context, nothing runs once the sheet is
        // destroyed.
        Route *route = Route::of(this);
        if (!route || route->isFinished() || !route->stack()) return;
        if (RouteStack *stack = route->stack()) stack->pop();
    });
}

void AcceptSheet::accept() {
    // The minutes are worked out afresh and copied into the task. The chips still react while the
    // call runs, and the number sent and the number printed must be the same.
    const std::optional<int> eta = effectiveEta(custom_, minutes_, typed_->text());
    if (!eta || busy_) return;
    busy_ = true;
    refreshEta();
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    widgets::start(this, kTag, [this, calls, minutes = *eta]() -> QCoro::Task<> {
        // The ticket carries the order's number: give the cloud its usual moment to fill it in
        // while the order still waits here, so no other till prints it meanwhile.
        auto numbering = awaitNumber();
        co_await widgets::bound(this, std::move(numbering));
        // Reached with or without a number: running out of time in awaitNumber() does not stop the
        // accept.
        const auto accepted = co_await widgets::bound(this, calls.accept(order_.id, minutes));
        // The sheet stays open after a failure, and clearing busy_ brings both buttons back for
        // another try.
        if (!accepted) {
            busy_ = false;
            refreshEta();
            showSnackBarText(this, QStringLiteral("Could not accept — check your connection"), 4'000, true);
            co_return;
        }
        haptics::mediumImpact();
        const DeliveryDeskServices services = watcher_->read(deliveryDeskServicesProvider);
        // The printing service is optional, and the accept counts without it. order_ is copied
        // only now, after the waits, so that the ticket has any number followWaitingList() put in
        // meanwhile. The copy gets the new status and minutes because order_ may still show the
        // order as waiting.
        if (services.printKitchenTicket) {
            WaiterOrder placed = order_;
            placed.status = OrderStatus::placed;
            placed.deliveryEtaMinutes = minutes;
            services.printKitchenTicket(placed);
        }
        if (Route *route = Route::of(this)) route->close(true);
    });
}

// followWaitingList() is what puts the number into order_; this loop only wakes on a new list
// value and looks again. A blank number counts as none.
QCoro::Task<> AcceptSheet::awaitNumber() {
    const QPointer<AcceptSheet> alive(this);
    const int64_t until = Clock::instance().elapsedMs() + waiter::order_bounds::kNumberWaitMs;
    while (order_.orderNumber.value_or(QString()).trimmed().isEmpty()) {
        // One deadline covers all turns. If a list change without a number arrives after 300 ms,
        // the next turn waits 300 ms less, so frequent changes can't stretch the wait.
        const int64_t left = until - Clock::instance().elapsedMs();
        if (left <= 0) co_return;
        auto next = state::nextValueWithin<Orders>(*container_, awaitingDeliveryAcceptanceProvider, left);
        const state::NextValue outcome = co_await std::move(next);
        // The sheet may be gone when the wait ends, so alive is tested before the loop condition
        // touches order_ again.
        if (!alive || outcome == state::NextValue::timedOut) co_return;
    }
}

// busy_ stays false while the reason is being chosen, so cancelling needs no undoing and the sheet
// still follows the waiting list.
void AcceptSheet::reject() {
    if (busy_) return;
    widgets::start(this, kTag, [this]() -> QCoro::Task<> {
        const std::optional<QString> reason = co_await widgets::bound(this, showRejectReasonDialog(this));
        if (!reason) co_return;
        Route *route = Route::of(this);
        // The sheet may have been closed while the dialog was open, for instance because the order
        // was taken elsewhere. No reject is sent then.
        if (!route || route->isFinished()) co_return;
        busy_ = true;
        refreshEta();
        // There are two layers here: the pointer is null while the provider has no value, and the
        // optional inside is empty when no shift is open. Both lead rejectedByName() to the
        // signed-in session.
        const auto shift = watcher_->read(dayclose::currentCashSessionProvider).valueOrNull();
        const QString by = rejectedByName(shift ? *shift : std::nullopt, watcher_->read(authProvider));
        const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
        const auto rejected = co_await widgets::bound(this, calls.reject(order_.id, by, *reason));
        if (!rejected) {
            busy_ = false;
            refreshEta();
            showSnackBarText(this, QStringLiteral("Could not reject — check your connection"), 4'000, true);
            co_return;
        }
        haptics::mediumImpact();
        if (Route *open = Route::of(this)) open->close(false);
    });
}

QCoro::Task<std::optional<bool>> showDeliveryAcceptSheet(QWidget *from, state::ProviderContainer &container,
                                                         WaiterOrder order) {
    if (!from) co_return std::nullopt;
    auto *sheet = new AcceptSheet(std::move(order), container);
    BottomSheet *route = openBottomSheet(from, sheet, SheetOptions{0.75, true});
    const QVariant answer = co_await route->result();
    // An invalid answer means the sheet closed without a decision. toBool() would make that false,
    // and the caller would take it for a reject.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

}  // namespace features::delivery
