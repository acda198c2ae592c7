/*
 * Builds one order's card and keeps it in step with the order and the shared state. The
 * constructor creates the widgets, mostly without text, and refresh() fills them from the view
 * that orderRowView() works out, so the rules for what shows are asked for there and not decided
 * here. refresh() runs when the watcher calls it, when setOrder() brings a changed order and when
 * refreshTime() ticks. The click handlers work from order_ and the last view_, and leave the card
 * as it is: a result shows once a new order or a watched change arrives. Most actions are tasks
 * started on the row, while settling runs apart from it.
 */
#include "features/delivery/widgets/order_row.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/shift_gate.h"
#include "features/delivery/accept_sheet.h"
#include "features/delivery/assign_sheet.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/desk_flows.h"
#include "features/delivery/object_names.h"
#include "features/delivery/pickup_pay_sheet.h"
#include "features/delivery/widgets/icon_line.h"
#include "features/kitchen/kitchen_board.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace features::delivery {

namespace {

const QString kTag = QStringLiteral("deliveryDesk");
constexpr int kButtonHeight = 44;  // a whole touch target, no taller

// An empty label that refresh() fills later. Plain text matters because names and items are typed
// in by people: "<b>" in one has to show as written and not as markup.
QLabel *text(const TextStyle &style = AppTypography::bodyMedium()) {
    QLabel *label = styledLabel(QString(), style);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The colour as a name that can stand in the time line's HTML. The plain tone leaves the switch
// and gets the secondary text colour, as would any tone not listed.
QString toneColor(TimeTone tone) {
    switch (tone) {
        case TimeTone::delivered:
            return AppColors::veg().name();
        case TimeTone::due:
            return AppColors::neonGreen().name();
        case TimeTone::late:
            return AppColors::error().name();
        case TimeTone::plain:
            break;
    }
    return AppColors::textSecondary().name();
}

}  // namespace

// The order in which widgets are added here is their order down the card. Each optional one is
// created once and only shown or hidden afterwards, so a refresh never rebuilds the layout.
OrderRow::OrderRow(WaiterOrder order, state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), order_(std::move(order)) {
    // refresh() reads this name back as the selector of the card's style sheet, so it has to be
    // set before the first refresh.
    setObjectName(names::deliveryRow(order_.id));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    // Tight enough that a till shows a row of four whole cards under the sheet's head.
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(4);

    // The number and its badges wrap under each other on a narrow card; the value keeps the
    // right end whole.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *tags = new QWidget;
    auto *flow = new FlowLayout(tags, 6, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    number_ = styledLabel(QString(), AppTypography::headingSmall());
    number_->setTextFormat(Qt::PlainText);
    flow->addWidget(number_);
    weDeliver_ = new Pill(QStringLiteral("WE DELIVER"));
    flow->addWidget(weDeliver_);
    pickup_ = new Pill(QStringLiteral("PICKUP"), QStringLiteral("warning"));
    flow->addWidget(pickup_);
    status_ = new Pill(QString());
    status_->setObjectName(names::kRowStatus);
    flow->addWidget(status_);
    header->addWidget(tags, 1);
    value_ = styledLabel(QString(), AppTypography::priceMedium());
    value_->setObjectName(names::kRowValue);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    header->addWidget(value_, 0, Qt::AlignTop);
    layout->addLayout(header);

    time_ = new IconLine(Icon::schedule, AppTypography::bodySmall());
    time_->label()->setObjectName(names::kRowTime);
    time_->label()->setTextFormat(Qt::RichText);  // only our own clock texts, coloured
    layout->addWidget(time_);
    customer_ = text();
    layout->addWidget(customer_);
    address_ = new IconLine(Icon::place, AppTypography::bodyMedium());
    layout->addWidget(address_);
    phone_ = new IconLine(Icon::phone, AppTypography::bodyMedium());
    layout->addWidget(phone_);
    items_ = text();
    layout->addWidget(items_);

    // Adds a full-width button to the card at the point where it is called, so the calls below
    // also set the buttons' order. The reference captures are fine because the helper is used only
    // inside the constructor; the actions themselves capture just the row.
    const auto button = [&](const QString &label, const QString &name, std::function<void()> action, bool primary) {
        AppButton *b =
            primary ? AppButton::primary(label, std::move(action)) : AppButton::outlined(label, std::move(action));
        b->setObjectName(name);
        b->setFillWidth();
        b->setFixedHeight(kButtonHeight);
        layout->addWidget(b);
        return b;
    };
    accept_ = button(
        QStringLiteral("ACCEPT / REJECT"), names::kRowAccept, [this] { acceptOrReject(); }, true);
    markReady_ = button(
        QStringLiteral("MARK FOOD READY"), names::kRowMarkReady, [this] { markReady(); }, false);
    // Created without a label: refresh() sets either the view's settle label or the saving text.
    settle_ = button(
        QString(), names::kRowSettle, [this] { settle(); }, true);
    settle_->setColor(AppColors::veg());
    editItems_ = button(
        QStringLiteral("EDIT ITEMS"), names::kRowEditItems,
        [this] {
            // The services are read at the click and not kept, and the function is tested again
            // because it may be unset; refresh() hides the button in that case.
            const DeliveryDeskServices services = watcher_->read(deliveryDeskServicesProvider);
            if (services.editItems) services.editItems(this, order_);
        },
        false);
    editCustomer_ = button(
        QStringLiteral("EDIT CUSTOMER DETAILS"), names::kRowEditCustomer, [this] { editCustomer(); }, false);

    charge_ = text(AppTypography::bodySmall());
    layout->addWidget(charge_);
    code_ = new IconLine(Icon::lock, AppTypography::label());
    layout->addWidget(code_);
    // The rider line is a button with a layout of its own, so that the icon, the wrapping text and
    // the chevron act as one target.
    rider_ = new QPushButton;
    rider_->setObjectName(names::kRowRider);
    rider_->setFlat(true);
    rider_->setMinimumHeight(44);
    auto *riderLine = new QHBoxLayout(rider_);
    riderLine->setContentsMargins(4, 0, 4, 0);
    riderLine->setSpacing(6);
    riderLine->addWidget(Icon::label(Icon::personPin, AppColors::neonGreen(), 20));
    riderText_ = text();
    riderLine->addWidget(riderText_, 1);
    riderChevron_ = Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22);
    riderLine->addWidget(riderChevron_);
    // Lets hover and clicks pass through the labels to the button. It has to come after all three
    // are added, since adding them to the layout is what makes them the button's children.
    for (QWidget *w : rider_->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(rider_, &QPushButton::clicked, this, [this] {
        if (view_.riderTappable) assignRider();
    });
    layout->addWidget(rider_);

    auto *footer = new QHBoxLayout;
    footer_ = new IconLine(Icon::info, AppTypography::bodySmall());
    footer->addWidget(footer_, 1);
    verify_ = AppButton::outlined(QStringLiteral("Verify"), [this] { toggleVerified(); });
    verify_->setObjectName(names::kRowVerify);
    footer->addWidget(verify_);
    layout->addLayout(footer);

    auto *printButton = AppButton::outlined(QStringLiteral("Print receipt"), [this] { printReceipt(); });
    printButton->setObjectName(names::kRowPrint);
    printButton->setFixedHeight(kButtonHeight);
    layout->addLayout(actionRow({printButton}));

    // Comes last because rebuild() leads to the first refresh(), which touches every widget made
    // above.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// An equal order is dropped without a redraw, so a list may hand over all its orders again at
// little cost. A redraw on time alone goes through refreshTime() instead.
void OrderRow::setOrder(const WaiterOrder &order) {
    if (order == order_) return;
    order_ = order;
    refresh();
}

// Sets every changing part of the card from scratch, so nothing depends on what was shown before.
// What it gets through watch() is what the row follows; the desk services below are only read, so
// a change in them alone shows at the next refresh.
void OrderRow::refresh() {
    const auto settings = watcher_->watch(settingsProvider);
    const QSet<QString> &inFlight = watcher_->watch(deliverySettleInFlightProvider);
    const kitchen::KitchenGate &gate = watcher_->watch(kitchen::kitchenDisplayGateProvider);
    // One moment serves both the kitchen check and the view, so the two can't disagree about an
    // order that is just passing a time limit.
    const DateTime now = DateTime::now();
    RowContext context{settings.get(), inFlight.contains(order_.id), kitchen::kitchenBoardShows(order_, gate, now),
                       now};
    // Kept as a field because the clicks use it later: settle() takes the amount and the settling
    // flag from it, and the rider line its tappable flag.
    view_ = orderRowView(order_, context);
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);

    setProperty("delivered", view_.delivered);
    // The name selector keeps the border on this frame; without it the rule would reach the labels
    // and buttons inside as well.
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 14px; }")
                      .arg(objectName(), view_.delivered ? AppColors::veg().name() : AppColors::neonGreen().name()));
    number_->setText(view_.number);
    weDeliver_->setVisible(view_.weDeliver);
    pickup_->setVisible(view_.pickup);
    status_->setText(view_.status);
    status_->setTone(view_.delivered ? QString() : QStringLiteral("muted"));
    value_->setText(region.money(view_.value));
    // The label takes rich text, so both parts are escaped and only the span is markup. The two
    // values go into a single arg() call, which keeps a "%1" inside the second from being taken
    // for a placeholder.
    QString time = view_.created.toHtmlEscaped();
    if (!view_.timeTail.isEmpty())
        time += QStringLiteral("  ·  <span style=\"color:%1\">%2</span>")
                    .arg(toneColor(view_.tone), view_.timeTail.toHtmlEscaped());
    time_->setText(time);
    customer_->setText(view_.customer);
    customer_->setVisible(!view_.customer.isEmpty());
    address_->setText(view_.address);
    address_->setVisible(!view_.address.isEmpty());
    phone_->setText(view_.phone);
    phone_->setVisible(!view_.phone.isEmpty());
    items_->setText(view_.items.join(QLatin1Char('\n')));

