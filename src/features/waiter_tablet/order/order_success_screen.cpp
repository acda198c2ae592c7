#include "features/waiter_tablet/order/order_success_screen.h"

#include "core/region/current/current_region.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter_tablet/cart/cart_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/order_draft.h"
#include "features/waiter_tablet/shell/tab_parts.h"
#include "features/waiter_tablet/tablet_format.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/stage_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// Below this width the sent screen's buttons take two rows.
constexpr int kNarrowWidth = 560;

QFrame *statCard(const QString &caption, QLabel **value, const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("statCard"));
    card->setStyleSheet(QStringLiteral("QFrame#statCard{background:white;border:1px solid %1;border-radius:14px;}")
                            .arg(AppColors::surfaceBorder().name()));
    auto *layout = new QVBoxLayout(card);
    QLabel *label = styledLabel(caption, AppTypography::label(), card);
    label->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(label);
    *value = styledLabel(QString(), AppTypography::headingMedium(), card);
    (*value)->setObjectName(name);
    layout->addWidget(*value);
    return card;
}

const std::optional<WaiterOrder> &followed(state::ProviderWatcher *watcher, const QString &id) {
    static const std::optional<WaiterOrder> none;
    const auto &value = watcher->watch(orderByIdStreamProvider(id));
    const std::optional<WaiterOrder> *order = value.valueOrNull();
    return order ? *order : none;
}

}  // namespace

OrderSuccessScreen::OrderSuccessScreen(DetailsInputs route, state::ProviderContainer &c, QWidget *parent)
    : QWidget(parent), route_(std::move(route)) {
    setObjectName(names::kOrderSuccess);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::surface());
    setPalette(palette);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    QLabel *brand = styledLabel(QStringLiteral("ZERBANO POS"), AppTypography::label(), content);
    brand->setAlignment(Qt::AlignCenter);
    column->addWidget(brand);
    auto *mark = new QLabel(QStringLiteral("✓"), content);
    mark->setFixedSize(88, 88);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:44px;font-size:44px;"
                                       "font-weight:800;}")
                            .arg(AppColors::neonGreen().name()));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    title_ = styledLabel(QString(), AppTypography::headingLarge(), content);
    title_->setObjectName(names::kOrderSuccessTitle);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    subtitle_ = styledLabel(QString(), AppTypography::bodyMedium(), content);
    subtitle_->setObjectName(names::kOrderSuccessSubtitle);
    subtitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle_);
    auto *stats = new QHBoxLayout;
    stats->addWidget(statCard(QStringLiteral("TABLE NO"), &table_, names::kOrderSuccessTable, content), 1);
    stats->addWidget(statCard(QStringLiteral("EST. TIME"), &eta_, names::kOrderSuccessEta, content), 1);
    column->addLayout(stats);
    stages_ = new StageCard(content);
    column->addWidget(stages_);
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("orderSuccess.bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#orderSuccess\\.bar{background:white;border-top:1px solid %1;}")
                           .arg(AppColors::surfaceBorder().name()));
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 12);
    buttons_ = new QGridLayout;
    buttons_->setSpacing(8);
    AppButton *details = withIcon(AppButton::outlined(QStringLiteral("DETAILS"), [this] {
        haptics::selectionClick();
        openDetails();
    }), Icon::receiptLong, AppColors::neonGreen());
    details->setObjectName(names::kOrderSuccessDetails);
    AppButton *addMore = withIcon(AppButton::primary(QStringLiteral("ADD MORE ITEMS"), [this] {
        haptics::mediumImpact();
        backToOrder();
    }), Icon::add);
    addMore->setObjectName(names::kOrderSuccessAddMore);
    AppButton *menu = withIcon(AppButton::outlined(QStringLiteral("MENU"), [this] {
        haptics::selectionClick();
        backToOrder();
    }), Icon::arrowBack, AppColors::neonGreen());
    menu->setObjectName(names::kOrderSuccessMenu);
    details_ = details;
    addMore_ = addMore;
    menu_ = menu;
    // A phone's width is shared: the buttons may narrow below their labels' natural width.
    for (AppButton *button : {details, addMore, menu}) button->setMinimumWidth(72);
    placeButtons(false);
    barLayout->addLayout(buttons_);
    orderId_ = styledLabel(QString(), AppTypography::bodySmall(), bar);
    orderId_->setObjectName(names::kOrderSuccessOrderId);
    orderId_->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(orderId_);
    page->addWidget(bar);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        haptics::selectionClick();
        backToOrder();
    });

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, c);
    watcher_->rebuild();
}

