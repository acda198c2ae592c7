/*
 * Lets the counter choose who delivers an order: the restaurant itself, a given rider, the least
 * busy one, or nobody. refresh() turns the staff list and the active orders into keyed lists of
 * texts, and choice() builds a row from one such list, so whatever a rider's row shows must be
 * among its texts. A tap closes the sheet without waiting for the call it starts. assign() and
 * toggleSelf() therefore copy what they need before closing, and report through a Snack on the
 * window below.
 */
#include "features/delivery/assign_sheet.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "features/delivery/assign_sheet_model.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/object_names.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/live/live_order_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace features::delivery {

namespace {

const QString kTag = QStringLiteral("deliveryDesk");

// A tappable two-line row, after its icon when it has one; the check mark and highlight mark the current choice.
QPushButton *choiceRow(const QString &name, std::optional<Icon::Name> icon, const QString &title, const QString &subtitle, bool current,
                       const QString &tone = {}) {
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setProperty("card", true);
    row->setMinimumHeight(56);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(10);
    if (icon) line->addWidget(Icon::label(*icon, AppColors::neonGreen(), 24));
    auto *layout = new QVBoxLayout;
    layout->setSpacing(2);
    QLabel *top = styledLabel(title, AppTypography::bodyLarge());
    top->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty()) top->setStyleSheet(QStringLiteral("color: %1;").arg(tone));
    QLabel *bottom = styledLabel(subtitle, AppTypography::bodySmall());
    bottom->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(top);
    layout->addWidget(bottom);
    line->addLayout(layout, 1);
    if (current) line->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 22));
    // The labels and icons lie on top of the button and would take the press themselves; letting
    // the mouse through makes the whole row tappable. This has to come after the last child is
    // added, the check mark included.
    for (QWidget *w : row->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton sizes itself by its own text and icon, not by a layout placed inside it, so
    // the height is taken from the layout: a hint of 72 gives 72, one of 40 stays at 56.
    row->setMinimumHeight(std::max(56, line->sizeHint().height()));
    if (current) row->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; }").arg(AppColors::neonGreen().name()));
    return row;
}

struct Snack {
    // A guarded pointer, because the call may finish after this widget has been destroyed; it then
    // reads as null instead of dangling.
    QPointer<QWidget> below;
    void operator()(const QString &text, int64_t ms, bool error) const { showSnackBarText(below, text, ms, error); }
};

// The screen below the sheet, which keeps showing the messages after the sheet closed.
QWidget *screenBelow(QWidget *sheet) {
    return sheet ? sheet->window() : nullptr;
}

}  // namespace