    accept_->setVisible(view_.acceptReject);
    markReady_->setVisible(view_.markReady);
    settle_->setVisible(view_.settle);
    // While the order is being settled the button stays in place with the saving text, no icon and
    // no clicks, so the card doesn't jump and a second settle can't start from it.
    settle_->setLabel(view_.settling ? QStringLiteral("SAVING…") : view_.settleLabel);
    settle_->setButtonIcon(view_.settling ? QIcon()
                                          : Icon::icon(view_.pickup ? Icon::shoppingBasket : Icon::storefront,
                                                       AppColors::background(), 20));
    settle_->setEnabled(!view_.settling);
    // Needs both the view's consent and a function to call, so no button shows that would do
    // nothing when clicked. The customer button below follows the same rule.
    editItems_->setVisible(view_.editItems && bool(watcher_->read(deliveryDeskServicesProvider).editItems));
    editCustomer_->setVisible(view_.editCustomer &&
                              bool(watcher_->read(deliveryDeskServicesProvider).askDeliveryDetails));
    charge_->setText(QStringLiteral("Delivery charge: ") + region.money(view_.deliveryCharge));
    charge_->setVisible(view_.deliveryCharge > 0);
    code_->setText(view_.code);
    code_->setVisible(!view_.code.isEmpty());
    riderText_->setText(view_.riderLine);
    riderChevron_->setVisible(view_.riderTappable);
    // A push button takes its size hint from its own text and icon and not from the layout inside
    // it, so the height is passed on by hand. A layout hint of 60 gives 60, one of 30 stays at 44.
    rider_->setMinimumHeight(std::max(44, rider_->layout()->sizeHint().height()));
    rider_->setVisible(!view_.riderLine.isEmpty());
    rider_->setEnabled(view_.riderTappable);
    // The footer has two forms: a delivered order shows the money collected, how it was paid and
    // the button to verify it; any other shows the view's footer text and no button.
    if (view_.delivered) {
        footer_->setIcon(view_.verified ? Icon::checkCircle : Icon::wallet,
                         view_.verified ? AppColors::veg() : AppColors::warning());
        footer_->setText(QStringLiteral("Collected %1 · %2").arg(region.money(view_.collected), view_.method));
        verify_->setLabel(view_.verified ? QStringLiteral("Verified") : QStringLiteral("Verify"));
        verify_->setButtonIcon(view_.verified ? Icon::icon(Icon::checkCircle, AppColors::veg(), 18)
                                              : Icon::icon(Icon::radioUnchecked, AppColors::textSecondary(), 18));
        verify_->setColor(view_.verified ? std::optional<QColor>(AppColors::veg()) : std::nullopt);
        verify_->setVisible(true);
    } else {
        footer_->setIcon(Icon::info, AppColors::textSecondary());
        footer_->setText(view_.footer);
        verify_->setVisible(false);
    }
}