void OrderSuccessScreen::refresh() {
    const std::optional<WaiterOrder> &order = followed(watcher_, route_.orderId);
    status_ = order ? order->status : OrderStatus::placed;
    title_->setText(sentTitle(status_));
    subtitle_->setText(sentSubtitle(status_));
    table_->setText(paddedTable(route_.table));
    eta_->setText(QStringLiteral("%1 min").arg(sentEtaMinutes(status_)));
    stages_->setStages(stageRows(status_), stageProgress(status_), sentProgressLabel(status_));
    orderId_->setText(QStringLiteral("ORDER ID: ") +
                      (order ? QStringLiteral("#") + order->displayOrderNumber() : QStringLiteral("…")));
}

void OrderSuccessScreen::backToOrder() {
    if (Navigator *navigator = rootNavigator()) navigator->go(orderScreenAddress(route_.table, route_.seat));
}

// A tablet keeps the three buttons in one row (ADD MORE ITEMS twice as wide); a phone's width
// cannot hold their labels, so ADD MORE ITEMS takes a row of its own above the other two.
void OrderSuccessScreen::placeButtons(bool narrow) {
    if (int(narrow) == narrow_) return;
    narrow_ = int(narrow);
    for (AppButton *button : {details_, addMore_, menu_}) buttons_->removeWidget(button);
    for (int column = 0; column < 4; ++column) buttons_->setColumnStretch(column, 0);
    if (narrow) {
        buttons_->addWidget(addMore_, 0, 0, 1, 2);
        buttons_->addWidget(details_, 1, 0);
        buttons_->addWidget(menu_, 1, 1);
        buttons_->setColumnStretch(0, 1);
        buttons_->setColumnStretch(1, 1);
        return;
    }
    buttons_->addWidget(details_, 0, 0);
    buttons_->addWidget(addMore_, 0, 1, 1, 2);
    buttons_->addWidget(menu_, 0, 3);
    for (int column = 0; column < 4; ++column) buttons_->setColumnStretch(column, 1);
}

void OrderSuccessScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeButtons(width() < kNarrowWidth);
}

void OrderSuccessScreen::openDetails() {
    DetailsInputs inputs = route_;
    inputs.status = status_;
    SheetOptions options;
    options.heightShare = 0.86;
    openBottomSheet(this, new OrderDetailsSheet(inputs, watcher_->container()), options);
}

