/*
 * Confirms a sent order and follows it live, with a second widget for its details in a bottom
 * sheet. The screen and the sheet each watch the order by its id and redraw in refresh(), so both
 * show changes that arrive while they are open. Until the order can be read, they work from the
 * route's inputs. The screen keeps the latest status in status_ and hands it to the sheet when
 * that opens. Buttons on both lead back to the order screen of the same table and seat.
 */
#include "features/waiter_tablet/order/order_success_screen.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/order_draft.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/pulse_halo.h"
#include "features/waiter_tablet/widgets/stage_card.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// Below this width the sent screen's buttons take two rows.
constexpr int kNarrowWidth = 560;

// Builds a captioned card and returns its value label through the pointer, still empty, so that a
// refresh can fill it later. The object name goes to the value and not to the card.
QFrame *statCard(const QString &caption, QLabel **value, const QString &name, QWidget *parent) {
    QFrame *card = whiteCard(QStringLiteral("statCard"), parent);
    auto *layout = new QVBoxLayout(card);
    QLabel *label = captionLabel(caption, card);
    layout->addWidget(label);
    // One line, cut with an ellipsis when a long waiter name does not fit.
    auto *shown = new ElidedLabel(QString(), card);
    applyTextStyle(shown, AppTypography::headingMedium());
    *value = shown;
    (*value)->setObjectName(name);
    layout->addWidget(*value);
    return card;
}

// A line's avatar: a dot, green for a vegetarian line and red otherwise, with the quantity badge
// at its top-left corner.
class LineAvatar final : public QWidget {
    Q_OBJECT
public:
    // The widget is 6 pixels larger than the circle both ways. The circle is drawn from (6, 6),
    // which leaves the top and left edge for the badge to stick out.
    static constexpr int kSide = 40;
    explicit LineAvatar(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(kSide + 6, kSide + 6); }
    // Stores the values and asks for a repaint only when one of them changed. The name hides
    // QWidget::show(), so on a LineAvatar pointer show() takes these two arguments.
    void show(bool veg, int64_t quantity) {
        if (veg == veg_ && quantity == quantity_) return;
        veg_ = veg;
        quantity_ = quantity;
        update();
    }

protected:
    // Paints from back to front: the pale circle, the solid dot in its centre, then the badge over
    // the circle's corner and the count on top.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor mark = veg_ ? AppColors::veg() : AppColors::error();
        QColor tint = mark;
        tint.setAlphaF(0.12f);
        const QRectF circle(6, 6, kSide, kSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(circle);
        painter.setBrush(mark);
        painter.drawEllipse(circle.center(), 6, 6);
        QFont font = AppTypography::label().font();
        font.setPixelSize(10);
        font.setBold(true);
        const QString count = QString::number(quantity_);
        // The badge is at least as wide as it is high, which makes a round one for short counts.
        // Text 6 pixels wide would need 14 and gets 18; text 18 pixels wide gets 26 and the badge
        // becomes a pill.
        const int badge = std::max(18, QFontMetrics(font).horizontalAdvance(count) + 8);
        const QRectF box(0, 0, badge, 18);
        painter.setBrush(AppColors::neonGreen());
        painter.drawRoundedRect(box, 9, 9);
        painter.setFont(font);
        painter.setPen(AppColors::background());
        painter.drawText(box, Qt::AlignCenter, count);
    }

private:
    bool veg_ = true;
    int64_t quantity_ = 0;
};

// One line of the sent order; redrawn in place when the line changes.
class DetailsLine final : public QWidget {
    Q_OBJECT
public:
    // The parts are created without a parent; adding them to the row's layout in the constructor
    // makes them children of the line, which then deletes them.
    LineAvatar *avatar = new LineAvatar;
    ElidedLabel *name = new ElidedLabel;
    QLabel *price = styledLabel(QString(), AppTypography::bodySmall());
    QLabel *note = styledLabel(QString(), AppTypography::bodySmall());
    QLabel *amount = styledLabel(QString(), AppTypography::bodyMedium());