// order_ is a snapshot from when the sheet opened. The current rider and the self-delivery state
// shown come from it, while riders and their loads follow the providers.
AssignSheet::AssignSheet(WaiterOrder order, state::ProviderContainer &container) : order_(std::move(order)) {
    setObjectName(names::kAssignSheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(styledLabel(QStringLiteral("Assign delivery boy"), AppTypography::headingSmall()));
    QLabel *number = styledLabel(QStringLiteral("Order #") + order_.displayOrderNumber(), AppTypography::bodyMedium());
    number->setTextFormat(Qt::PlainText);
    number->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(number);

    // The row offers the opposite of the present state. It is built only once, which is enough
    // because tapping it closes the sheet.
    QPushButton *self = order_.selfHandled
                            ? choiceRow(names::kAssignSelf, Icon::storefront, QStringLiteral("We are delivering this (tap to undo)"),
                                        QStringLiteral("Hand it back to the riders"), true)
                            : choiceRow(names::kAssignSelf, Icon::storefront, QStringLiteral("We deliver it ourselves"),
                                        QStringLiteral("No rider needed — settle Cash/Card at the counter"), false);
    connect(self, &QPushButton::clicked, this, [this] { toggleSelf(); });
    layout->addWidget(self);

    auto *list = new QWidget;
    riders_ = new QVBoxLayout(list);
    riders_->setContentsMargins(0, 0, 0, 0);
    riders_->setSpacing(6);
    riders_->addStretch(1);
    // The choices as texts, each made again only when its texts change (a rider's load, say).
    choices_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(
        riders_, [this](const QStringList &shows) { return choice(shows); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

AssignSheet::~AssignSheet() = default;

void AssignSheet::refresh() {
    const auto &roster = watcher_->watch(staff::staffListProvider);
    // A roster without a value is treated like an empty one, so the "none" row stands until the
    // staff list arrives.
    const std::vector<StaffMember> riders = ridersOf(roster.valueOrNull() ? *roster.valueOrNull() : std::vector<StaffMember>());
    const std::vector<WaiterOrder> &active = waiter::servedList(watcher_->watch(waiter::activeOrdersStreamProvider));
    std::vector<std::pair<QString, QStringList>> choices;
    if (riders.empty()) {
        choices.push_back({QStringLiteral("none"), {QStringLiteral("none")}});
    } else {
        // The keys tell the rows apart between refreshes. The "rider." prefix keeps a staff id
        // that happens to be "auto" or "unassign" from clashing with the fixed rows.
        choices.push_back({QStringLiteral("auto"), {QStringLiteral("auto")}});
        // An absent rider and an empty id both mean unassigned.
        const QString current = order_.assignedDeliveryBoyId.value_or(QString());
        // choice() reads these texts by position: kind, id, name, load, then "current" or an empty
        // text. A change in the order here has to be made there too.
        for (const StaffMember &rider : riders)
            choices.push_back({QStringLiteral("rider.") + rider.id,
                               {QStringLiteral("rider"), rider.id, rider.name, loadLine(riderLoad(rider.id, active)),
                                !current.isEmpty() && rider.id == current ? QStringLiteral("current") : QString()}});
        // Offered only when there is a rider to take off, even if that rider is no longer in the
        // list.
        if (!current.isEmpty()) choices.push_back({QStringLiteral("unassign"), {QStringLiteral("unassign")}});
    }
    choices_->sync(choices);
}

// Builds the widget for one list of texts from refresh(), with the kind in first place. The last
// branch has no test of its own: whatever is not "none", "auto" or "rider" becomes the unassign
// row, so a new kind needs its branch above it.
QWidget *AssignSheet::choice(const QStringList &shows) {
    const QString &kind = shows.value(0);
    if (kind == QLatin1String("none")) {
        QLabel *none = styledLabel(QStringLiteral("No delivery boys yet. Add one in Settings → Manage Staff."),
                                   AppTypography::bodyMedium());
        none->setObjectName(names::kAssignNone);
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    if (kind == QLatin1String("auto")) {
        QPushButton *autoRow = choiceRow(names::kAssignAuto, std::nullopt, QStringLiteral("Auto-assign (least busy)"),
                                         QStringLiteral("Pick the boy with the fewest active deliveries"), false);
        connect(autoRow, &QPushButton::clicked, this, [this] { autoAssign(); });
        return autoRow;
    }
    if (kind == QLatin1String("rider")) {
        // Own copies for the click handler, which runs long after the list passed in here may be
        // gone.
        const QString id = shows.value(1);
        const QString name = shows.value(2);
        QPushButton *row = choiceRow(names::assignRider(id), std::nullopt, name, shows.value(3), !shows.value(4).isEmpty());
        connect(row, &QPushButton::clicked, this, [this, id, name] { assign(id, name); });
        return row;
    }
    QPushButton *unassign = choiceRow(names::kAssignUnassign, std::nullopt, QStringLiteral("Unassign"),
                                      QStringLiteral("Return to the available pool"), false, AppColors::warning().name());
    // The local button has the same name as the method and hides it, hence the explicit this.
    connect(unassign, &QPushButton::clicked, this, [this] { this->unassign(); });
    return unassign;
}

// The id and name are taken by value because they come from the tapped row's handler, which may be
// destroyed with the sheet. For the same reason the snack target, the calls and the order are
// fetched before the route closes; no member is used after that.
void AssignSheet::assign(QString riderId, QString riderName) {
    const Snack snack{screenBelow(this)};
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    const WaiterOrder order = order_;
    if (Route *route = Route::of(this)) route->close();
    // The lambda captures nothing on purpose. It is a temporary that dies at the end of this
    // statement, taking captures with it, while by-value parameters live in the coroutine until it
    // ends.
    [](DeliveryOrderCalls calls, WaiterOrder order, QString id, QString name, Snack snack) -> QCoro::Task<> {
        auto assigning = calls.assignRider(order.id, id, name);
        const auto ok = co_await assigning;
        // Only a refusal is reported; a successful assignment shows no message here.
        if (!ok) snack(assignRefused(order), 6'000, true);
    }(calls, order, std::move(riderId), std::move(riderName), snack);
}

// The staff and loads are read at the moment of the tap, so the pick rests on the current active
// orders.
void AssignSheet::autoAssign() {
    const auto &roster = watcher_->read(staff::staffListProvider);
    const std::vector<StaffMember> riders = ridersOf(roster.valueOrNull() ? *roster.valueOrNull() : std::vector<StaffMember>());
    const auto picked =
        leastLoadedDeliveryBoy(riders, waiter::servedList(watcher_->read(waiter::activeOrdersStreamProvider)));
    // With nobody to pick, the sheet just closes and no call is made.
    if (!picked) {
        if (Route *route = Route::of(this)) route->close();
        return;
    }
    // From here it is the same path as tapping that rider's row, including the message on a
    // refusal.
    assign(picked->id, picked->name);
}

void AssignSheet::unassign() {
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    // Two empty values stand for no rider. The call starts before the route closes because it
    // still needs order_, and its result is not shown to the user.
    async::fireAndForget(calls.assignRider(order_.id, std::nullopt, std::nullopt), kTag);
    if (Route *route = Route::of(this)) route->close();
}

void AssignSheet::toggleSelf() {
    const Snack snack{screenBelow(this)};
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    const WaiterOrder order = order_;
    // Fixed from the snapshot before closing: an order already self-handled sends false, and
    // success then reads "back with the riders".
    const bool next = !order.selfHandled;
    if (Route *route = Route::of(this)) route->close();
    // As in assign(), everything goes in as parameters, since the sheet and the lambda itself may
    // be gone when the answer comes.
    [](DeliveryOrderCalls calls, WaiterOrder order, bool next, Snack snack) -> QCoro::Task<> {
        auto setting = calls.setSelfHandled(order.id, next);
        const utils::Result<> result = co_await setting;
        const QString n = order.displayOrderNumber();
        // Unlike assign(), this reports success as well, because the next step differs: after true
        // the counter has to take the payment, after false the riders have the order again.
        if (!result)
            snack(result.message(), 8'000, true);
        else if (next)
            snack(QStringLiteral("You are delivering order #%1. Its green DELIVERED & BILL button (just under the items) "
                                 "takes the payment.")
                      .arg(n),
                  6'000, false);
        else
            snack(QStringLiteral("Order #%1 is back with the riders.").arg(n), 6'000, false);
    }(calls, order, next, snack);
}

QCoro::Task<> showDeliveryAssignSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order) {
    if (!from) co_return;
    // An order that can't be assigned gets its reason as a snack bar, before any sheet is built.
    if (const std::optional<QString> refusal = assignNotOpened(order)) {
        SnackBarMessage m;
        m.text = *refusal;
        showSnackBar(from, std::move(m));
        co_return;
    }
    auto *sheet = new AssignSheet(std::move(order), container);
    BottomSheet *route = openBottomSheet(from, sheet, SheetOptions{0.7, true});
    // Waits only for the sheet to close. The call a tap started may still be running when the
    // caller continues.
    co_await route->result();
}

}  // namespace features::delivery
