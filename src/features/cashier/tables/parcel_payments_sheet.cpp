/*
 * Lists the parcels waiting to pay and acts on a tap. The provider watcher drives refresh(), which
 * picks the live or the opening list, updates the count and the empty note, and passes the orders
 * to the keyed rows. A row's click leads to tap(), which asks parcelTapFor whether to load the
 * cart or release the order, then closes the route.
 */
#include "features/cashier/tables/parcel_payments_sheet.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "features/cashier/billing/table_services.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/parcel_payments_model.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/voice_note_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

const QString kTag = QStringLiteral("cashier");

// These labels lie on top of a row's button, so they let the mouse through; otherwise a press on
// the text might not reach the button.
QLabel *muted(const QString &text, const TextStyle &style = AppTypography::bodySmall()) {
    QLabel *label = styledLabel(text, style);
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The whole row is one button with a layout inside. Its labels, badge and chevron are transparent
// to the mouse, so a press on them counts as a press on the row.
QPushButton *rowOf(const ParcelPaymentRow &row) {
    auto *button = new QPushButton;
    button->setObjectName(names::parcelRow(row.orderId));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("card", true);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto *badge = new Pill(row.badge, QStringLiteral("warning"));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(badge);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    QLabel *name = styledLabel(QString(), AppTypography::bodyLarge());
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The name is cut with the label's own font, so the style has to be applied before the text is
    // measured. Names wider than 220 pixels end in an ellipsis.
    name->setText(name->fontMetrics().elidedText(row.customer, Qt::ElideRight, 220));
    middle->addWidget(name);
    auto *details = new QHBoxLayout;
    details->setSpacing(8);
    details->addWidget(muted(row.items));
    // The player is not made transparent to the mouse, unlike its neighbours, so it can take its
    // own clicks for playback.
    if (row.voiceUrl)
        details->addWidget(new features::waiter::VoiceNotePlayer(*row.voiceUrl, row.voiceDurationMs, true,
                                                                 QStringLiteral("customer voice")));
    details->addStretch(1);
    middle->addLayout(details);
    layout->addLayout(middle, 1);
    QLabel *amount = styledLabel(row.amount, AppTypography::priceMedium());
    amount->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(amount);
    QLabel *chevron = Icon::label(Icon::chevronRight, AppColors::textMuted(), 22);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron);
    // A push button sizes itself from its own text and icon and not from a layout put inside it.
    // Without this minimum the row could be squeezed below its contents.
    button->setMinimumHeight(layout->sizeHint().height());
    return button;
}

}  // namespace