    DetailsLine() {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        applyTextStyle(name, AppTypography::bodyMedium());
        texts->addWidget(name);
        texts->addWidget(price);
        note->setTextFormat(Qt::PlainText);
        note->setProperty("tone", QStringLiteral("secondary"));
        // The note's natural width is ignored, so a long note cannot widen the row. It gets the
        // width that is left, and fitNote() cuts the text to that.
        note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(note);
        row->addLayout(texts, 1);
        row->addWidget(amount, 0, Qt::AlignTop);
    }
    // Writes an item into the row, both for a new row and for one that is reused, so it sets each
    // part again. The amount is price times quantity: 25 with a quantity of 3 gives 75.
    void fill(const WaiterOrderItem &item, const RegionConfig &region) {
        avatar->show(item.isVeg, item.quantity);
        name->setFullText(item.displayName());
        price->setText(QStringLiteral("%1 × %2").arg(wholeAmount(region, item.price)).arg(item.quantity));
        // The full note is kept aside because the label holds only the cut text. Without it, a row
        // that grows wider could not bring back the words it had dropped.
        noteText_ = item.note.value_or(QString());
        note->setVisible(!noteText_.isEmpty());
        fitNote();
        amount->setText(wholeAmount(region, item.price * double(item.quantity)));
    }

protected:
    // The cut depends on the width, so it is made again on each resize.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        fitNote();
    }

private:
    // The note on at most two lines, what a third would hold cut with an ellipsis.
    void fitNote() {
        if (noteText_.isEmpty()) return;
        // The width is held at 1 or more, so the cutting also gets a positive number before the
        // row has been laid out.
        note->setText(elidedLines(noteText_, note->font(), std::max(1, note->width()), 2));
    }

    QString noteText_;
};

// Watches an order and flattens two kinds of absence into one empty optional: a stream that has no
// value yet, and a value that holds no order. The empty result is static because the function
// returns a reference, which must outlive the call.
const std::optional<WaiterOrder> &followed(state::ProviderWatcher *watcher, const QString &id) {
    static const std::optional<WaiterOrder> none;
    const auto &value = watcher->watch(orderByIdStreamProvider(id));
    const std::optional<WaiterOrder> *order = value.valueOrNull();
    return order ? *order : none;
}

}  // namespace

// Builds the page as a scrolling part over a fixed bar, so the buttons stay in reach on a low
// screen. Texts that depend on the order are left empty for refresh(), and the watcher therefore
// comes last.
OrderSuccessScreen::OrderSuccessScreen(DetailsInputs route, state::ProviderContainer &c, QWidget *parent)
    : QWidget(parent), route_(std::move(route)) {
    setObjectName(names::kOrderSuccess);
    fillSurface(this);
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
    mark_ = new QLabel(content);
    mark_->setObjectName(names::kOrderSuccessMark);
    mark_->setFixedSize(88, 88);
    mark_->setAlignment(Qt::AlignCenter);
    column->addWidget(mark_, 0, Qt::AlignHCenter);
    title_ = styledLabel(QString(), AppTypography::headingLarge(), content);
    title_->setObjectName(names::kOrderSuccessTitle);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    subtitle_ = styledLabel(QString(), AppTypography::bodyMedium(), content);
    subtitle_->setObjectName(names::kOrderSuccessSubtitle);
    subtitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle_);
    auto *stats = new QHBoxLayout;
    // Both cards have stretch 1 and share the width equally, whatever their values.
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
    // ADD MORE ITEMS and MENU both call backToOrder(); they differ in their look and in the
    // strength of the haptic tap.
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
    // The page cannot be popped: MENU is its way back.
    menu->setProperty("backControl", true);
    details_ = details;
    addMore_ = addMore;
    menu_ = menu;
    // A phone's width is shared: the buttons may narrow below their labels' natural width.
    for (AppButton *button : {details, addMore, menu}) button->setMinimumWidth(72);
    // Starts with the single row, as the width is not known yet; resizeEvent() changes it once it
    // is.
    placeButtons(false);
    barLayout->addLayout(buttons_);
    orderId_ = styledLabel(QString(), AppTypography::bodySmall(), bar);
    orderId_->setObjectName(names::kOrderSuccessOrderId);
    orderId_->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(orderId_);
    page->addWidget(bar);

    // Escape does what MENU does. The shortcut reacts only while the focus is on this screen or
    // inside it, so the key stays free for other parts of the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        haptics::selectionClick();
        backToOrder();
    });

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, c);
    watcher_->rebuild();
}