OrderDetailsSheet::OrderDetailsSheet(DetailsInputs inputs, state::ProviderContainer &container)
    : inputs_(std::move(inputs)) {
    setObjectName(names::kOrderDetails);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("🧾 Order Details"), AppTypography::headingSmall(), this));
    header_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    header_->setObjectName(names::kOrderDetailsNumber);
    titles->addWidget(header_);
    head->addLayout(titles, 1);
    AppButton *close = AppButton::outlined(QStringLiteral("✕"), [this] {
        haptics::selectionClick();
        if (Route *route = Route::of(this)) route->close();
    });
    close->setButtonWidth(44);
    head->addWidget(close);
    layout->addLayout(head);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *pill = new QHBoxLayout;
    status_ = styledLabel(QString(), AppTypography::label(), content);
    status_->setObjectName(names::kOrderDetailsStatus);
    time_ = styledLabel(QString(), AppTypography::bodySmall(), content);
    statusDot_ = pulsingDot(AppColors::neonGreen(), 8, content);
    pill->addWidget(statusDot_);
    pill->addWidget(status_);
    pill->addStretch(1);
    pill->addWidget(time_);
    column->addLayout(pill);
    auto *itemsHead = new QHBoxLayout;
    itemsHead->addWidget(styledLabel(QStringLiteral("ITEMS ORDERED"), AppTypography::label(), content));
    itemsHead->addStretch(1);
    count_ = styledLabel(QString(), AppTypography::label(), content);
    itemsHead->addWidget(count_);
    column->addLayout(itemsHead);
    lines_ = new QWidget(content);
    new QVBoxLayout(lines_);
    column->addWidget(lines_);
    column->addWidget(dividerLine(content));
    auto row = [&](QLabel **label, QLabel **value, const QString &text) {
        auto *r = new QHBoxLayout;
        QLabel *l = styledLabel(text, AppTypography::bodyMedium(), content);
        if (label) *label = l;
        r->addWidget(l);
        r->addStretch(1);
        *value = styledLabel(QString(), AppTypography::bodyMedium(), content);
        r->addWidget(*value);
        column->addLayout(r);
    };
    row(nullptr, &subtotal_, QStringLiteral("Subtotal"));
    row(&taxLabel_, &tax_, QString());
    row(nullptr, &total_, QStringLiteral("Grand Total"));
    total_->setObjectName(names::kOrderDetailsTotal);
    auto *info = new QHBoxLayout;
    info->addWidget(statCard(QStringLiteral("TABLE"), &table_, QStringLiteral("orderDetails.table"), content), 1);
    info->addWidget(statCard(QStringLiteral("SEAT"), &seat_, QStringLiteral("orderDetails.seat"), content), 1);
    info->addWidget(statCard(QStringLiteral("WAITER"), &waiter_, QStringLiteral("orderDetails.waiter"), content), 1);
    column->addLayout(info);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    AppButton *addItems = withIcon(AppButton::primary(QStringLiteral("ADD ITEMS"), [this] { leave(true); }), Icon::add);
    addItems->setObjectName(names::kOrderDetailsAddMore);
    AppButton *menu = withIcon(AppButton::outlined(QStringLiteral("MENU"), [this] { leave(false); }), Icon::arrowBack,
                               AppColors::neonGreen());
    actions->addWidget(addItems, 3);
    actions->addWidget(menu, 2);
    layout->addLayout(actions);

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void OrderDetailsSheet::refresh() {
    const auto &value = watcher_->watch(orderByIdStreamProvider(inputs_.orderId));
    const std::optional<WaiterOrder> *read = value.valueOrNull();
    const std::optional<WaiterOrder> order = read ? *read : std::nullopt;
    const auto &settings = watcher_->watch(settingsProvider);
    const RestaurantSettings fallback;
    const DetailsView view =
        detailsView(inputs_, order, settings ? *settings : fallback, region::current(), DateTime::now());
    header_->setText(view.header);
    status_->setText(view.statusLabel);
    statusDot_->setDotColor(view.statusColour);
    status_->setStyleSheet(QStringLiteral("color:%1;").arg(view.statusColour.name()));
    time_->setText(view.time);
    count_->setText(view.countBadge);
    // The lines are made again only when the order's lines (or whether it is still loading) change.
    const int linesState = value.isLoading() && !order ? 0 : order && !order->items.empty() ? 1 : 2;
    const std::pair<int, std::vector<WaiterOrderItem>> lines{linesState,
                                                             linesState == 1 ? order->items : std::vector<WaiterOrderItem>{}};
    if (!shownLines_ || !(*shownLines_ == lines)) {
        shownLines_ = lines;
        clearLayout(lines_->layout());
        if (value.isLoading() && !order) {
            lines_->layout()->addWidget(new Spinner(20));
        } else if (order && !order->items.empty()) {
            const RegionConfig &region = region::current();
            for (const WaiterOrderItem &item : order->items) {
                auto *line = new QWidget;
                auto *l = new QHBoxLayout(line);
                l->setContentsMargins(0, 2, 0, 2);
                auto *texts = new QVBoxLayout;
                QLabel *name = styledLabel(QStringLiteral("%1 %2× %3").arg(item.isVeg ? QStringLiteral("🟢") : QStringLiteral("🔴"))
                                               .arg(item.quantity)
                                               .arg(item.displayName()),
                                           AppTypography::bodyMedium());
                name->setTextFormat(Qt::PlainText);
                texts->addWidget(name);
                texts->addWidget(styledLabel(QStringLiteral("%1 × %2").arg(wholeAmount(region, item.price)).arg(item.quantity),
                                             AppTypography::bodySmall()));
                if (item.note && !item.note->isEmpty()) {
                    QLabel *note = styledLabel(*item.note, AppTypography::bodySmall());
                    note->setTextFormat(Qt::PlainText);
                    note->setWordWrap(true);
                    texts->addWidget(note);
                }
                l->addLayout(texts, 1);
                l->addWidget(styledLabel(wholeAmount(region, item.price * double(item.quantity)), AppTypography::bodyMedium()));
                lines_->layout()->addWidget(line);
            }
        } else {
            lines_->layout()->addWidget(styledLabel(QStringLiteral("Order syncing…"), AppTypography::bodySmall()));
        }
    }
    subtotal_->setText(view.subtotal);
    taxLabel_->setText(view.taxLabel);
    tax_->setText(view.tax);
    total_->setText(view.grandTotal);
    table_->setText(view.table);
    seat_->setText(view.seat);
    waiter_->setText(view.waiter);
}

void OrderDetailsSheet::leave(bool addItems) {
    if (addItems) {
        haptics::mediumImpact();
    } else {
        haptics::selectionClick();
    }
    const QString address = orderScreenAddress(inputs_.table, inputs_.seat);
    if (Route *route = Route::of(this)) route->close();
    if (Navigator *navigator = rootNavigator()) navigator->go(address);
}

}  // namespace features::waiter_tablet