void OrderRow::acceptOrReject() {
    widgets::start(this, kTag, [this]() -> QCoro::Task<> {
        co_await widgets::bound(this, showDeliveryAcceptSheet(this, watcher_->container(), order_));
    });
}

// The calls are captured by value because the task goes on after this function has returned. Only
// a message is shown here; the new status appears when setOrder() brings the changed order.
void OrderRow::markReady() {
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    widgets::start(this, kTag, [this, calls]() -> QCoro::Task<> {
        const auto ok = co_await widgets::bound(this, calls.updateStatus(order_.id, OrderStatus::ready));
        if (ok)
            showSnackBarText(this, QStringLiteral("Marked ready — customer notified"));
        else
            showSnackBarText(this, QStringLiteral("Could not update — try again"), 4'000, true);
    });
}

// Hands settleOrder() everything it may ask of the screen as callbacks, since the row can be
// deleted while the flow waits for a sheet or a save. The order and the amount are copied at the
// click, so the flow keeps the figure the card showed even if setOrder() runs meanwhile.
void OrderRow::settle() {
    if (view_.settling) return;
    QPointer<OrderRow> self(this);
    // Taken now, because watcher_ goes away with the row and the flow doesn't. The container
    // itself must outlive the flow.
    state::ProviderContainer *c = &watcher_->container();
    SettleUi ui;
    const WaiterOrder order = order_;
    const double amount = view_.value;
    const bool upiEnabled = watcher_->read(regionProvider)->upiEnabled;
    ui.mounted = [self] { return !self.isNull(); };
    // Every callback tests the row first. Once it is gone, the payment question answers with no
    // choice, the bill-again question and the shift check with false, and messages are dropped.
    ui.askPayment = [self, order, amount, upiEnabled]() -> QCoro::Task<std::optional<PaymentChoice>> {
        if (!self) co_return std::nullopt;
        co_return co_await showPickupPaySheet(self, order, amount, upiEnabled);
    };
    ui.confirmBillAgain = [self](QString number) -> QCoro::Task<bool> {
        if (!self) co_return false;
        ConfirmText text;
        text.title = QStringLiteral("Already billed elsewhere?");
        text.message = billedElsewhereText(number);
        text.confirmLabel = QStringLiteral("Bill again anyway");
        text.destructive = true;
        co_return co_await showConfirmDialog(self, text);
    };
    ui.requireOpenShift = [self, c] { return self && dayclose::requireOpenShift(*c, self); };
    ui.message = [self](QString text, int64_t ms, bool error) {
        if (self) showSnackBarText(self, text, ms, error);
    };
    // The flow runs over the application's container, so its work finishes when the row is gone.
    [](state::ProviderContainer *c, SettleUi ui, WaiterOrder order, double amount) -> QCoro::Task<> {
        // The coroutine gets all it uses as parameters, which are copied into its frame. Captures
        // would live in the temporary lambda, which is destroyed at the end of this statement
        // while the flow may still be waiting. Nobody awaits the task either, so an exception has
        // to be caught and logged here.
        try {
            co_await settleOrder(*c, std::move(ui), std::move(order), amount);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[deliveryDesk] settle failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }(c, std::move(ui), order, amount);
}

void OrderRow::editCustomer() {
    const DeliveryDeskServices services = watcher_->read(deliveryDeskServicesProvider);
    if (!services.askDeliveryDetails) return;
    const auto trimmed = [](const std::optional<QString> &t) { return t.value_or(QString()).trimmed(); };
    // The order in the array is address, name, phone. A missing value becomes an empty text, so
    // the dialog needn't tell the two apart.
    std::array<QString, 3> current{trimmed(order_.deliveryAddress), trimmed(order_.customerName),
                                   trimmed(order_.customerPhone)};
    widgets::start(this, kTag, [this, services, current]() -> QCoro::Task<> {
        const auto answer = co_await widgets::bound(this, services.askDeliveryDetails(this, current));
        // No answer means nothing is saved and no message is shown.
        if (!answer) co_return;
        // Saves against order_ as it stands after the dialog, including any update that came in
        // while it was open. The returned text is shown to the user as it is.
        const QString said =
            co_await widgets::bound(this, saveDeliveryCustomer(watcher_->container(), order_, *answer));
        showSnackBarText(this, said, 6'000);
    });
}

void OrderRow::assignRider() {
    widgets::start(this, kTag, [this]() -> QCoro::Task<> {
        co_await widgets::bound(this, showDeliveryAssignSheet(this, watcher_->container(), order_));
    });
}

// Sends the opposite of the flag in the order held now. The button turns only when the changed
// order arrives, so a second click before that sends the same value again and doesn't undo the
// first.
void OrderRow::toggleVerified() {
    const DeliveryOrderCalls calls = watcher_->read(deliveryOrderCallsProvider);
    async::fireAndForget(calls.setCollectionVerified(order_.id, !order_.collectionVerified), kTag);
}

void OrderRow::printReceipt() {
    widgets::start(this, kTag, [this]() -> QCoro::Task<> {
        const QString said = co_await widgets::bound(this, printDeliveryReceipt(watcher_->container(), order_));
        // Success is recognised by its exact text, and any other answer is shown as an error. The
        // wording here and in printDeliveryReceipt() therefore has to change together.
        showSnackBarText(this, said, 4'000, said != QLatin1String("Delivery receipt printed"));
    });
}

}  // namespace features::delivery