// Redraws the page from the order, or from the route's inputs while there is none. Two looks are
// possible: queued, which returns early, and sent, which fills in the rest by status.
void OrderSuccessScreen::refresh() {
    const std::optional<WaiterOrder> &order = followed(watcher_, route_.orderId);
    // An order that cannot be read yet counts as placed. The status is stored because
    // openDetails() passes it on.
    status_ = order ? order->status : OrderStatus::placed;
    // An order written while offline shows from this tablet's own copy: until the cloud takes it
    // the kitchen has nothing, and the number the cloud gives does not exist yet.
    const state::AsyncValue<bool> &queued = watcher_->watch(orderQueuedStreamProvider(route_.orderId));
    // Queued needs the order itself as well as the flag, so without an order the page shows the
    // sent look.
    queued_ = order && queued.valueOr(false);
    // The radius of 44 is half of the mark's fixed 88 pixels and draws it as a circle in both
    // looks.
    const QString look = queued_ ? QStringLiteral("QLabel{background:%1;color:white;border-radius:44px;%2}")
                                       .arg(AppColors::amber().name(), Icon::css(48))
                                 : QStringLiteral("QLabel{background:%1;color:white;border-radius:44px;%2}")
                                       .arg(AppColors::neonGreen().name(), Icon::css(52));
    // Setting a style sheet makes Qt work out the label's style again, so it is skipped when the
    // text is the same.
    if (mark_->styleSheet() != look) mark_->setStyleSheet(look);
    mark_->setText(Icon::glyph(queued_ ? Icon::wifiOff : Icon::check));
    table_->setText(paddedTable(route_.table));
    // A queued order gets no time, no progress and no number. The return matters: the lines below
    // would overwrite these texts with those of an order that has arrived.
    if (queued_) {
        title_->setText(kQueuedTitle);
        subtitle_->setText(kQueuedSubtitle);
        eta_->setText(QStringLiteral("—"));
        stages_->setStages(queuedStageRows(), 0, kQueuedProgressLabel);
        orderId_->setText(QStringLiteral("ORDER ID: …"));
        return;
    }
    title_->setText(sentTitle(status_));
    subtitle_->setText(sentSubtitle(status_));
    eta_->setText(QStringLiteral("%1 min").arg(sentEtaMinutes(status_)));
    stages_->setStages(stageRows(status_), stageProgress(status_), sentProgressLabel(status_));
    // The number appears as soon as the order can be read; until then an ellipsis holds its place.
    orderId_->setText(QStringLiteral("ORDER ID: ") +
                      (order ? QStringLiteral("#") + order->displayOrderNumber() : QStringLiteral("…")));
}

// Rebuilds the address from the route's table and seat, so the way back works even when the order
// was never read.
void OrderSuccessScreen::backToOrder() {
    if (Navigator *navigator = rootNavigator()) navigator->go(orderScreenAddress(route_.table, route_.seat));
}

// A tablet keeps the three buttons in one row (ADD MORE ITEMS twice as wide); a phone's width
// cannot hold their labels, so ADD MORE ITEMS takes a row of its own above the other two.
void OrderSuccessScreen::placeButtons(bool narrow) {
    // narrow_ remembers the placement in use, so a resize that stays on the same side of the limit
    // leaves the grid alone.
    if (int(narrow) == narrow_) return;
    narrow_ = int(narrow);
    for (AppButton *button : {details_, addMore_, menu_}) buttons_->removeWidget(button);
    // Column stretches outlive the buttons they were set for. Going from four columns to two, the
    // empty third and fourth would otherwise keep their share and leave the buttons only half of
    // the width.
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
    // Four equal columns with ADD MORE ITEMS across the middle two give shares of a quarter, a
    // half and a quarter.
    for (int column = 0; column < 4; ++column) buttons_->setColumnStretch(column, 1);
}

void OrderSuccessScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: 559 pixels takes two rows and 560 takes one.
    placeButtons(width() < kNarrowWidth);
}

// Works on a copy of the route's inputs with the status replaced by the latest one, so the sheet
// does not fall back to an older status before its own read of the order arrives. The sheet gets
// the same container and thus sees the same providers.
void OrderSuccessScreen::openDetails() {
    DetailsInputs inputs = route_;
    inputs.status = status_;
    SheetOptions options;
    options.heightShare = 0.86;
    openBottomSheet(this, new OrderDetailsSheet(inputs, watcher_->container()), options);
}