ParcelPaymentsSheet::ParcelPaymentsSheet(std::vector<WaiterOrder> shown, state::ProviderContainer &container)
    : shown_(std::move(shown)) {
    setObjectName(names::kParcelPayments);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(Icon::label(Icon::inventory, AppColors::textPrimary(), 22));
    header->addWidget(styledLabel(QStringLiteral("Parcel Payments"), AppTypography::headingSmall()), 1);
    waiting_ = muted(QString(), AppTypography::label());
    waiting_->setObjectName(names::kParcelPaymentsWaiting);
    header->addWidget(waiting_);
    layout->addLayout(header);
    QLabel *line = muted(QStringLiteral("Take payment, print the bill — the order then goes to the kitchen."));
    line->setWordWrap(true);
    layout->addWidget(line);

    auto *list = new QWidget;
    // The order in this layout matters: the leading stretch is item 0 and the note item 1, with
    // the closing stretch after them. refresh() changes the stretch at index 0, so nothing may be
    // inserted ahead of it.
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 4, 0, 0);
    rows_->setSpacing(8);
    rows_->addStretch(0);  // the note's upper half while nothing waits
    empty_ = muted(QStringLiteral("No parcel orders waiting to pay."), AppTypography::bodyMedium());
    empty_->setObjectName(names::kParcelPaymentsEmpty);
    empty_->setAlignment(Qt::AlignCenter);
    rows_->addWidget(empty_);
    rows_->addStretch(1);
    // A row per order, kept while the order stays as it was (a customer's voice note keeps
    // playing while other parcels come and go).
    orderRows_ = std::make_unique<widgets::KeyedRows<QString, ShownOrder>>(
        rows_,
        [this](const ShownOrder &shown) {
            // The click handler keeps its own copy of the order, because orders_ is replaced on
            // each refresh while the row may live on.
            const WaiterOrder order = shown.first;
            QPushButton *row = rowOf(parcelPaymentRow(order, RegionConfig::fromCountry(shown.second)));
            connect(row, &QPushButton::clicked, this, [this, order] { tap(order); });
            return row;
        },
        nullptr, 2);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // Comes last because refresh() uses the labels, orderRows_ and watcher_ itself. The first
    // rebuild therefore waits until all of them are set.
    watcher_ = new state::ProviderWatcher(
        this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

ParcelPaymentsSheet::~ParcelPaymentsSheet() = default;

void ParcelPaymentsSheet::refresh() {
    const auto &live = watcher_->watch(pendingParcelPaymentsProvider);
    const std::vector<WaiterOrder> *data = live.valueOrNull();
    // An empty live list counts as data and shows the note. The opening list stands in only while
    // there is no data at all.
    orders_ = data ? *data : shown_;
    // The country is read, not watched, so a change to it alone does not ask for a refresh here.
    // It is part of the row's value, so the next sync sees such a row as changed and can redo its
    // money text.
    const QString country = watcher_->read(settingsProvider)->country;
    waiting_->setText(waitingText(orders_.size()));
    empty_->setVisible(orders_.empty());
    // With nothing waiting, both stretches are 1 and the note sits in the middle. With rows, the
    // upper one falls to 0 and the list starts at the top.
    rows_->setStretch(0, orders_.empty() ? 1 : 0);
    std::vector<std::pair<QString, ShownOrder>> rows;
    for (const WaiterOrder &order : orders_) rows.push_back({order.id, {order, country}});
    orderRows_->sync(rows);
}

void ParcelPaymentsSheet::tap(const WaiterOrder &order) {
    state::ProviderContainer &container = watcher_->container();
    const TableServices &services = container.read(tableServicesProvider);
    // Decided at the moment of the tap rather than when the row was built, since a bill may have
    // been made in between.
    const ParcelTap action = parcelTapFor(order, services);
    Route *route = Route::of(this);
    if (action.kind == ParcelTap::Kind::load) {
        // The cart is loaded before the route closes, so the counter already holds the parcel when
        // the sheet goes away.
        container.notifier(currentOrderProvider).loadHeldParcelForPayment(order);
        if (route) route->close();
        return;
    }
    // Nothing waits for the release: a failed or late one leaves the order in the list.
    auto releasing = services.releaseParcel(order.id, action.billNumber, action.amount);
    async::fireAndForget(async::withTimeout(std::move(releasing), kReleaseBoundMs), kTag);
    // The host is looked up while the sheet is still in its place, since closing may take it out.
    // The QPointer turns null if the host itself goes, and then no message is shown.
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    if (route) route->close();
    if (host) {
        SnackBarMessage message;
        message.text = kReleasedText;
        host->show(std::move(message));
    }
}

void openParcelPaymentsSheet(QWidget *from, state::ProviderContainer &container) {
    if (!from) return;
    const auto &live = container.read(pendingParcelPaymentsProvider);
    // Becomes the sheet's fallback list; with nothing to show yet the sheet opens on an empty one
    // and fills when the live list has data.
    const std::vector<WaiterOrder> *shown = live.latestOrNull();
    auto *sheet = new ParcelPaymentsSheet(shown ? *shown : std::vector<WaiterOrder>(), container);
    openBottomSheet(from, sheet, SheetOptions{0.85, true});
}

}  // namespace features::cashier