// Builds the sheet with a fixed head and fixed actions around a scrolling middle. The row
// callbacks use watcher_, which is set at the very end; that works because rows are made only when
// refresh() syncs them.
OrderDetailsSheet::OrderDetailsSheet(DetailsInputs inputs, state::ProviderContainer &container)
    : inputs_(std::move(inputs)) {
    setObjectName(names::kOrderDetails);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 4, 20, 16);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(Icon::receiptLong, AppColors::neonGreen(), 24, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(styledLabel(QStringLiteral("Order Details"), AppTypography::headingSmall(), this));
    header_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    header_->setObjectName(names::kOrderDetailsNumber);
    titles->addWidget(header_);
    head->addLayout(titles, 1);
    auto *close = new IconButton(Icon::close, QStringLiteral("Close"), [this] {
        haptics::selectionClick();
        // The sheet is closed through the route that carries it. Outside a route there is nothing
        // to close, and the tap has no further effect.
        if (Route *route = Route::of(this)) route->close();
    }, this);
    close->setObjectName(QStringLiteral("orderDetails.close"));
    close->setOutlined(true);
    head->addWidget(close, 0, Qt::AlignTop);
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
    auto *lines = new QWidget(content);
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    // The spinner and the syncing text share a column with the item rows; refresh() shows one of
    // them at most.
    loading_ = new Spinner(20, lines);
    linesColumn->addWidget(loading_);
    syncing_ = styledLabel(QStringLiteral("Order syncing…"), AppTypography::bodySmall(), lines);
    linesColumn->addWidget(syncing_);
    // The first callback makes the widget for a new key and the second refills an existing one.
    // The cast in the second holds because the first creates nothing but DetailsLine rows. The
    // region is read at each fill, so amounts use the current one.
    lines_ = std::make_unique<widgets::KeyedRows<int, WaiterOrderItem>>(
        linesColumn,
        [this](const WaiterOrderItem &item) {
            auto *line = new DetailsLine;
            line->fill(item, *watcher_->read(regionProvider));
            return line;
        },
        [this](QWidget *row, const WaiterOrderItem &item) {
            static_cast<DetailsLine *>(row)->fill(item, *watcher_->read(regionProvider));
        });
    column->addWidget(lines);
    column->addWidget(dividerLine(content));
    // Adds a caption and value row. A caption pointer is passed only for the tax row, whose
    // caption refresh() writes; the fixed ones pass nullptr.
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
    // Stretches of 3 and 2 give ADD ITEMS three fifths of the width and MENU two fifths.
    actions->addWidget(addItems, 3);
    actions->addWidget(menu, 2);
    layout->addLayout(actions);

    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// Gathers the order, the settings and the region, lets detailsView() turn them into finished
// texts, and copies those to the labels. Only the item rows are built from the order itself.
void OrderDetailsSheet::refresh() {
    const auto &value = watcher_->watch(orderByIdStreamProvider(inputs_.orderId));
    const std::optional<WaiterOrder> *read = value.valueOrNull();
    // The outer pointer is null when the stream has no value, and the inner optional is empty when
    // there is no such order. Both end up as an empty order here, and value.isLoading() tells them
    // apart below.
    const std::optional<WaiterOrder> order = read ? *read : std::nullopt;
    const auto &settings = watcher_->watch(settingsProvider);
    // Default settings stand in until the real ones are there, so the view can be worked out at
    // once.
    const RestaurantSettings fallback;
    const DetailsView view =
        detailsView(inputs_, order, settings ? *settings : fallback, *watcher_->watch(regionProvider), DateTime::now());
    header_->setText(view.header);
    status_->setText(view.statusLabel);
    statusDot_->setDotColor(view.statusColour);
    status_->setStyleSheet(QStringLiteral("color:%1;").arg(view.statusColour.name()));
    time_->setText(view.time);
    count_->setText(view.countBadge);
    // Each line keeps its row, redrawn in place when it changes.
    const bool loading = value.isLoading() && !order;
    // Three states follow. Loading without an order shows the spinner, an order with items shows
    // its rows, and anything else shows the syncing text, including an order that has arrived
    // without items.
    const bool hasLines = order && !order->items.empty();
    loading_->setVisible(loading);
    syncing_->setVisible(!loading && !hasLines);
    // The key is the position in the order, so three items get 0, 1 and 2. If the first is
    // removed, the others move up and their rows are refilled instead of moved.
    std::vector<std::pair<int, WaiterOrderItem>> lines;
    if (hasLines)
        for (std::size_t i = 0; i < order->items.size(); ++i) lines.emplace_back(int(i), order->items[i]);
    // Called with an empty list too, so the rows follow an order that has no items.
    lines_->sync(lines);
    subtotal_->setText(view.subtotal);
    taxLabel_->setText(view.taxLabel);
    tax_->setText(view.tax);
    total_->setText(view.grandTotal);
    table_->setText(view.table);
    seat_->setText(view.seat);
    waiter_->setText(view.waiter);
}

// Both buttons lead to the same address. The flag only chooses the haptic tap, the stronger one
// for adding items.
void OrderDetailsSheet::leave(bool addItems) {
    if (addItems) {
        haptics::mediumImpact();
    } else {
        haptics::selectionClick();
    }
    // The address is built before the route closes, so that the navigation afterwards does not
    // need the sheet's inputs.
    const QString address = orderScreenAddress(inputs_.table, inputs_.seat);
    if (Route *route = Route::of(this)) route->close();
    if (Navigator *navigator = rootNavigator()) navigator->go(address);
}

}  // namespace features::waiter_tablet

#include "order_success_screen.moc"
